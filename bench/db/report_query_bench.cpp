// Report query benchmark: the stored pallet report query, switched and bound as the report
// window does, measured three ways on the same connection, interleaved run by run:
//   component    Query::open: translation (cached), binding, stepping, every row into the cache
//   translated   the translated SQLite statement, prepared once, bound and stepped raw with every
//                column read through the SQLite C API (the component's own overhead is the gap)
//   hand-written the best plain SQLite statement for the same rows, stepped the same way
// Before timing, each case's rows through the component are checked against the hand-written
// statement's, row for row. Plants of 20,000 and 100,000 pallets are generated once into
// $PALLET_BENCH_DATA (default: bench-data/ in the working directory) and reused.
//
// Run: bench_report_query [--runs N] [--pallets N]... [--case TEXT] [--plans]
//      (default 5 runs; 20000 and 100000 pallets; every case, or those whose name holds TEXT;
//      --plans prints SQLite's plans of the translated and the hand-written statements)
// Prints the median of each measure in milliseconds, processor time and wall time, and the
// ratios to the hand-written one;
// exits with 2 when a case's rows differ from the hand-written statement's.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench/bench_plant.h"
#include "module/data/U_DRAXO.h"
#include "module/reports/pallets/StoredQueries.h"
#include "plantdb/database.h"
#include "plantdb/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/sqlite_connection.h"

