// Session helpers and the tagged block switch.
#include <gtest/gtest.h>

#include <QLocale>

#include "../support/plant_session.h"
#include "module/data/U_DRAXO.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/core/day_number.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

using platform::db::Query;

namespace {

// Reads the names by index, so tests compare both which parameters the current text yields and the
// order in which the query holds them.
QStringList paramNames(Query& q) {
    QStringList out;
    for (int i = 0; i < q.paramCount(); ++i) out << q.param(i).name();
    return out;
}

}  // namespace

TEST(SubstituiTexto, ReplacesLeftToRightWithoutRescanning) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* result;
    };
    // Tracing "aaa" with "aa": the match at position 0 consumes two characters, one "a" is left
    // over, and the result is "ba". In "a::::b" the matches start at 1 and 3, which gives two
    // colons. A second pass over the result would shrink those to one.
    const Case cases[] = {
        {"a:b:c", ":", "::", "a::b::c"},  // replaced text is not scanned again
        {"a::::b", "::", ":", "a::b"},    // occurrences do not overlap
        {"aaa", "aa", "b", "ba"},
        {"Abc abc", "abc", "x", "Abc x"},  // exact case
        {"abc", "", "x", "abc"},           // empty search text
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituiTexto(c.text, c.search, c.replacement), c.result) << c.text;
}

TEST(AtivaBlocosSQL, WorkedExample) {
    Query q{"Data_Base"};
    const QStringList stored = {"SELECT * FROM PEDIDO", "WHERE EMPRESA = :EMPRESA",
                                "  /*P_DATA(I)*/ AND DATA BETWEEN :INICIO AND :FIM /*P_DATA(F)*/",
                                "  /*P_ATIVOS(I)*/ AND SITUACAO = 'A' /*P_ATIVOS(F)*/"};
    q.setSql(stored);
    // The parameters are known as soon as the text is set, without opening the query, and the
    // markers of an active block do not hide what lies between them.
    EXPECT_EQ(paramNames(q), QStringList({"EMPRESA", "INICIO", "FIM"}));
    AtivaBlocosSQL(q, {"P_DATA", "P_ATIVOS"}, false);
    EXPECT_EQ(q.sql(), QStringList({"SELECT * FROM PEDIDO", "WHERE EMPRESA = :EMPRESA",
                                    "  /*P_DATA(R) AND DATA BETWEEN ::INICIO AND ::FIM P_DATA(R)*/",
                                    "  /*P_ATIVOS(R) AND SITUACAO = 'A' P_ATIVOS(R)*/"}));
    // EMPRESA stands outside both blocks, so it is the one name left.
    EXPECT_EQ(paramNames(q), QStringList({"EMPRESA"}));
    // Only P_DATA is named here, so P_ATIVOS must stay off: a call changes the blocks it lists and
    // leaves the others in the state they had.
    AtivaBlocosSQL(q, {"P_DATA"}, true);
    // Compared with the stored line itself, so the leading spaces, the markers and the single
    // colons must all come back exactly.
    EXPECT_EQ(q.sql()[2], stored[2]);
    EXPECT_EQ(q.sql()[3], "  /*P_ATIVOS(R) AND SITUACAO = 'A' P_ATIVOS(R)*/");
    EXPECT_EQ(paramNames(q), QStringList({"EMPRESA", "INICIO", "FIM"}));
}

