// The stored pallet report query, switched and bound as the report window does, against a
// plain reference computation over the plant's tables, for every combination of its blocks, on
// both backends: the plant file and the same plant (same seed and size) on the PostgreSQL server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

#include "../support/plant_session.h"
#include "../support/server_plant.h"
#include "module/data/U_DRAXO.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/query.h"

using platform::db::Query;
namespace ora = platform::db::oracle::ora;

namespace {

// One set of report filters, used twice: runReport switches and binds the stored query from it,
// and expectedRows applies the same conditions in C++ to the rows held in Plant. Both sides give
// one line per row with cells joined by "|", sorted as text, so a test only has to compare two
// vectors. An unset optional means its block stays off, whereas a set but empty string means the
// block is on with an empty value. Zero for product or chamber means no restriction; company has
// no such value.
struct Filters {
    double company = 1, product = 0, chamber = 0;
    QString status;  // "" = all
    QString tipo = "F";
    std::optional<std::pair<double, double>> production, validity;
    std::optional<QString> rua, estante, nivel;
    bool ativas = false, alocados = false;
};

// The plant's rows, read with plain single-table statements.
struct Plant {
    struct Lot {
        int64_t pallet;
        // Kept as a flag because the report counts quantities, and a null quantity adds nothing to
        // the count.
        bool hasQty;
        // Weights in whole thousandths, so that sums are exact and rounding happens once, at the
        // end.
        int64_t peso, tara;
        // Day numbers with the time of day as the fraction.
        double prod, val;
        bool active;
    };
    struct Pallet {
        int64_t id, seq;
        // Unset for a pallet without an address; such a pallet still appears in the report, under
        // a placeholder text.
        std::optional<int64_t> address;
        QString situacao;
    };
    struct Address {
        QString descricao;
        int64_t camara, almox;
        QString rua, coluna, nivel;
    };
    struct Chamber {
        int64_t codigo;
        QString descricao;
    };
    std::vector<Lot> lots;
    std::map<int64_t, Pallet> pallets;
    std::map<int64_t, std::pair<int64_t, QString>> products;  // seq → (code, description)
    std::map<int64_t, Address> addresses;
    std::map<int64_t, std::optional<int64_t>> warehouses;  // almox → company
    std::map<int64_t, Chamber> chambers;
    std::map<int64_t, QString> companies;