namespace {

using bench::kPassword;
using bench::kUser;
constexpr double kCompany = 1;
constexpr const char* kStreet = "B";

plantdb::PlantServer server;

struct Plant {
    int pallets = 0;
    std::shared_ptr<platform::db::Connection> connection;
    platform::db::Handle handle = 0;
    platform::db::sqlite::SqliteConnection& sqlite() const {
        return static_cast<platform::db::sqlite::SqliteConnection&>(*connection);
    }
};

Plant openPlant(int pallets) {
    platform::db::sqlite::setServerExtension(&server);
    const std::string path = bench::plantPath(pallets);
    Plant p;
    p.pallets = pallets;
    p.connection = platform::db::openConnection({"ORACLE", path, kUser, kPassword});
    p.handle = platform::db::publishConnection(p.connection);
    return p;
}

// ---- cases --------------------------------------------------------------------------------
// What the report window sends: by default option F (validity range), only active labels and
// only allocated addresses, the session's company, every product, chamber and status.
struct Case {
    const char* name;
    char option;       // 'F' validity range, 'D' production and validity dates
    bool activeOnly;   // P_ATIVAS
    bool allocated;    // P_ALOCADOS
    bool street;       // P_RUA
};
const Case kCases[] = {
    {"window defaults (F)", 'F', true, true, false},
    {"all addresses and labels", 'F', false, false, false},
    {"option D", 'D', true, true, false},
    {"street filter", 'F', true, true, true},
};

void prepare(platform::db::Query& q, const Case& c) {
    q.setSql(Q_RelatorioStoredText());
    AtivaBlocosSQL(q, Q_RelatorioBlocks(), false);
    if (c.activeOnly) AtivaBlocosSQL(q, {"P_ATIVAS"}, true);
    if (c.allocated) AtivaBlocosSQL(q, {"P_ALOCADOS"}, true);
    if (c.street) {
        AtivaBlocosSQL(q, {"P_RUA"}, true);
        q.paramByName("RUA").setAsString(kStreet);
    }
    q.paramByName("CODIGO_EMPRESA").setAsFloat(kCompany);
    q.paramByName("CODIGO_PRODUTO").setAsFloat(0);
    q.paramByName("CODIGO_CAMARA").setAsFloat(0);
    q.paramByName("STATUS").setAsString("");
    q.paramByName("TIPO_DATA").setAsString(QString(QChar::fromLatin1(c.option)));
}

// The best plain SQLite statement for the same rows: the outer joins written right after the
// pallet they hang on, the company test on the warehouse row, the lots last; one GROUP BY key
// per pallet (and per date pair for option D); decimal sums exact as integer thousandths.
std::string handWritten(const Case& c, std::string* routine) {
    const bool d = c.option == 'D';
    auto rounded = [](const char* column) {
        return std::string("((SUM(CAST(round(L.") + column + " * 1000) AS INTEGER)) + 5) / 10)";
    };
    std::string sql =
        "SELECT PA.ID_PALLET AS PALLET, P.CODIGO_PRODUTO, P.DESCRICAO AS DESCRICAO_PRODUTO,"
        " COUNT(L.QUANTIDADE) AS QUANTIDADE, " + rounded("PESO") + " / 100.0 AS PESO, " + rounded("TARA_TOTAL") +
        " / 100.0 AS TARA, (" + rounded("PESO") + " + " + rounded("TARA_TOTAL") + ") / 100.0 AS PESO_BRUTO,"
        " E.ID_ENDERECO_ALMOXARIFADO AS CODIGO_ENDERECO, COALESCE(E.DESCRICAO, 'NÃO ENDEREÇADAS') AS ENDERECO,"
        " CASE PA.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN 'ABERTO' END AS STATUS,"
        + std::string(d ? " L.DATA_PRODUCAO, L.DATA_VALIDADE AS DATA_VENCIMENTO,"
                        : " NULL AS DATA_PRODUCAO, NULL AS DATA_VENCIMENTO,") +
        " ?1 || ' - ' || (SELECT RAZAO_SOCIAL FROM EMPRESA WHERE CODIGO_EMPRESA = ?1) AS P_CODIGO_EMPRESA,"
        " NULL AS P_DATA_INICIAL, NULL AS P_DATA_FINAL, CA.CODIGO_CAMARA,"
        " COALESCE(CA.DESCRICAO, 'NÃO ENDEREÇADAS') AS NOME_CAMARA," +
        std::string(d ? " NULL AS DATA_MINIMA_VALIDADE, NULL AS DATA_MAXIMA_VALIDADE"
                      : " MIN(L.DATA_VALIDADE) AS DATA_MINIMA_VALIDADE, MAX(L.DATA_VALIDADE) AS DATA_MAXIMA_VALIDADE") +
        " FROM PALLET PA"
        " LEFT JOIN ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = PA.ID_ENDERECO_ALMOXARIFADO"
        " LEFT JOIN CAMARA CA ON CA.ID_CAMARA = E.ID_CAMARA"
        " LEFT JOIN ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
        " JOIN PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO"
        " JOIN LOTE_ENTRADA L ON L.ID_PALLET = PA.ID_PALLET"
        " WHERE COALESCE(A.CODIGO_EMPRESA, ?1) = ?1";
    if (c.allocated) sql += " AND PA.ID_ENDERECO_ALMOXARIFADO IS NOT NULL";
    if (c.activeOnly) sql += " AND L.EXPEDIDO = 0 AND L.CANCELADO = 0";
    if (c.street) sql += " AND trim(" + *routine + "(CA.ID_CAMARA, upper(E.DESCRICAO), 'RUA')) = ?2";
    sql += d ? " GROUP BY PA.ID_PALLET, L.DATA_PRODUCAO, L.DATA_VALIDADE" : " GROUP BY PA.ID_PALLET";
    sql += " ORDER BY CA.CODIGO_CAMARA NULLS LAST, ENDERECO NULLS LAST";
    return sql;
}

// ---- stepping raw ---------------------------------------------------------------------------
using Value = std::variant<std::monostate, double, std::string>;
using Rows = std::vector<std::vector<Value>>;

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db) + "\n" + sql);
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return st_; }

    // Steps every row, reading every column; keeps them in `rows` when given.
    int64_t run(Rows* rows) {
        sqlite3_reset(st_);
        int64_t count = 0;
        const int n = sqlite3_column_count(st_);
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
            std::vector<Value>* row = nullptr;
            if (rows) row = &rows->emplace_back();
            for (int col = 0; col < n; ++col) {
                switch (sqlite3_column_type(st_, col)) {
                    case SQLITE_INTEGER: {
                        const auto v = sqlite3_column_int64(st_, col);
                        if (row) row->emplace_back(static_cast<double>(v));
                        sink_ += v;
                        break;
                    }
                    case SQLITE_FLOAT: {
                        const double v = sqlite3_column_double(st_, col);
                        if (row) row->emplace_back(v);
                        sink_ += static_cast<int64_t>(v);
                        break;
                    }
                    case SQLITE_TEXT: {
                        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
                        const int len = sqlite3_column_bytes(st_, col);
                        if (row) row->emplace_back(std::string(t, static_cast<size_t>(len)));
                        sink_ += len;
                        break;
                    }
                    default:
                        if (row) row->emplace_back(std::monostate{});
                        break;
                }
            }
            ++count;
        }
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st_)));
        return count;
    }
    int64_t sink() const { return sink_; }

private:
    sqlite3_stmt* st_ = nullptr;
    int64_t sink_ = 0;
};

