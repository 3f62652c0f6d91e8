#include "plant_fixture.h"

namespace plantdb::test {
namespace {

class MensagemErro : public PlantTest {
protected:
    std::optional<std::string> translate(const char* errorText) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db.get(), "SELECT pkg_erro_mensagem_erro(?1)", -1, &stmt, nullptr);
        if (errorText) sqlite3_bind_text(stmt, 1, errorText, -1, SQLITE_STATIC);
        std::optional<std::string> result;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else
            ADD_FAILURE() << sqlite3_errmsg(db.get());
        sqlite3_finalize(stmt);
        return result;
    }
};

TEST_F(MensagemErro, TranslatesTheFirstOracleCode) {
    const std::string fallback = "Ocorreu um erro no banco de dados. Informe o suporte técnico.";
    struct Case {
        const char* name;
        const char* errorText;
        std::string expected;
    };
    const Case cases[] = {
        {"known code", "ORA-00001: unique constraint (DRAXO.PK_PALLET) violated",
         "Registro já cadastrado. Verifique os dados informados."},
        {"code inside the text", "Falha ao abrir a consulta: ORA-01017: invalid username/password",
         "Usuário ou senha inválidos."},
        {"first code of a stack", "ORA-01403: no data found\nORA-06512: at line 3",
         "Nenhum registro encontrado."},
        {"unknown code names only the code", "ORA-12345: tabela SEGREDO_INTERNO corrompida",
         "Ocorreu um erro no banco de dados (ORA-12345). Informe o suporte técnico."},
        {"no code: the text as it came", "Pasta não encontrada: /srv/relatorios",
         "Pasta não encontrada: /srv/relatorios"},
        {"four digits are no code", "ORA-1017: invalid username/password",
         "ORA-1017: invalid username/password"},
        {"no text", nullptr, fallback},
        {"empty text", "", fallback},
        {"user error shows its own text",
         "ORA-20001: O pallet 10001 já foi expedido.\nORA-06512: at \"DRAXO.PKG_PALLET\", line 10",
         "O pallet 10001 já foi expedido."},
        {"user error with its stack on the same line",
         "ORA-20100: CTB_ONLINE: falhou ORA-06512: at line 1", "CTB_ONLINE: falhou"},
        {"user error without text", "ORA-20002: ",
         "Ocorreu um erro no banco de dados (ORA-20002). Informe o suporte técnico."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translate(c.errorText), c.expected);
    }
}

TEST_F(MensagemErro, FollowsTheTranslationTable) {
    ASSERT_EQ(queryError(db.get(), "UPDATE MENSAGEM_ERRO SET MENSAGEM = 'Registro duplicado.' "
                                   "WHERE CODIGO_ERRO = 1"),
              "");
    EXPECT_EQ(translate("ORA-00001: unique constraint violated"), "Registro duplicado.");
}

}  // namespace
}  // namespace plantdb::test
