#include <filesystem>

#include <QProcess>
#include <QSettings>

#include "plant_fixture.h"
#include "plantdb/logon_settings.h"

namespace plantdb::test {
namespace {

namespace fs = std::filesystem;

bool ownerOnly(const QString& path) {
    return fs::status(path.toStdString()).permissions() ==
           (fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LogonSettings, MissingValuesAreCreatedPrivatelyAndKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("config/palletreport.ini");
    const LogonSettings created = loadOrCreateLogonSettings(path);
    EXPECT_TRUE(isValidRolePassword(created.rolePassword)) << "29 characters A-Z, 0-9";
    EXPECT_EQ(created.defaultUser, "DEMO");
    EXPECT_GE(created.defaultPassword.size(), 16u);
    EXPECT_TRUE(ownerOnly(path));

    const LogonSettings again = loadOrCreateLogonSettings(path);
    EXPECT_EQ(again.rolePassword, created.rolePassword);
    EXPECT_EQ(again.defaultPassword, created.defaultPassword);
    EXPECT_NE(loadOrCreateLogonSettings(dir.filePath("other.ini")).rolePassword,
              created.rolePassword);
}

TEST(LogonSettings, StoredValuesWinAndBadOnesAreRefusedUnshown) {
    QTemporaryDir dir;
    const QString path = dir.filePath("palletreport.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("database/default_user", "JOAO");
    }
    const LogonSettings settings = loadOrCreateLogonSettings(path);
    EXPECT_EQ(settings.defaultUser, "JOAO");
    EXPECT_TRUE(isValidRolePassword(settings.rolePassword));
    EXPECT_TRUE(ownerOnly(path));

    {
        QSettings broken(path, QSettings::IniFormat);
        broken.setValue("database/role_password", "CURTA77");
    }
    try {
        loadOrCreateLogonSettings(path);
        ADD_FAILURE() << "a short role password was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("role_password"), std::string::npos);
        EXPECT_EQ(std::string(error.what()).find("CURTA77"), std::string::npos) << error.what();
    }
}

// Runs the plantdb tool with its settings file in a temporary folder.
class Cli : public ::testing::Test {
protected:
    struct Result {
        int exitCode;
        std::string output;  // stdout and stderr
    };

    Result run(const QStringList& args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PALLETREPORT_CONFIG", configPath);
        environment.insert("HOME", dir.path());
        environment.insert("XDG_CONFIG_HOME", dir.filePath("xdg"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(PLANTDB_CLI, args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAll().toStdString()};
    }

    std::int64_t pallets() {
        Connection db = openConnection(dbPath.toStdString());
        return queryNumber(db.get(), "SELECT COUNT(*) FROM PALLET");
    }

    QTemporaryDir dir;
    QString configPath = dir.filePath("palletreport.ini");
    QString dbPath = dir.filePath("plant.db");
};

TEST_F(Cli, CreatesADatabaseForTheConfiguredLogonWithoutShowingIt) {
    const Result result = run({"create", dbPath, "--pallets", "5", "--lots-per-pallet", "4",
                               "--seed", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(pallets(), 5);
    EXPECT_TRUE(ownerOnly(configPath));

    const LogonSettings logon = loadOrCreateLogonSettings(configPath);
    EXPECT_EQ(result.output.find(logon.rolePassword), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(logon.defaultPassword), std::string::npos) << result.output;

    Connection db = openConnection(dbPath.toStdString());
    PlantServer server;
    EXPECT_NO_THROW(server.authenticate(db.get(), logon.defaultUser, logon.defaultPassword));
    auto session = server.attach(db.get(), logon.defaultUser);
    EXPECT_NO_THROW(server.setRole(db.get(), *session, "DRAXO_USER", logon.rolePassword));
    EXPECT_FALSE(fs::exists((dbPath + ".partial").toStdString()));
}

TEST_F(Cli, ReplacesAnExistingFileOnlyWhenForced) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "2", "--lots-per-pallet", "2"}).exitCode, 0);

    const Result refused = run({"create", dbPath, "--pallets", "3", "--lots-per-pallet", "2"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("already exists"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(pallets(), 2);

    const Result forced =
        run({"create", dbPath, "--pallets", "3", "--lots-per-pallet", "2", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(pallets(), 3);
}

TEST_F(Cli, WrongUsageExitsWithTwo) {
    const QStringList wrong[] = {
        {},
        {"destroy", dbPath},
        {"create"},
        {"create", dbPath, "--pallets"},
        {"create", dbPath, "--pallets", "-4"},
        {"create", dbPath, "--lots-per-pallet", "0"},
        {"create", dbPath, "--seed", "12abc"},
        {"create", dbPath, dbPath},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(run(args).exitCode, 2);
    }
    EXPECT_FALSE(fs::exists(dbPath.toStdString()));
}

}  // namespace
}  // namespace plantdb::test
