// Decimal arithmetic against SQLite's binary arithmetic for the same rows. Each case runs two
// statements on one connection, interleaved, several rounds; it prints the median time of
// each and their ratio:
//   decimal  the statement as the dialect translates it (ora_sum, ora_round, ora_add ...)
//   binary   the same statement with SQLite's SUM, ROUND and + (the fastest plain form, whose
//            answers may be off in the last binary digits)
// Plants are generated once into $PALLET_BENCH_DATA (default: bench-data/ here) and reused.
// Run: bench_decimal [PALLETS ...]   (default 20000)
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_plant.h"
#include "module/data/U_DRAXO.h"
#include "module/reports/pallets/StoredQueries.h"
#include "plantdb/database.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_connection.h"

namespace {

using bench::kPassword;
using bench::kUser;
// Lives at namespace scope because main hands out its address through setServerExtension, and it
// has to outlast each connection that benchPlant opens.
plantdb::PlantServer server;

std::string plantPath(int pallets) { return bench::plantPath(pallets); }

// SQLite's own arithmetic in place of the dialect's decimal functions.
std::string binaryTwin(std::string sql) {
    // Each entry pairs the text to find with its replacement, opening parenthesis included, so
    // that only calls match and a longer function name that merely starts the same way is left
    // alone.
    static const std::pair<const char*, const char*> swaps[] = {{"ora_sum(", "SUM("},
                                                                {"ora_avg(", "AVG("},
                                                                {"ora_round(", "ROUND("},
                                                                {"ora_trunc(", "ROUND("}};
    // The search starts again from the beginning after each replacement. It ends because no
    // replacement contains the text it stands for; a new pair has to keep to that.
    for (const auto& [from, to] : swaps)
        for (size_t at; (at = sql.find(from)) != std::string::npos;)
            sql.replace(at, std::strlen(from), to);
    // ora_add(a, b) -> (a) + (b) is not a plain text swap; the report query has one at top level.
    static const std::regex add(
        R"(ora_add\((ROUND\([^()]*\([^()]*\)[^()]*\)), (ROUND\([^()]*\([^()]*\)[^()]*\))\))");
    // Has to follow the swaps, as the pattern looks for ROUND and not ora_round. For example,
    // ora_add(ROUND(SUM(A), 2), ROUND(SUM(B), 2)) becomes (ROUND(SUM(A), 2) + ROUND(SUM(B), 2)).
    // Each argument must be a ROUND with exactly one inner pair of parentheses; an ora_add of
    // another shape stays as it is.
    sql = std::regex_replace(sql, add, "($1 + $2)");
    return sql;
}

// Times one full pass of a prepared statement in milliseconds, with reset and binding inside the
// measured span. The int in each pair is SQLite's parameter position, and rows is overwritten with
// the number of rows fetched.
double runOnce(sqlite3_stmt* st, const std::vector<std::pair<int, double>>& numbers,
               const std::vector<std::pair<int, std::string>>& texts, long& rows) {
    auto t0 = std::chrono::steady_clock::now();
    // SQLite refuses to bind to a statement that has been stepped and not reset, so this comes
    // before the binds. A reset keeps earlier bindings.
    sqlite3_reset(st);
    for (const auto& [k, v] : numbers) sqlite3_bind_double(st, k, v);
    for (const auto& [k, v] : texts) sqlite3_bind_text(st, k, v.c_str(), -1, SQLITE_TRANSIENT);
    rows = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Looks at each column without converting its value, so the time is mostly that of
        // producing the rows.
        for (int c = 0; c < n; ++c) (void)sqlite3_column_type(st, c);
        ++rows;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with the
// seven times of compare it returns index 3, the fourth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void compare(const char* name, sqlite3* db, const std::string& decimal, const std::string& binary,
             const std::vector<std::pair<int, double>>& numbers = {},
             const std::vector<std::pair<int, std::string>>& texts = {}) {
    sqlite3_stmt* a = nullptr;
    sqlite3_stmt* b = nullptr;
    if (sqlite3_prepare_v2(db, decimal.c_str(), -1, &a, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, binary.c_str(), -1, &b, nullptr) != SQLITE_OK) {
        // When either prepare fails, b is null: it was never reached, or SQLite cleared it on the
        // error. Only a can need finalizing here.
        std::printf("%s: %s\n", name, sqlite3_errmsg(db));
        sqlite3_finalize(a);
        return;
    }
    std::vector<double> ta, tb;
    long ra = 0, rb = 0;
    for (int round = 0; round < 7; ++round) {
        // Even rounds run binary first and odd rounds decimal first, so neither side always
        // profits from pages the other has just brought into the cache.
        if (round % 2) {
            ta.push_back(runOnce(a, numbers, texts, ra));
            tb.push_back(runOnce(b, numbers, texts, rb));
        } else {
            tb.push_back(runOnce(b, numbers, texts, rb));
            ta.push_back(runOnce(a, numbers, texts, ra));
        }
    }
    // The row counts come from the last round and should agree, or the two statements did
    // different work. A ratio above 1 means decimal is slower: 120 ms against 80 ms prints 1.50.
    std::printf("%-28s rows %7ld/%7ld  decimal %8.1f ms  binary %8.1f ms  ratio %.2f\n", name, ra,
                rb, median(ta), median(tb), median(ta) / median(tb));
    sqlite3_finalize(a);
    sqlite3_finalize(b);
}

void benchPlant(int pallets) {
    std::string path = plantPath(pallets);
    auto conn = platform::db::openConnection({"ORACLE", path, kUser, kPassword});
    // The cast is unchecked and relies on openConnection giving a SqliteConnection here. The raw
    // handle it exposes lets compare run SQL directly, without translation.
    auto& sqlite = static_cast<platform::db::sqlite::SqliteConnection&>(*conn);
    std::printf("-- %d pallets\n", pallets);

    compare("sums per pallet", sqlite.handle(),
            "SELECT ID_PALLET, ora_round(ora_sum(PESO), 2), ora_round(ora_sum(TARA_TOTAL), 2) FROM "
            "LOTE_ENTRADA "
            "GROUP BY ID_PALLET",
            "SELECT ID_PALLET, ROUND(SUM(PESO), 2), ROUND(SUM(TARA_TOTAL), 2) FROM LOTE_ENTRADA "
            "GROUP BY ID_PALLET");
    compare("weight plus tare per lot", sqlite.handle(),
            "SELECT ora_add(PESO, TARA_TOTAL) FROM LOTE_ENTRADA",
            "SELECT PESO + TARA_TOTAL FROM LOTE_ENTRADA");

    // The report query as the window sends it with its defaults (option F, active lots).
    platform::db::Database database("Data_Base");
    // The Query reaches the connection by the name Data_Base, while the sqlite reference goes on
    // using the same one below.
    database.adoptHandle(platform::db::publishConnection(conn));
    platform::db::Query q{"Data_Base"};
    q.setSql(module::Q_RelatorioStoredText());
    AtivaBlocosSQL(q, module::Q_RelatorioBlocks(), false);
    AtivaBlocosSQL(q, {"P_ATIVAS"}, true);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(1);
    q.paramByName("CODIGO_PRODUTO").setAsFloat(0);
    q.paramByName("CODIGO_CAMARA").setAsFloat(0);
    q.paramByName("STATUS").setAsString("");
    q.paramByName("TIPO_DATA").setAsString("F");
    std::vector<platform::db::ParamValue> params;
    for (int i = 0; i < q.paramCount(); ++i)
        params.push_back(
            {q.param(i).name().toUpper().toStdString(), q.param(i).dataType(), q.param(i).value()});
    // Only the first step of the translation is timed. Its params list names the parameter at each
    // position, which the loop below matches against the upper-cased names.
    const auto& step = sqlite.translation(q.sqlText().toStdString(), params).steps.front();
    std::vector<std::pair<int, double>> numbers;
    std::vector<std::pair<int, std::string>> texts;
    // SQLite numbers parameters from 1, hence k + 1. A name listed at several positions is bound
    // at each of them. Null values and empty texts are left unbound, which SQLite reads as NULL,
    // just as Oracle treats an empty string.
    for (size_t k = 0; k < step.params.size(); ++k)
        for (const auto& p : params)
            if (p.name == step.params[k] && !p.value.isNull()) {
                if (p.type == platform::db::FieldType::Float)
                    numbers.push_back({int(k + 1), p.value.toDouble()});
                else if (!p.value.toString().isEmpty())
                    texts.push_back({int(k + 1), p.value.toString().toStdString()});
            }
    // The twin keeps the parameters in their order, so the same position lists serve both
    // statements.
    compare("report query (defaults)", sqlite.handle(), step.sql, binaryTwin(step.sql), numbers,
            texts);
    database.close();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Registered before the first plant is opened and withdrawn only after the last benchPlant has
    // returned.
    platform::db::sqlite::setServerExtension(&server);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes.push_back(20000);
    for (int pallets : sizes) benchPlant(pallets);
    platform::db::sqlite::setServerExtension(nullptr);
    return 0;
}