TEST(AtivaBlocosSQL, EdgeCases) {
    struct Case {
        const char* name;
        QStringList text;
        QStringList names;
        bool on;
        QStringList expected;
    };
    const Case cases[] = {
        {"a block already off stays as it is",
         {"/*B(R) x = ::A B(R)*/"},
         {"B"},
         false,
         {"/*B(R) x = ::A B(R)*/"}},
        {"a block already on stays as it is",
         {"/*B(I)*/ x = :A /*B(F)*/"},
         {"B"},
         true,
         {"/*B(I)*/ x = :A /*B(F)*/"}},
        {"one name switches every block of that name",
         {"/*B(I)*/ :A /*B(F)*/ UNION ALL", "/*B(I)*/ :A /*B(F)*/"},
         {"B"},
         false,
         {"/*B(R) ::A B(R)*/ UNION ALL", "/*B(R) ::A B(R)*/"}},
        {"a block over several lines keeps its line breaks",
         {"/*B(I)*/ AND", " X = :A", " /*B(F)*/ END"},
         {"B"},
         false,
         {"/*B(R) AND", " X = ::A", " B(R)*/ END"}},
        {"a block without its closing marker is left, the next name still switched",
         {"/*B(I)*/ :A", "/*C(I)*/ :D /*C(F)*/"},
         {"B", "C"},
         false,
         {"/*B(I)*/ :A", "/*C(R) ::D C(R)*/"}},
        {"a time literal in a block",
         {"/*B(I)*/ T = '10:30' /*B(F)*/"},
         {"B"},
         false,
         {"/*B(R) T = '10::30' B(R)*/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query q{"Data_Base"};
        q.setSql(c.text);
        AtivaBlocosSQL(q, c.names, c.on);
        EXPECT_EQ(q.sql(), c.expected);
    }
    // Checks the parameter count of the literal in both states, which the table above does not do
    // because it compares text alone.
    Query literal{"Data_Base"};
    literal.setSql({"/*B(I)*/ T = '10:30' /*B(F)*/"});
    EXPECT_EQ(literal.paramCount(), 0) << "no parameter from a quoted colon, block on";
    AtivaBlocosSQL(literal, {"B"}, false);
    EXPECT_EQ(literal.paramCount(), 0) << "nor with the block off";
}

// Switches every block of the real report text off in one call and on again one at a time. The
// final comparison with the stored text would show a single lost space, colon or line.
TEST(AtivaBlocosSQL, RoundTripOfTheStoredReportQueryIsExact) {
    Query q{"Data_Base"};
    q.setSql(module::Q_RelatorioStoredText());
    AtivaBlocosSQL(q, module::Q_RelatorioBlocks(), false);
    // Markers are rewritten within their lines, so the number of lines must not change.
    EXPECT_EQ(q.sql().size(), module::Q_RelatorioStoredText().size());
    // These names remain when every listed block is off, so they are the parameters a caller has
    // to fill whichever blocks it chooses.
    EXPECT_EQ(paramNames(q),
              QStringList({"CODIGO_EMPRESA", "DATA_INICIAL", "DATA_FINAL", "CODIGO_CAMARA",
                           "STATUS", "CODIGO_PRODUTO", "TIPO_DATA"}));
    // One block per call makes the function work on texts where some blocks are on and others
    // still off.
    for (const QString& block : module::Q_RelatorioBlocks()) AtivaBlocosSQL(q, {block}, true);
    EXPECT_EQ(q.sql(), module::Q_RelatorioStoredText());
}

// With no names there is no marker to rewrite, but the text is still set again and that closes the
// query. A caller therefore has to reopen it after any call, even one that changed nothing.
TEST(AtivaBlocosSQL, EmptyListSetsTheTextAgainAndClosesTheQuery) {
    moduletest::PlantSession plant;
    Query q{"Data_Base"};
    q.setSql({"select 1 x from dual"});
    q.open();
    AtivaBlocosSQL(q, {}, true);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.sql(), QStringList({"select 1 x from dual"}));
}

TEST(Helpers, CompanyNameUserAndClock) {
    // These two calls must stay ahead of the plant session: they show that zero and negative codes
    // are answered without a query.
    EXPECT_EQ(GetNomeEmpresa(0), "<Todas>") << "no database needed";
    EXPECT_EQ(GetNomeEmpresa(-3), "<Todas>");
    moduletest::PlantSession plant;
    plant.connection->execute(
        "insert into draxo_fis.empresa (codigo_empresa, razao_social) values (77, :n)",
        {{"N", platform::db::FieldType::String, QString::fromUtf8("Frigorífico São João ltda")}},
        nullptr);
    // Only ASCII letters are raised, so "São" becomes "SãO" and the accented letters keep their
    // case.
    EXPECT_EQ(GetNomeEmpresa(77), QString::fromUtf8("FRIGORíFICO SãO JOãO LTDA"));
    // An unknown company gives an empty text and no exception.
    EXPECT_EQ(GetNomeEmpresa(999), "");
    EXPECT_EQ(GetUsuario(), "GERENTE");
    plant.sqlite().setClockSkewSeconds(3600);
    // Day numbers count in days, so one hour of skew is 1/24 and multiplying by 24 gives 1.0. The
    // tolerance of 0.01 hour, 36 seconds, covers the time between the two clock readings.
    double skew = GetDataServidor() - platform::core::toDayNumber(QDateTime::currentDateTime());
    EXPECT_NEAR(skew * 24, 1.0, 0.01);
}

TEST(Helpers, CurrentCompanyAndLogo) {
    moduletest::PlantSession plant;
    // The code goes in as a Float parameter, yet GetEmpresa must hand it back as an int, which the
    // type check below pins down.
    auto setCompany = [&](double code) {
        plant.connection->execute("BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(:e); END;",
                                  {{"E", platform::db::FieldType::Float, code}}, nullptr);
    };
    // Before any company is set the code reads as 0, not as a null value that callers would have
    // to test for.
    EXPECT_EQ(GetEmpresa().toInt(), 0);
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "no current company";
    setCompany(1);
    EXPECT_EQ(GetEmpresa().toInt(), 1);
    EXPECT_EQ(GetEmpresa().typeId(), QMetaType::Int);
    auto logo = GetLogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_FALSE(logo->isNull());
    // Companies 2 and 3 both end in an empty optional, so a caller cannot tell a missing logo from
    // one that does not decode.
    setCompany(2);
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "company without a logo";
    setCompany(3);
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "bytes that are no picture";
}

TEST(Helpers, GetValorCampo) {
    moduletest::PlantSession plant;
    Query any{"Data_Base"};
    // Takes the first product that has a description, so the test does not depend on a particular
    // code in the plant's data.
    any.setSql(
        {"select codigo_produto, descricao from draxo_ven.produto where descricao is not null "
         "order by 1"});
    any.open();
    const double code = any.fieldByName("CODIGO_PRODUTO").asFloat();
    const QString description = any.fieldByName("DESCRICAO").asString();
    EXPECT_EQ(
        GetValorCampo("DRAXO_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", code, "").toString(),
        description);
    // The chosen row has a description, so the extra condition rules it out. No matching row gives
    // an invalid QVariant, not an error.
    EXPECT_EQ(GetValorCampo("DRAXO_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", code,
                            "DESCRICAO IS NULL"),
              QVariant());
    EXPECT_TRUE(
        GetValorCampo("DRAXO_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", 987654.0, "").isNull());
    EXPECT_EQ(
        GetValorCampo("DRAXO_VEN.PRODUTO", "CODIGO_PRODUTO", "CODIGO_PRODUTO", code, "").typeId(),
        QMetaType::Double)
        << "the value keeps the column's own type";
    // A wrong column name raises the database error, so it cannot be mistaken for a row that was
    // not found.
    EXPECT_THROW(GetValorCampo("DRAXO_VEN.PRODUTO", "NOPE", "CODIGO_PRODUTO", code, ""),
                 platform::db::DbError);
}

TEST(Helpers, KeyValuesAsText) {
    // The decimal sign follows the default locale, hence "1,5" here. That default belongs to the
    // whole process, so it is set back at the end to keep later tests from seeing commas.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(VarToStr(123.0), "123");
    EXPECT_EQ(VarToStr(1.5), "1,5");
    EXPECT_EQ(VarToStr(QVariant()), "");
    EXPECT_EQ(VarToStr(QString("abc")), "abc");
    QLocale::setDefault(QLocale::c());
}