    static QString str(Query& q, const char* f) { return q.fieldByName(f).asString(); }
    // Reads all tables through "Data_Base", so a session must be open before this is called. The
    // maps let expectedRows do the joins by key.
    void load() {
        Query q{"Data_Base"};
        // Runs one statement and calls each() per row. The callbacks read the shared q at its
        // current row, so they must not open or move it themselves.
        auto rows = [&](const QString& sql, auto&& each) {
            q.setSql({sql});
            q.open();
            for (q.first(); !q.eof(); q.next()) each();
            q.close();
        };
        rows(
            "select id_pallet, peso, tara_total, quantidade, data_producao, data_validade, "
            "expedido, cancelado "
            "from draxo_pcp.lote_entrada",
            [&] {
                lots.push_back({q.fieldByName("ID_PALLET").asInteger(),
                                !q.fieldByName("QUANTIDADE").isNull(),
                                std::llround(q.fieldByName("PESO").asFloat() * 1000),
                                std::llround(q.fieldByName("TARA_TOTAL").asFloat() * 1000),
                                q.fieldByName("DATA_PRODUCAO").asDayNumber(),
                                q.fieldByName("DATA_VALIDADE").asDayNumber(),
                                q.fieldByName("EXPEDIDO").asInteger() == 0 &&
                                    q.fieldByName("CANCELADO").asInteger() == 0});
            });
        rows("select * from draxo_pcp.pallet", [&] {
            Pallet p{q.fieldByName("ID_PALLET").asInteger(),
                     q.fieldByName("SEQUENCIAL_PRODUTO").asInteger(),
                     {},
                     str(q, "SITUACAO")};
            // Null must stay distinct from an id, since it decides both the placeholder text and
            // the P_ALOCADOS filter.
            if (!q.fieldByName("ID_ENDERECO_ALMOXARIFADO").isNull())
                p.address = q.fieldByName("ID_ENDERECO_ALMOXARIFADO").asInteger();
            pallets[p.id] = p;
        });
        rows("select * from draxo_ven.produto", [&] {
            products[q.fieldByName("SEQUENCIAL_PRODUTO").asInteger()] = {
                q.fieldByName("CODIGO_PRODUTO").asInteger(), str(q, "DESCRICAO")};
        });
        // Street, column and level come from the database's own package function, so the reference
        // compares address parts but does not parse them itself. The trim lets them be compared
        // directly with the filter values.
        rows(
            "select e.*, "
            "trim(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(e.id_camara, "
            "upper(e.descricao), 'RUA')) r, "
            "trim(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(e.id_camara, "
            "upper(e.descricao), 'COLUNA')) c, "
            "trim(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(e.id_camara, "
            "upper(e.descricao), 'NIVEL')) n "
            "from draxo_mat.endereco_almoxarifado e",
            [&] {
                addresses[q.fieldByName("ID_ENDERECO_ALMOXARIFADO").asInteger()] = {
                    str(q, "DESCRICAO"),
                    q.fieldByName("ID_CAMARA").asInteger(),
                    q.fieldByName("CODIGO_ALMOXARIFADO").asInteger(),
                    str(q, "R"),
                    str(q, "C"),
                    str(q, "N")};
            });
        rows("select * from draxo_mat.almoxarifado", [&] {
            std::optional<int64_t> c;
            // A warehouse without a company is kept as an unset value, because its pallets pass
            // the company filter for every company.
            if (!q.fieldByName("CODIGO_EMPRESA").isNull())
                c = q.fieldByName("CODIGO_EMPRESA").asInteger();
            warehouses[q.fieldByName("CODIGO_ALMOXARIFADO").asInteger()] = c;
        });
        rows("select * from draxo_mat.camara", [&] {
            chambers[q.fieldByName("ID_CAMARA").asInteger()] = {
                q.fieldByName("CODIGO_CAMARA").asInteger(), str(q, "DESCRICAO")};
        });
        rows("select * from draxo_fis.empresa", [&] {
            companies[q.fieldByName("CODIGO_EMPRESA").asInteger()] = str(q, "RAZAO_SOCIAL");
        });
    }
};

// Works on integers, so a half is really a half: 12345 thousandths give (12345 + 5) / 10 = 1235
// cents, that is 12.35, while 12344 give 1234. The sign is taken off first and put back, so -12345
// gives -1235.
QString money(int64_t thousandths) {
    // ROUND(x, 2) on the exact decimal, half away from zero.
    int64_t cents = (std::llabs(thousandths) + 5) / 10 * (thousandths < 0 ? -1 : 1);
    return QString::fromStdString(ora::numberText(cents / 100.0));
}

// Formats to the second; two times that fall within the same second give the same text and
// therefore the same group key.
QString day(double d) {
    return QString::fromStdString(ora::formatDate(d, "DD/MM/YYYY HH24:MI:SS"));
}

// Rows as text lines: the reference.
std::vector<QString> expectedRows(const Plant& plant, const Filters& f) {
    struct Acc {
        int64_t count = 0, peso = 0, tara = 0;
        double minVal = 1e18, maxVal = -1e18;
        QString prefix, suffix;
    };
    std::map<QString, Acc> groups;
    for (const auto& lot : plant.lots) {
        // at() throws when a lot names an unknown pallet, or a pallet an unknown product, so a
        // broken plant stops the test instead of shrinking the reference.
        const auto& p = plant.pallets.at(lot.pallet);
        const auto& prod = plant.products.at(p.seq);
        const Plant::Address* e = p.address ? &plant.addresses.at(*p.address) : nullptr;
        // A chamber, unlike an address, may be missing for an addressed pallet; the row then
        // stays, with an empty chamber code and the placeholder description.
        const Plant::Chamber* ca =
            e && plant.chambers.count(e->camara) ? &plant.chambers.at(e->camara) : nullptr;
        std::optional<int64_t> almoxCompany = e ? plant.warehouses.at(e->almox) : std::nullopt;
        // A pallet without a chamber counts as code 0, so any chamber filter other than 0 removes
        // it.
        const int64_t chamberCode = ca ? ca->codigo : 0;
        if (f.chamber != 0 && chamberCode != f.chamber) continue;
        if (!f.status.isEmpty() && p.situacao != f.status) continue;
        if (f.product != 0 && prod.first != f.product) continue;
        // Applies only where a company is known. Pallets with no address, and those in a warehouse
        // without a company, pass for every company.
        if (almoxCompany && double(*almoxCompany) != f.company) continue;
        if (f.production &&
            !(lot.prod >= f.production->first && lot.prod <= f.production->second + 0.99999))
            continue;
        if (f.validity &&
            !(lot.val >= f.validity->first && lot.val <= f.validity->second + 0.99999))
            continue;
        // Decides one address filter. An unset filter passes everything; a set one needs an
        // address and an equal part. An empty value matches nothing, as in Oracle, where an empty
        // string is null and equals nothing, so even a pallet whose part is empty is dropped.
        auto part = [&](const std::optional<QString>& want, QString Plant::Address::*field) {
            if (!want) return true;
            if (!e || want->isEmpty()) return false;
            return e->*field == *want;
        };
        if (!part(f.rua, &Plant::Address::rua) || !part(f.estante, &Plant::Address::coluna) ||
            !part(f.nivel, &Plant::Address::nivel))
            continue;
        if (f.ativas && !lot.active) continue;
        if (f.alocados && !p.address) continue;
        const QString endereco = e ? e->descricao : QString::fromUtf8("NÃO ENDEREÇADAS");
        // A status letter other than these three gives an empty text, and the row is kept.
        const QString status = p.situacao == "C"   ? "COMPLETO"
                               : p.situacao == "I" ? "INCOMPLETO"
                               : p.situacao == "A" ? "ABERTO"
                                                   : "";
        auto it = plant.companies.find(int64_t(f.company));
        // Shows the company asked for, not the one of the pallet's warehouse, so the cell is the
        // same on every row of a run.
        const QString company = QString::fromStdString(ora::numberText(f.company)) + " - " +
                                (it != plant.companies.end() ? it->second : QString());
        // The key holds the grouping columns joined by "|" and is split again below, so no
        // description may contain that character: it would shift every later part.
        QString key = QString::number(p.id) + "|" + QString::number(prod.first) + "|" +
                      prod.second + "|" + (e ? QString::number(*p.address) : "") + "|" + endereco +
                      "|" + status;
        // Option D also groups by the two dates, so one pallet can give several rows; with F it
        // gives one row, and the dates are reduced to the earliest and latest validity.
        if (f.tipo == "D") key += "|" + day(lot.prod) + "|" + day(lot.val);
        Acc& acc = groups[key];
        // Adds 1 or 0, which is how COUNT over a column treats a null.
        acc.count += lot.hasQty;
        acc.peso += lot.peso;
        acc.tara += lot.tara;
        acc.minVal = std::min(acc.minVal, lot.val);
        acc.maxVal = std::max(acc.maxVal, lot.val);
        // Company, two empty cells, chamber code and chamber description. It depends only on the
        // filter and the pallet's address, so overwriting it with each lot of the group changes
        // nothing.
        acc.suffix =
            company + "|||" + (ca ? QString::number(ca->codigo) : "") + "|" +
            (ca && !ca->descricao.isEmpty() ? ca->descricao : QString::fromUtf8("NÃO ENDEREÇADAS"));
        acc.prefix = f.tipo == "D" ? "" : "||";
    }
    std::vector<QString> out;
    for (const auto& [key, acc] : groups) {
        QStringList k = key.split('|');
        QString peso = money(acc.peso), tara = money(acc.tara);
        int64_t pesoCents = (acc.peso + 5) / 10, taraCents = (acc.tara + 5) / 10;
        // Gross weight is the sum of the two rounded figures, not the rounded sum. With 1005
        // thousandths each, both round to 101 cents and the gross is 2.02, whereas rounding 2010
        // would give 2.01.
        QString bruto = QString::fromStdString(ora::numberText((pesoCents + taraCents) / 100.0));
        // Parts 0 to 5 of the key are pallet, product code, product description, address id,
        // address and status; parts 6 and 7, the dates, exist only for option D. The unused pair
        // of date cells stays empty, so every line has 19 cells.
        QString line = k[0] + "|" + k[1] + "|" + k[2] + "|" + QString::number(acc.count) + "|" +
                       peso + "|" + tara + "|" + bruto + "|" + k[3] + "|" + k[4] + "|" + k[5] +
                       "|" + (f.tipo == "D" ? k[6] + "|" + k[7] : QString("|")) + "|" + acc.suffix +
                       "|" +
                       (f.tipo == "D" ? QString("|") : day(acc.minVal) + "|" + day(acc.maxVal));
        out.push_back(line);
    }
    // The map is ordered by key and the query by chamber, so both sides are sorted as text before
    // they are compared.
    std::sort(out.begin(), out.end());
    return out;
}

// Writes a cell with the same helpers as the reference, so that differences in number or date
// formatting between the backends do not show up as differences in the data. Null and the empty
// string both become "".
QString cellText(Query& q, int i) {
    auto& field = q.field(i);
    if (field.isNull()) return "";
    if (field.dataType() == platform::db::FieldType::DateTime) return day(field.asDayNumber());
    if (field.dataType() == platform::db::FieldType::Float)
        return QString::fromStdString(ora::numberText(field.asFloat()));
    return field.asString();
}

// Switches, binds and opens the stored query the way the report window does.
void runReport(Query& q, const Filters& f) {
    q.close();
    // The text is loaded afresh and every block switched off before any is switched on, so nothing
    // carries over when one Query runs many filter sets.
    q.setSql(module::Q_RelatorioStoredText());
    AtivaBlocosSQL(q, module::Q_RelatorioBlocks(), false);
    auto on = [&](const char* block) { AtivaBlocosSQL(q, {block}, true); };
    if (f.production) {
        on("P_DATA_PRODUCAO");
        q.paramByName("DATA_PRODUCAO_INICIAL").setAsDayNumber(f.production->first);
        q.paramByName("DATA_PRODUCAO_FINAL").setAsDayNumber(f.production->second);
    }
    if (f.validity) {
        on("P_DATA_VALIDADE");
        q.paramByName("DATA_VALIDADE_INICIAL").setAsDayNumber(f.validity->first);
        q.paramByName("DATA_VALIDADE_FINAL").setAsDayNumber(f.validity->second);
    }
    if (f.rua) {
        on("P_RUA");
        q.paramByName("RUA").setAsString(*f.rua);
    }
    if (f.estante) {
        on("P_ESTANTE");
        q.paramByName("ESTANTE").setAsString(*f.estante);
    }
    if (f.nivel) {
        on("P_NIVEL");
        q.paramByName("NIVEL").setAsString(*f.nivel);
    }
    if (f.ativas) on("P_ATIVAS");
    if (f.alocados) on("P_ALOCADOS");
    // These five values are bound on every run, whichever blocks are on.
    q.paramByName("CODIGO_EMPRESA").setAsFloat(f.company);
    q.paramByName("CODIGO_PRODUTO").setAsFloat(f.product);
    q.paramByName("CODIGO_CAMARA").setAsFloat(f.chamber);
    q.paramByName("STATUS").setAsString(f.status);
    q.paramByName("TIPO_DATA").setAsString(f.tipo);
    q.open();
}

// Turns the open result into sorted lines. Because sorting hides the order the query delivered,
// that order is checked row by row while reading.
std::vector<QString> actualRows(Query& q) {
    std::vector<QString> out;
    std::optional<int64_t> lastChamber;
    bool sawNull = false;
    QString lastAddress;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i) cells << cellText(q, i);
        out.push_back(cells.join('|'));
        // Ordered by chamber code (pallets without a chamber last), then address.
        auto& code = q.fieldByName("CODIGO_CAMARA");
        if (code.isNull()) {
            sawNull = true;
        } else {
            EXPECT_FALSE(sawNull) << "a chamber after the pallets without address";
            // Addresses are compared only within one chamber, since they start again when the
            // chamber changes. Rows without a chamber are only required to come last; their own
            // order is not checked.
            if (lastChamber && *lastChamber == code.asInteger())
                EXPECT_LE(lastAddress, q.fieldByName("ENDERECO").asString());
            if (lastChamber) EXPECT_LE(*lastChamber, code.asInteger());
            lastChamber = code.asInteger();
        }
        lastAddress = q.fieldByName("ENDERECO").asString();
    }
    std::sort(out.begin(), out.end());
    return out;
}

