// The search condition and the clause-marker rewriting of the wrapped statements: plain
// functions, tested without a database, widgets or an application object.
#include <gtest/gtest.h>
#include <stdexcept>

#include "module/lookup/ClauseMarkers.h"

using namespace module::lookup;

namespace {

// The value is trimmed, its apostrophes are doubled, and then the operator picks the form. The
// three words give LIKE with the wildcards on both sides, behind or in front; other operators are
// written as they are before the quoted value, so ">=" with "5" gives ">= '5' ". The lower-case
// "contendo" takes that second way too. The blank at the end is part of the result.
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
        {"an attempt to close the literal stays inside it", "=", "x' OR '1'='1",
         "= 'x'' OR ''1''=''1' "},
        {"wildcards typed by the user keep their meaning", "Contendo", "a_b%", "LIKE '%a_b%%' "},
        {"comparison operators quote too", ">=", "5", ">= '5' "},
        {"operator names compare exactly", "contendo", "x", "contendo 'x' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Predicado(c.operador, c.valor), c.predicado);
    }
}

// Column and value are folded the same way, or they could not match: Upper("Descrição") is
// compared with '%ACÉ%', accents included. Quotes in a column name are doubled, as apostrophes are
// in a value.
TEST(ConditionLineTest, CaseModesShapeColumnAndValue) {
    EXPECT_EQ(conditionLine(LetterCase::Upper, "Descrição", "Contendo", "acé"),
              "WHERE Upper(\"Descrição\") LIKE '%ACÉ%' ");
    EXPECT_EQ(conditionLine(LetterCase::Lower, "Descrição", "Iniciado", "ACÉ"),
              "WHERE Lower(\"Descrição\") LIKE 'acé%' ");
    EXPECT_EQ(conditionLine(LetterCase::AsTyped, "Código", "=", "12"), "WHERE \"Código\" = '12' ");
    EXPECT_EQ(conditionLine(LetterCase::AsTyped, "A\"B", "<>", "x"), "WHERE \"A\"\"B\" <> 'x' ")
        << "a column name cannot leave its quotes";
}

const QStringList kBase = {"SELECT * FROM (", "select a from t", ")", kWhereMarker, kOrderByMarker};

TEST(ClauseMarkersTest, FilterAndOrderEachKeepOneLineAndLeaveTheOtherAlone) {
    QStringList sql = withFilter(kBase, "WHERE x = '1' ");
    sql = withFilter(sql, "WHERE x = '2' ");
    EXPECT_EQ(sql, QStringList({"SELECT * FROM (", "select a from t", ")", kWhereMarker,
                                "WHERE x = '2' ", kOrderByMarker}));
    sql = withOrder(sql, "A");
    sql = withOrder(sql, "B");
    // mid(3) leaves out the three lines of the wrapped statement and compares the two sections
    // alone.
    EXPECT_EQ(sql.mid(3),
              QStringList({kWhereMarker, "WHERE x = '2' ", kOrderByMarker, "ORDER BY \"B\""}));
    // By now the order section has a line of its own. Replacing the filter must leave that line in
    // place behind its marker.
    sql = withFilter(sql, "WHERE x = '3' ");
    EXPECT_EQ(sql.mid(3),
              QStringList({kWhereMarker, "WHERE x = '3' ", kOrderByMarker, "ORDER BY \"B\""}));
}

TEST(ClauseMarkersTest, TheLastLineWithAMarkerCounts) {
    // The caller's own statement quotes a marker; the dialog's lines come after it.
    const QStringList sql = {"SELECT * FROM (",
                             "select a from t /* Clausula WHERE */",
                             ")",
                             kWhereMarker,
                             kOrderByMarker,
                             "ORDER BY \"A\""};
    EXPECT_EQ(markerLine(sql, kWhereMarker), 3);
    EXPECT_EQ(
        withFilter(sql, "WHERE a = '1' ").mid(1, 4),
        QStringList({"select a from t /* Clausula WHERE */", ")", kWhereMarker, "WHERE a = '1' "}));
    EXPECT_EQ(markerLine({"select 1 from dual"}, kWhereMarker), -1);
    // Without a marker there is no place for the condition, so the call throws instead of
    // returning a statement that silently lacks its filter.
    EXPECT_THROW(withFilter({"select 1 from dual"}, "WHERE 1 = 1"), std::logic_error);
}

}  // namespace
