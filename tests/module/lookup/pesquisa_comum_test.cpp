// The search condition and the clause-marker rewriting of the wrapped statements, without a
// database.
#include <gtest/gtest.h>
#include <stdexcept>

#include "module/lookup/C_PesquisaGlobalComum.h"

using namespace pesquisa;

namespace {

// Trimming and doubling of apostrophes come before the quotes and wildcards are added: "  alc  "
// becomes 'alc%' and d'Ouro becomes '%d''Ouro%'. An operator outside the three LIKE words is
// copied in front of the quoted value, and the names are compared with their case, so "contendo"
// is copied as well.
TEST(PredicadoTest, TheValueIsAlwaysAQuotedLiteral) {
    struct Case {
        const char* name;
        QString operador;
        QString valor;
        QString predicado;
    } cases[] = {
        {"Contendo", "Contendo", "alc", "LIKE '%alc%' "},
        {"Iniciado", "Iniciado", "alc", "LIKE 'alc%' "},
        {"Finalizado", "Finalizado", "alc", "LIKE '%alc' "},
        {"empty value matches every non-null text", "Contendo", "", "LIKE '%%' "},
        {"blanks trimmed", "Iniciado", "  alc  ", "LIKE 'alc%' "},
        {"apostrophe doubled", "Contendo", "d'Ouro", "LIKE '%d''Ouro%' "},
        {"an attempt to close the literal stays inside it", "=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
        {"wildcards typed by the user keep their meaning", "Contendo", "a_b%", "LIKE '%a_b%%' "},
        {"comparison operators quote too", ">=", "5", ">= '5' "},
        {"operator names compare exactly", "contendo", "x", "contendo 'x' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Predicado(c.operador, c.valor), c.predicado);
    }
}

// The mode acts on both sides of the comparison. Maiusculas wraps the column in Upper and turns
// "acé" into "ACÉ"; Identico leaves both as they are. A quote inside a column name is doubled, so
// A"B is written "A""B".
TEST(LinhaCondicaoTest, CaseModesShapeColumnAndValue) {
    EXPECT_EQ(linhaCondicao(ModoCaixa::Maiusculas, "Descrição", "Contendo", "acé"),
              "WHERE Upper(\"Descrição\") LIKE '%ACÉ%' ");
    EXPECT_EQ(linhaCondicao(ModoCaixa::Minusculas, "Descrição", "Iniciado", "ACÉ"),
              "WHERE Lower(\"Descrição\") LIKE 'acé%' ");
    EXPECT_EQ(linhaCondicao(ModoCaixa::Identico, "Código", "=", "12"), "WHERE \"Código\" = '12' ");
    EXPECT_EQ(linhaCondicao(ModoCaixa::Identico, "A\"B", "<>", "x"), "WHERE \"A\"\"B\" <> 'x' ")
        << "a column name cannot leave its quotes";
}

// The wrapped statement without filter and order. The functions return a new list, so this one
// serves as an unchanged start.
const QStringList kBase = {"SELECT * FROM (", "select a from t", ")", kMarcadorWhere, kMarcadorOrderBy};

// Each section holds its marker and at most one line behind it. A second call has to replace that
// line, since two WHERE lines would make the statement invalid.
TEST(MarcadoresTest, FilterAndOrderEachKeepOneLineAndLeaveTheOtherAlone) {
    QStringList sql = comFiltro(kBase, "WHERE x = '1' ");
    sql = comFiltro(sql, "WHERE x = '2' ");
    EXPECT_EQ(sql, QStringList({"SELECT * FROM (", "select a from t", ")", kMarcadorWhere, "WHERE x = '2' ",
                                kMarcadorOrderBy}));
    sql = comOrdem(sql, "A");
    sql = comOrdem(sql, "B");
    EXPECT_EQ(sql.mid(3), QStringList({kMarcadorWhere, "WHERE x = '2' ", kMarcadorOrderBy, "ORDER BY \"B\""}));
    // Filtering again after the order was set must not move or drop the ORDER BY line.
    sql = comFiltro(sql, "WHERE x = '3' ");
    EXPECT_EQ(sql.mid(3), QStringList({kMarcadorWhere, "WHERE x = '3' ", kMarcadorOrderBy, "ORDER BY \"B\""}));
}

TEST(MarcadoresTest, TheLastLineWithAMarkerCounts) {
    // The caller's own statement quotes a marker; the dialog's lines come after it.
    const QStringList sql = {"SELECT * FROM (", "select a from t /* Clausula WHERE */", ")", kMarcadorWhere,
                             kMarcadorOrderBy, "ORDER BY \"A\""};
    // The search has to give 3 and not 1, where the caller's statement merely quotes the marker
    // inside a comment.
    EXPECT_EQ(linhaDoMarcador(sql, kMarcadorWhere), 3);
    EXPECT_EQ(comFiltro(sql, "WHERE a = '1' ").mid(1, 4),
              QStringList({"select a from t /* Clausula WHERE */", ")", kMarcadorWhere, "WHERE a = '1' "}));
    // A missing marker is -1 for the search but an exception for the rewriting, which has no line
    // to put the condition behind.
    EXPECT_EQ(linhaDoMarcador({"select 1 from dual"}, kMarcadorWhere), -1);
    EXPECT_THROW(comFiltro({"select 1 from dual"}, "WHERE 1 = 1"), std::logic_error);
}

}  // namespace