enum class Backend { File, Server };
// Found by GoogleTest through the enum's namespace, so failure messages name the backend instead
// of printing raw bytes.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::File ? "File" : "Server"); }

// The file plant is built per test; the server plant once per suite (by its first server
// case), in its own database.
class ReportQuery : public ::testing::TestWithParam<Backend> {
  protected:
    static void buildServerPlant() {
        // A failed build is remembered as well, so later server cases report the stored error at
        // once instead of trying to build again.
        if (server_ || !serverError_.empty()) return;
        try {
            server_ = new moduletest::ServerPlant("report_query");
        } catch (const std::exception& e) {
            serverError_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        // The pointer is null when no server case has built a plant, and deleting null does
        // nothing.
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (GetParam() == Backend::Server) {
            // GTEST_SKIP leaves SetUp here, and neither the load below nor the test body runs.
            if (!moduletest::serverAddress()) GTEST_SKIP() << moduletest::kNeedsServer;
            buildServerPlant();
            ASSERT_EQ(serverError_, "") << "building the plant on the server failed";
            plant = std::make_unique<moduletest::PlantSession>(server_->address());
        } else {
            plant = std::make_unique<moduletest::PlantSession>();
        }
        // Has to follow the creation of the session, because the load goes through "Data_Base".
        data.load();
    }

    static inline moduletest::ServerPlant* server_ = nullptr;
    static inline std::string serverError_;
    std::unique_ptr<moduletest::PlantSession> plant;
    Plant data;
};

}  // namespace

