/*
 * Checks how an address such as B-07-3 is cut into street, column and level by a format string,
 * first in splitAddress directly and then through the SQL function
 * pkg_endereco_almoxarifado_dados_endereco. The SQL tests look up the format by chamber, run over
 * a shared case table and over the stored addresses, and finally change a chamber's format between
 * calls. That last part needs two connections to one database, so it uses the file fixture.
 */
#include "plant_fixture.h"
#include "plantdb/address_format.h"
#include "routine_cases.h"

namespace plantdb::test {
namespace {

// splitAddress returns its parts indexed by AddressPart, so the enumerators are turned into array
// indexes here.
constexpr auto kRua = static_cast<std::size_t>(AddressPart::Rua);
constexpr auto kColuna = static_cast<std::size_t>(AddressPart::Coluna);
constexpr auto kNivel = static_cast<std::size_t>(AddressPart::Nivel);
using Part = std::optional<std::string>;

TEST(SplitAddress, FollowsTheChamberFormat) {
    struct Case {
        const char* name;
        const char* format;
        const char* description;
        bool fits;
        Part rua, coluna, nivel;
    };
    // The last three values are in the order street, column, level whatever the format says:
    // B-3-07 under RUA-NIVEL-COLUNA gives level 3 and column 07, listed as B, 07, 3. A part that
    // the format lacks is nullopt, while a description that does not fit gives no result at all.
    const Case cases[] = {
        {"street, column, level", "RUA-COLUNA-NIVEL", "B-07-3", true, "B", "07", "3"},
        {"level before column", "RUA-NIVEL-COLUNA", "B-3-07", true, "B", "07", "3"},
        {"blanks are kept for the caller to trim", "RUA-NIVEL-COLUNA", "B - 3 - 07", true, "B ",
         " 07", " 3 "},
        {"format without columns", "RUA-NIVEL", "C-2", true, "C", std::nullopt, "2"},
        {"format written loosely", " rua - Coluna-nivel ", "A-01-1", true, "A", "01", "1"},
        {"too few parts", "RUA-COLUNA-NIVEL", "B-07", false, {}, {}, {}},
        {"too many parts", "RUA-COLUNA-NIVEL", "B-07-3-1", false, {}, {}, {}},
        {"empty part", "RUA-COLUNA-NIVEL", "B--3", false, {}, {}, {}},
        {"blank part", "RUA-COLUNA-NIVEL", "B- -3", false, {}, {}, {}},
        {"empty description", "RUA-COLUNA-NIVEL", "", false, {}, {}, {}},
        {"unknown part name", "RUA-ANDAR-NIVEL", "B-07-3", false, {}, {}, {}},
        {"part named twice", "RUA-RUA-NIVEL", "B-07-3", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = splitAddress(c.format, c.description);
        ASSERT_EQ(parts.has_value(), c.fits);
        if (!parts) continue;
        EXPECT_EQ((*parts)[kRua], c.rua);
        EXPECT_EQ((*parts)[kColuna], c.coluna);
        EXPECT_EQ((*parts)[kNivel], c.nivel);
    }
}

class DadosEndereco : public PlantTest {};

TEST_F(DadosEndereco, ReturnsThePartNamedByTheChambersFormat) {
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            queryText(db.get(), std::string("SELECT pkg_endereco_almoxarifado_dados_endereco(") +
                                    c.arguments + ")"),
            c.expected);
    }
}

// Counts the addresses whose part is blank or NULL and expects none. Both conditions are needed,
// since NULL compared with '' is not true in SQL. COLUNA is not asked for; a format such as
// RUA-NIVEL has no column.
TEST_F(DadosEndereco, EveryGeneratedAddressFitsItsChamber) {
    for (const char* part : {"RUA", "NIVEL"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(queryNumber(db.get(), std::string("SELECT COUNT(*) FROM ENDERECO_ALMOXARIFADO E "
                                                    "WHERE TRIM(pkg_endereco_almoxarifado_dados_"
                                                    "endereco(E.ID_CAMARA, UPPER(E.DESCRICAO), '") +
                                            part +
                                            "')) = ''"
                                            " OR pkg_endereco_almoxarifado_dados_endereco("
                                            "E.ID_CAMARA, UPPER(E.DESCRICAO), '" +
                                            part + "') IS NULL"),
                  0);
    }
}

class DadosEnderecoMemo : public PlantFileTest {};

// The memo must never outlive a change of the address formats, whichever connection makes it.
TEST_F(DadosEnderecoMemo, SeesFormatChangesOfAnyConnection) {
    sqlite3* reader = connect();
    sqlite3* writer = connect();
    // Reading a table, as the report does, so that the call runs inside a read transaction
    // where the memo is kept.
    const std::string call =
        "SELECT pkg_endereco_almoxarifado_dados_endereco(11, 'B-07-3', 'RUA') FROM DUAL";
    // The description stays B-07-3 throughout, so the answer shows which format was applied: the
    // street is the first part here, the third (3) after the reader's update and the second (07)
    // after the writer's.
    EXPECT_EQ(queryText(reader, call), "B");

    EXPECT_EQ(queryError(reader,
                         "UPDATE CAMARA SET FORMATO_ENDERECO = 'NIVEL-COLUNA-RUA' "
                         "WHERE ID_CAMARA = 11"),
              "");
    EXPECT_EQ(queryText(reader, call), "3");

    EXPECT_EQ(queryError(writer,
                         "UPDATE CAMARA SET FORMATO_ENDERECO = 'COLUNA-RUA-NIVEL' "
                         "WHERE ID_CAMARA = 11"),
              "");
    EXPECT_EQ(queryText(reader, call), "07");

    EXPECT_EQ(queryError(writer, "UPDATE CAMARA SET FORMATO_ENDERECO = NULL WHERE ID_CAMARA = 11"),
              "");
    // Without a format the function gives SQL NULL, which queryText reports as nullopt, not as an
    // empty text.
    EXPECT_EQ(queryText(reader, call), std::nullopt);
}

}  // namespace
}  // namespace plantdb::test
