// The pallet report query's SQLite plan on a generated plant, as the translator hands it to
// SQLite for the report window's cases: the outer-joined address, chamber and warehouse are
// looked up (and the company tested) once per pallet, before the pallet's lots are read, and the
// lots are only ever reached through their pallet. On the server, too, the lots are joined to
// the pallets the report's filters keep.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "../../module/support/plant_session.h"
#include "module/data/U_DRAXO.h"
#include "module/reports/pallets/StoredQueries.h"
#include "platform/db/oracle/translation_cache.h"
#include "platform/db/postgresql/pg_dialect.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_catalog.h"

namespace {

struct PlanLine {
    int id, parent;
    std::string detail;
};

std::vector<PlanLine> queryPlan(sqlite3* db, const std::string& sql) {
    std::vector<PlanLine> lines;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW)
        lines.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                         reinterpret_cast<const char*>(sqlite3_column_text(st, 3))});
    sqlite3_finalize(st);
    return lines;
}

std::string show(const std::vector<PlanLine>& plan) {
    std::string out;
    for (const PlanLine& l : plan)
        out += "\n  " + std::to_string(l.parent) + "/" + std::to_string(l.id) + " " + l.detail;
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

struct WindowCase {
    const char* name;
    const char* option;
    std::vector<const char*> blocks;
};

class ReportPlan : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session = new moduletest::PlantSession(true, 1500); }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    static moduletest::PlantSession* session;

    // The statement the window sends for `c`, with its parameters.
    static std::pair<std::string, std::vector<platform::db::ParamValue>> sent(const WindowCase& c) {
        platform::db::Query q{"Data_Base"};
        q.setSql(module::Q_RelatorioStoredText());
        AtivaBlocosSQL(q, module::Q_RelatorioBlocks(), false);
        for (const char* b : c.blocks) AtivaBlocosSQL(q, {QString::fromLatin1(b)}, true);
        q.paramByName("CODIGO_EMPRESA").setAsFloat(1);
        q.paramByName("CODIGO_PRODUTO").setAsFloat(0);
        q.paramByName("CODIGO_CAMARA").setAsFloat(0);
        q.paramByName("STATUS").setAsString("");
        q.paramByName("TIPO_DATA").setAsString(QString::fromLatin1(c.option));
        if (q.findParam("RUA")) q.paramByName("RUA").setAsString("B");
        std::vector<platform::db::ParamValue> params;
        for (int i = 0; i < q.paramCount(); ++i)
            params.push_back({q.param(i).name().toUpper().toStdString(), q.param(i).dataType(),
                              q.param(i).value()});
        return {q.sqlText().toStdString(), params};
    }

    std::string translated(const WindowCase& c) {
        const auto [sql, params] = sent(c);
        return session->sqlite().translation(sql, params).steps.front().sql;
    }

    // The same statement as the server backend writes it (the plant's tables and routines are
    // the server's too).
    std::string serverText(const WindowCase& c) {
        const auto [sql, params] = sent(c);
        platform::db::sqlite::SqliteCatalog catalog(session->sqlite().handle(),
                                                    session->server.routines());
        platform::db::oracle::TranslationCache cache(catalog, platform::db::postgresql::pgDialect(),
                                                     1, {});
        return cache.get(sql, params)->steps.front().sql;
    }
};
moduletest::PlantSession* ReportPlan::session = nullptr;

TEST_F(ReportPlan, AddressesAreJoinedPerPalletBeforeItsLots) {
    const WindowCase cases[] = {
        {"window defaults", "F", {"P_ATIVAS", "P_ALOCADOS"}},
        {"all addresses and labels", "F", {}},
        {"option D", "D", {"P_ATIVAS", "P_ALOCADOS"}},
        {"street filter", "F", {"P_ATIVAS", "P_ALOCADOS", "P_RUA"}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlanLine> plan = queryPlan(session->sqlite().handle(), translated(c));
        // Each branch of the union (option D first, then F) loops over its tables under one
        // parent line; the scalar sub-query of the company name has a parent of its own.
        std::map<int, std::vector<std::string>> byParent;
        std::vector<int> branches;
        for (const PlanLine& l : plan) {
            byParent[l.parent].push_back(l.detail);
            if (startsWith(l.detail, "SCAN PA")) branches.push_back(l.parent);
        }
        ASSERT_EQ(branches.size(), 2u) << show(plan);
        for (int branch : branches) {
            const std::vector<std::string>& steps = byParent[branch];
            auto at = [&](const char* table) {
                const std::string name = std::string(table) + " ";
                for (size_t k = 0; k < steps.size(); ++k) {
                    const std::string& s = steps[k];
                    if ((startsWith(s, "SCAN ") || startsWith(s, "SEARCH ")) &&
                        s.compare(s.find(' ') + 1, name.size(), name) == 0)
                        return k;
                }
                ADD_FAILURE() << table << " is not in the plan" << show(plan);
                return steps.size();
            };
            const size_t lots = at("L");
            ASSERT_LT(lots, steps.size());
            EXPECT_LT(at("E"), lots) << show(plan);
            EXPECT_LT(at("CA"), lots) << show(plan);
            EXPECT_LT(at("A"), lots) << show(plan);
            EXPECT_NE(steps[lots].find("SEARCH L USING INDEX LOTE_ENTRADA_PALLET_IX (ID_PALLET=?)"),
                      std::string::npos)
                << show(plan);
        }
        // Option F groups by the pallet alone (its key fixes the rest), which the pallet's key
        // order already gives: no sorting for the GROUP BY.
        for (const std::string& step : byParent[branches[1]])
            EXPECT_EQ(step.find("TEMP B-TREE FOR GROUP BY"), std::string::npos) << show(plan);
    }
}

// The report's conditions on pallets, products, chambers and the company filter by parameter
// values a translation does not know: on the server too the lots are joined to their pallets
// first (eager_aggregate.h, condition 7), not summed for every pallet before the filter.
TEST_F(ReportPlan, ServerJoinsTheFilteredPalletsToTheirLots) {
    const WindowCase cases[] = {
        {"window defaults", "F", {"P_ATIVAS", "P_ALOCADOS"}},
        {"option D", "D", {"P_ATIVAS", "P_ALOCADOS"}},
        {"street filter", "F", {"P_ATIVAS", "P_ALOCADOS", "P_RUA"}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sql = serverText(c);
        size_t joins = 0;
        const std::string lots = R"x(CROSS JOIN "LOTE_ENTRADA" AS "L")x";
        for (size_t at = sql.find(lots); at != std::string::npos; at = sql.find(lots, at + 1))
            ++joins;
        EXPECT_EQ(joins, 2u) << sql;
    }
}

}  // namespace