// Each of the seven bits of mask turns on one block, and each mask runs with both date options,
// 256 runs in all. Mask 37, for example, is 32 + 4 + 1: active lots, street and production range.
// ASSERT stops at the first mismatch, and SCOPED_TRACE names the combination.
TEST_P(ReportQuery, EveryCombinationOfBlocksMatchesTheReference) {
    // Filter values taken from the plant: a range of production days whose last day has lots
    // late in the day, the validity range around the middle, and the parts of a real address.
    std::vector<double> prods, vals;
    for (auto& l : data.lots) {
        prods.push_back(l.prod);
        vals.push_back(l.val);
    }
    std::sort(prods.begin(), prods.end());
    std::sort(vals.begin(), vals.end());
    // floor turns a lot's time into the start of its day, as the bounds are whole days. The range
    // runs from the first quartile to the median, so there should be lots on both sides of it.
    const double prodFrom = std::floor(prods[prods.size() / 4]),
                 prodTo = std::floor(prods[prods.size() / 2]);
    const double valFrom = std::floor(vals[vals.size() / 3]),
                 valTo = std::floor(vals[vals.size() * 2 / 3]);
    const Plant::Address* address = nullptr;
    // Takes all three parts from one address that a pallet really uses, so that street, column and
    // level can match together. The level must not be empty, since an empty value would match
    // nothing.
    for (auto& [id, pallet] : data.pallets)
        if (pallet.address && !data.addresses.at(*pallet.address).nivel.isEmpty()) {
            address = &data.addresses.at(*pallet.address);
            break;
        }
    ASSERT_NE(address, nullptr);

    Query q{"Data_Base"};
    int nonEmpty = 0;
    for (int mask = 0; mask < 128; ++mask) {
        for (const char* tipo : {"D", "F"}) {
            Filters f;
            f.tipo = tipo;
            if (mask & 1) f.production = {{prodFrom, prodTo}};
            if (mask & 2) f.validity = {{valFrom, valTo}};
            if (mask & 4) f.rua = address->rua;
            if (mask & 8) f.estante = address->coluna;
            if (mask & 16) f.nivel = address->nivel;
            f.ativas = mask & 32;
            f.alocados = mask & 64;
            SCOPED_TRACE("blocks " + std::to_string(mask) + " option " + tipo);
            runReport(q, f);
            auto expected = expectedRows(data, f);
            ASSERT_EQ(actualRows(q), expected);
            nonEmpty += !expected.empty();
        }
    }
    // Guards against a test that passes because both sides are empty.
    EXPECT_GT(nonEmpty, 100) << "the filters should leave rows in most combinations";
}

