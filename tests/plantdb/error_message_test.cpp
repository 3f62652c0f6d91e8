/*
 * Runs the SQL function pkg_erro_mensagem_erro on a generated plant, through translate, and checks
 * its answers for a table of error texts and after a row of MENSAGEM_ERRO has changed.
 */
#include "plant_fixture.h"
#include "routine_cases.h"

namespace plantdb::test {
namespace {

class MensagemErro : public PlantTest {
  protected:
    std::optional<std::string> translate(const char* errorText) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db.get(), "SELECT pkg_erro_mensagem_erro(?1)", -1, &stmt, nullptr);
        // For a null errorText the parameter stays unbound, which SQLite reads as NULL.
        if (errorText) sqlite3_bind_text(stmt, 1, errorText, -1, SQLITE_STATIC);
        std::optional<std::string> result;
        // A NULL answer fails the test just as a missing row does; the result then stays empty.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else
            ADD_FAILURE() << sqlite3_errmsg(db.get());
        sqlite3_finalize(stmt);
        return result;
    }
};

TEST_F(MensagemErro, TranslatesTheFirstOracleCode) {
    for (const ErrorTextCase& c : kErrorTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translate(c.errorText), c.expected);
    }
}

TEST_F(MensagemErro, FollowsTheTranslationTable) {
    ASSERT_EQ(queryError(db.get(),
                         "UPDATE MENSAGEM_ERRO SET MENSAGEM = 'Registro duplicado.' "
                         "WHERE CODIGO_ERRO = 1"),
              "");
    EXPECT_EQ(translate("ORA-00001: unique constraint violated"), "Registro duplicado.");
}

}  // namespace
}  // namespace plantdb::test
