/*
 * Checks credentials from the key derivation up to server logon and role activation. The first
 * tests give pbkdf2Sha256 and verifyPassword fixed inputs, so a change in the derivation or in the
 * reading of a stored row shows without a database. The Logon tests work on the fixture's
 * generated plant through its db, server and session, and errorCode turns each outcome into a
 * number that a table can hold. The last test builds a plant of its own because it needs a role
 * generated without a password.
 */
#include "plant_fixture.h"
#include "plantdb/password_hash.h"
#include "platform/db/db_error.h"

namespace plantdb::test {
namespace {

using platform::db::DbError;

TEST(Pbkdf2Sha256, MatchesPublishedVectors) {
    // RFC 7914, section 11.
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // One iteration cannot show a wrong chaining of rounds, so this vector runs 80000. The 64
    // bytes asked for are two SHA-256 blocks of 32, which covers the block counter too.
    EXPECT_EQ(pbkdf2Sha256("Password", "NaCl", 80000, 64).toHex(),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(PasswordHash, StoredRowsOfExistingPlantsStillVerify) {
    // A row as plants store it: raw salt and the first 32 bytes of the derived key.
    PasswordHash stored;
    stored.salt = "salt";
    // The first PBKDF2 block does not depend on the length asked for, so the first half of the
    // 64-byte vector above is the whole 32-byte key.
    stored.hash =
        QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    stored.iterations = 1;
    EXPECT_TRUE(verifyPassword("passwd", stored));
    EXPECT_FALSE(verifyPassword("passwd ", stored));
    // The count is an input of the derivation: the same salt and hash with 2 rounds no longer
    // match.
    stored.iterations = 2;
    EXPECT_FALSE(verifyPassword("passwd", stored));
    stored.iterations = 0;
    EXPECT_FALSE(verifyPassword("passwd", stored)) << "a damaged row refuses, never throws";
}

TEST(PasswordHash, SaltsDifferAndOnlyTheRightPasswordVerifies) {
    // Both calls take the same password and count, so only the salt can make the two rows differ.
    const PasswordHash first = hashPassword("segredo", 10);
    const PasswordHash second = hashPassword("segredo", 10);
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
    EXPECT_TRUE(verifyPassword("segredo", first));
    EXPECT_FALSE(verifyPassword("Segredo", first));
    EXPECT_FALSE(verifyPassword("", first));
}

class Logon : public PlantTest {
  protected:
    // The error's code, or 0 when the call succeeded; the text must never hold the password.
    template <class Call>
    int errorCode(const std::string& password, Call call) {
        try {
            call();
        } catch (const DbError& error) {
            // An empty string is found at position 0 of any text, so the search makes sense for a
            // non-empty password only.
            if (!password.empty()) {
                EXPECT_EQ(std::string(error.what()).find(password), std::string::npos)
                    << error.what();
            }
            return error.code();
        }
        return 0;
    }
};

TEST_F(Logon, AuthenticateChecksUserAndPassword) {
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int code;
    };
    const Case cases[] = {
        {"right password", "GERENTE", kManagerPassword, 0},
        {"user name in lower case", "operador", kOperatorPassword, 0},
        {"another user's password", "GERENTE", kOperatorPassword, 1017},
        {"password in other letter case", "OPERADOR", "OPERADOR-SENHA", 1017},
        {"empty password", "GERENTE", "", 1017},
        {"unknown user", "VISITANTE", kManagerPassword, 1017},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorCode(c.password, [&] { server.authenticate(db.get(), c.user, c.password); }),
                  c.code);
    }
    try {
        server.authenticate(db.get(), "GERENTE", "wrong-secret");
    } catch (const DbError& error) {
        EXPECT_STREQ(error.what(), "ORA-01017: invalid username/password; logon denied");
    }
}

TEST_F(Logon, SetRoleChecksGrantAndPassword) {
    // The cast is unchecked: it holds as long as the fixture's session is a PlantSession.
    auto& plantSession = static_cast<PlantSession&>(*session);
    EXPECT_TRUE(plantSession.enabledRoles().empty());

    EXPECT_EQ(errorCode("X9", [&] { server.setRole(db.get(), *session, "DRAXO_USER", "X9"); }),
              1979);
    EXPECT_TRUE(plantSession.enabledRoles().empty());
    const std::string almost = std::string(kRolePassword).substr(1);
    EXPECT_EQ(errorCode(almost, [&] { server.setRole(db.get(), *session, "DRAXO_USER", almost); }),
              1979);
    // The password is the right one for DRAXO_USER, so 1924 comes from the missing grant and not
    // from the password.
    EXPECT_EQ(
        errorCode(kRolePassword, [&] { server.setRole(db.get(), *session, "DBA", kRolePassword); }),
        1924);

    EXPECT_EQ(errorCode(kRolePassword,
                        [&] { server.setRole(db.get(), *session, "draxo_user", kRolePassword); }),
              0);
    EXPECT_EQ(plantSession.enabledRoles(), std::set<std::string>{"DRAXO_USER"});

    auto stranger = server.attach(db.get(), "VISITANTE");
    EXPECT_EQ(errorCode(kRolePassword,
                        [&] { server.setRole(db.get(), *stranger, "DRAXO_USER", kRolePassword); }),
              1924)
        << "the role is granted to the generated users only";
}

TEST(RoleWithoutPassword, CannotBeEnabled) {
    Connection db = openConnection(":memory:");
    GeneratorOptions options = smallPlant();
    options.pallets = 1;
    options.rolePassword.clear();
    createSchema(db.get());
    generate(db.get(), options);
    PlantServer server;
    auto session = server.attach(db.get(), "GERENTE");
    try {
        // The empty password must not count as equal to the role's absent one.
        server.setRole(db.get(), *session, "DRAXO_USER", "");
        ADD_FAILURE() << "role enabled without a password";
    } catch (const DbError& error) {
        EXPECT_EQ(error.code(), 1979);
        EXPECT_STREQ(error.what(), "ORA-01979: missing or invalid password for role 'DRAXO_USER'");
    }
}

}  // namespace
}  // namespace plantdb::test