// Covers the conditions that are bound on every run instead of being switched as blocks, together
// with an address block that is on but empty.
TEST_P(ReportQuery, FixedConditions) {
    Query q{"Data_Base"};
    std::vector<Filters> cases(6);
    cases[0].company = 0;   // only pallets whose warehouse has no company
    cases[1].status = "A";  // "VAGO" lists open pallets
    cases[2].tipo = "D";
    cases[2].status = "I";
    cases[3].product = data.products.begin()->second.first;
    cases[4].chamber = data.chambers.begin()->second.codigo;
    cases[5].company = 3;
    cases[5].rua = QString("");  // an empty street matches nothing
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        runReport(q, cases[i]);
        EXPECT_EQ(actualRows(q), expectedRows(data, cases[i]));
    }
    // The loop only shows that query and reference agree; this run pins the result itself to zero
    // rows.
    runReport(q, cases[5]);
    EXPECT_EQ(q.recordCount(), 0);
}

TEST_P(ReportQuery, CompanyList) {
    plant->connection
        .reset();  // the list is per user: log on as an operator who may not see company 3
    auto op = platform::db::openConnection(
        {"ORACLE", plant->path, moduletest::kOperator, moduletest::kOperatorPassword});
    // The database lets go of the first session's handle before it adopts the operator's, so the
    // list is read under the operator's rights.
    plant->database->releaseHandle();
    auto h = platform::db::publishConnection(op);
    plant->database->adoptHandle(h);
    Query q{"Data_Base"};
    q.setSql(module::Q_EmpresaStoredText());
    q.open();
    QStringList shown;
    for (q.first(); !q.eof(); q.next())
        shown << q.fieldByName("CODIGO_EMPRESA").asString() + ":" +
                     q.fieldByName("RAZAO_SOCIAL").asString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), "1:( 01) " + data.companies.at(1));
    EXPECT_TRUE(shown.contains("0:<Todas>"));
    EXPECT_TRUE(shown.contains("10:( 10) " + data.companies.at(10)));
    for (const QString& s : shown) EXPECT_FALSE(s.startsWith("3:")) << "company 3 is not permitted";
    QStringList sorted = shown;
    // Compares the names by their UTF-8 bytes, without the code in front of the colon. "( 01)"
    // comes before "( 10)", and "<Todas>" after both, because "(" is a lower byte than "<".
    // Comparing whole entries would order them by code.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.section(':', 1).toUtf8() < b.section(':', 1).toUtf8();
    });
    EXPECT_EQ(shown, sorted);
    // Undoes the publication in reverse: first the component releases the handle, then the handle
    // is withdrawn.
    plant->database->releaseHandle();
    platform::db::withdrawHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportQuery, ::testing::Values(Backend::File, Backend::Server),
                         [](const auto& info) {
                             // Gives the cases readable names in place of indexes; GoogleTest
                             // accepts only letters, digits and underscores here.
                             return info.param == Backend::File ? "File" : "Server";
                         });