// The translated statement with the component's parameter values bound as the backend binds them.
std::unique_ptr<Statement> translatedStatement(const Plant& plant, platform::db::Query& q) {
    std::vector<platform::db::ParamValue> params;
    for (int i = 0; i < q.paramCount(); ++i)
        params.push_back({q.param(i).name().toUpper().toStdString(), q.param(i).dataType(), q.param(i).value()});
    const auto& step = plant.sqlite().translation(q.sqlText().toStdString(), params).steps.front();
    auto st = std::make_unique<Statement>(plant.sqlite().handle(), step.sql);
    for (size_t k = 0; k < step.params.size(); ++k) {
        const int slot = static_cast<int>(k + 1);
        for (const auto& p : params) {
            if (p.name != step.params[k]) continue;
            const QByteArray text = p.value.toString().toUtf8();
            if (p.value.isNull() || (p.type != platform::db::FieldType::Float && text.isEmpty()))
                sqlite3_bind_null(st->get(), slot);
            else if (p.type == platform::db::FieldType::Float)
                sqlite3_bind_double(st->get(), slot, p.value.toDouble());
            else
                sqlite3_bind_text(st->get(), slot, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    return st;
}

// SQLite's plan of a statement, one step a line (--plans).
std::string queryPlan(sqlite3* db, const std::string& sql) {
    Statement explain(db, "EXPLAIN QUERY PLAN " + sql);
    std::string out;
    while (sqlite3_step(explain.get()) == SQLITE_ROW)
        out += "\n    " + std::to_string(sqlite3_column_int(explain.get(), 1)) + "/" +
               std::to_string(sqlite3_column_int(explain.get(), 0)) + " " +
               reinterpret_cast<const char*>(sqlite3_column_text(explain.get(), 3));
    return out;
}

Rows componentRows(const platform::db::Query& q) {
    using platform::db::CellKind;
    const auto& cache = q.rows();
    Rows rows;
    for (int r = 0; r < cache.rowCount(); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < cache.columnCount(); ++c) {
            switch (cache.kind(r, c)) {
                case CellKind::Null: row.emplace_back(std::monostate{}); break;
                case CellKind::Integer:
                case CellKind::Real: row.emplace_back(cache.real(r, c)); break;
                default: row.emplace_back(std::string(cache.text(r, c)));
            }
        }
    }
    return rows;
}

bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return std::fabs(*x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
    }
    return a == b;
}

std::string show(const std::vector<Value>& row) {
    std::string out;
    for (const Value& v : row) {
        out += out.empty() ? "" : " | ";
        if (const double* x = std::get_if<double>(&v)) out += std::to_string(*x);
        else if (const auto* s = std::get_if<std::string>(&v)) out += *s;
        else out += "NULL";
    }
    return out;
}

// Row for row: the same rows in the same order of the sort keys (chamber, address: columns 15
// and 8); rows that tie on both may come in any order, so each run of ties is compared sorted.
// Returns the first difference and how many rows differ; empty when the rows are the same.
std::string differences(Rows got, Rows want) {
    if (got.size() != want.size())
        return std::to_string(got.size()) + " rows against " + std::to_string(want.size());
    auto key = [](const std::vector<Value>& row) { return std::make_pair(row[15], row[8]); };
    auto less = [](const std::vector<Value>& a, const std::vector<Value>& b) { return a < b; };
    for (size_t start = 0; start < got.size();) {
        size_t end = start;
        while (end < got.size() && key(got[end]) == key(got[start])) ++end;
        std::sort(got.begin() + static_cast<long>(start), got.begin() + static_cast<long>(end), less);
        std::sort(want.begin() + static_cast<long>(start), want.begin() + static_cast<long>(end), less);
        start = end;
    }
    std::string first;
    size_t count = 0;
    for (size_t r = 0; r < got.size(); ++r) {
        bool equal = got[r].size() == want[r].size();
        for (size_t c = 0; equal && c < got[r].size(); ++c) equal = same(got[r][c], want[r][c]);
        if (equal) continue;
        if (!count++) first = "row " + std::to_string(r + 1) + "\n    got:  " + show(got[r]) + "\n    want: " + show(want[r]);
    }
    return count ? std::to_string(count) + " rows differ; first " + first : std::string();
}

// ---- measuring ------------------------------------------------------------------------------
struct Measured {
    const Plant* plant;
    const Case* c;
    std::unique_ptr<platform::db::Query> query;
    std::unique_ptr<Statement> translated, hand;
    int64_t rows = 0;
    std::vector<double> ms[3];   // wall: component, translated, hand-written
    std::vector<double> cpu[3];  // processor time, the same three
    bool sameRows = true;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds of this thread's processor time: on a machine shared with other work the wall
// clock measures the neighbours as much as the query; the processor time does not.
double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Time {
    double wall = 0, cpu = 0;
};

template <typename F>
Time timed(F&& f) {
    const double c0 = cpuMilliseconds();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
            cpuMilliseconds() - c0};
}

platform::db::Database& database() {
    static platform::db::Database db("Data_Base");
    return db;
}

void adopt(const Plant& p) {
    auto& db = database();
    if (db.connected()) db.close();
    db.adoptHandle(p.handle);
}

int run(int argc, char** argv) {
    int runs = 5;
    std::vector<int> sizes;
    std::string only;
    bool plans = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(3, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--pallets") && i + 1 < argc) sizes.push_back(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--case") && i + 1 < argc) only = argv[++i];
        else if (!std::strcmp(argv[i], "--plans")) plans = true;
        else throw std::runtime_error(std::string("unknown argument: ") + argv[i]);
    }
    if (sizes.empty()) sizes = {20000, 100000};

    std::vector<Plant> plants;
    for (int n : sizes) plants.push_back(openPlant(n));
    const std::string routine = [&] {
        for (const auto& r : server.routines())
            if (r.name == "PKG_ENDERECO_ALMOXARIFADO.DADOS_ENDERECO") return r.sqlName;
        throw std::runtime_error("the plant has no address routine");
    }();

    std::vector<Measured> all;
    for (const Plant& p : plants) {
        for (const Case& c : kCases) {
            if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
            Measured m;
            m.plant = &p;
            m.c = &c;
            adopt(p);
            m.query = std::make_unique<platform::db::Query>("Data_Base");
            prepare(*m.query, c);
            m.query->open();
            m.translated = translatedStatement(p, *m.query);
            std::string r = routine;
            m.hand = std::make_unique<Statement>(p.sqlite().handle(), handWritten(c, &r));
            sqlite3_bind_int64(m.hand->get(), 1, static_cast<int64_t>(kCompany));
            sqlite3_bind_text(m.hand->get(), 2, kStreet, -1, SQLITE_STATIC);
            const std::string what = std::to_string(p.pallets) + " pallets, " + c.name;
            if (plans) {
                std::printf("%s\n  translated:%s\n  hand-written:%s\n", what.c_str(),
                            queryPlan(p.sqlite().handle(), sqlite3_sql(m.translated->get())).c_str(),
                            queryPlan(p.sqlite().handle(), sqlite3_sql(m.hand->get())).c_str());
            }
            Rows hand, translated;
            m.hand->run(&hand);
            m.translated->run(&translated);
            // A difference is reported and the case still timed: it is the component's answer
            // that is wrong then (the hand-written sums are exact).
            for (const auto& [name, rows] : {std::pair<const char*, const Rows*>{"component", nullptr},
                                             std::pair<const char*, const Rows*>{"translated", &translated}}) {
                const std::string diff = differences(rows ? *rows : componentRows(*m.query), hand);
                if (diff.empty()) continue;
                m.sameRows = false;
                std::printf("%s: %s against hand-written: %s\n", what.c_str(), name, diff.c_str());
            }
            if (static_cast<int64_t>(translated.size()) != m.query->recordCount() ||
                translated.size() != hand.size())
                throw std::runtime_error(what + ": the three give different numbers of rows");
            m.rows = static_cast<int64_t>(hand.size());
            m.query->close();
            all.push_back(std::move(m));
        }
    }
    std::printf("rows checked against the hand-written statement; %d interleaved runs\n", runs);
    std::fflush(stdout);

    for (int r = 0; r < runs; ++r) {
        for (Measured& m : all) {
            adopt(*m.plant);
            // Rotate the order of the three so none always runs with a warmer cache.
            for (int k = 0; k < 3; ++k) {
                const int which = (k + r) % 3;
                Time t;
                if (which == 0) {
                    t = timed([&] {
                        m.query->close();
                        m.query->open();
                    });
                    if (m.query->recordCount() != m.rows) throw std::runtime_error("component row count changed");
                    m.query->close();
                } else {
                    Statement& st = which == 1 ? *m.translated : *m.hand;
                    int64_t n = 0;
                    t = timed([&] { n = st.run(nullptr); });
                    if (n != m.rows) throw std::runtime_error("raw row count changed");
                }
                m.ms[which].push_back(t.wall);
                m.cpu[which].push_back(t.cpu);
            }
        }
    }

    auto table = [&](const char* title, std::vector<double> (Measured::*times)[3]) {
        std::printf("\n%s\n%-8s %-26s %7s %11s %11s %11s %9s %9s  %s\n", title, "pallets", "case", "rows", "component",
                    "translated", "hand", "comp/hand", "tran/hand", "rows");
        for (const Measured& m : all) {
            const double comp = median((m.*times)[0]), tran = median((m.*times)[1]), hand = median((m.*times)[2]);
            std::printf("%-8d %-26s %7lld %8.1f ms %8.1f ms %8.1f ms %9.2f %9.2f  %s\n", m.plant->pallets, m.c->name,
                        static_cast<long long>(m.rows), comp, tran, hand, comp / hand, tran / hand,
                        m.sameRows ? "same" : "DIFFER");
        }
    };
    table("medians of processor time", &Measured::cpu);
    table("medians of wall time", &Measured::ms);
    // Timed all the same, a case whose rows differ fails the run.
    return std::all_of(all.begin(), all.end(), [](const Measured& m) { return m.sameRows; }) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report_query: %s\n", e.what());
        return 1;
    }
}
