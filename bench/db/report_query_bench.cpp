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
// Then the same cases on a PostgreSQL server, three ways, interleaved:
//   component    Query::open on the server backend (translation, binding, the server's work, every
//                row into the cache as typed values)
//   hand-written the best plain PostgreSQL statement for the same rows, prepared once through
//                libpq, every cell read as the typed value a report needs: NUMERIC and other
//                numbers through strtod, timestamps read field by field into day numbers, texts
//                as pointer and length; nothing kept (the result stays libpq's)
//   bytes only   the same statement with only the length of each cell read: the floor of any
//                client, printed beside for the comparison without the conversion
// The ratio that counts is component against hand-written: a plain program that hands a report
// its rows converts them as it reads them. The server is $PALLET_PG_URI (a superuser address),
// where the plants are built once as the databases bench_plant_N and reused; without it a
// throwaway cluster is started with scripts/pg-cluster.sh and stopped at the end. Wall time
// counts there (the server's work happens in its own processes); the client's processor time
// (this thread's) is printed beside it, the part of the gap that is the client's own.
//
// Run: bench_report_query [--runs N] [--pallets N]... [--case TEXT] [--plans] [--no-server]
//      (default 5 runs; 20000 and 100000 pallets; every case, or those whose name holds TEXT;
//      --plans prints SQLite's plans of the translated and the hand-written statements, and the
//      server's EXPLAIN ANALYZE of the emitted and the hand-written ones)
// Prints the median of each measure in milliseconds, processor time and wall time, and the
// ratios to the hand-written one;
// exits with 2 when a case's rows differ from the hand-written statement's.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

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
#include "plantdb/postgresql/server_connection.h"
#include "plantdb/postgresql/server_plant.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/postgresql/dialect_support.h"
#include "platform/db/postgresql/pg_connection.h"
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
    char option;      // 'F' validity range, 'D' production and validity dates
    bool activeOnly;  // P_ATIVAS
    bool allocated;   // P_ALOCADOS
    bool street;      // P_RUA
    int product = 0;  // the product's code; 0 for every product
};
const Case kCases[] = {
    {"window defaults (F)", 'F', true, true, false},
    {"all addresses and labels", 'F', false, false, false},
    {"option D", 'D', true, true, false},
    {"street filter", 'F', true, true, true},
    {"one product", 'F', true, true, false, 1018},
};

void prepare(platform::db::Query& q, const Case& c) {
    q.setSql(module::Q_RelatorioStoredText());
    AtivaBlocosSQL(q, module::Q_RelatorioBlocks(), false);
    if (c.activeOnly) AtivaBlocosSQL(q, {"P_ATIVAS"}, true);
    if (c.allocated) AtivaBlocosSQL(q, {"P_ALOCADOS"}, true);
    if (c.street) {
        AtivaBlocosSQL(q, {"P_RUA"}, true);
        q.paramByName("RUA").setAsString(kStreet);
    }
    q.paramByName("CODIGO_EMPRESA").setAsFloat(kCompany);
    q.paramByName("CODIGO_PRODUTO").setAsFloat(c.product);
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
        " COUNT(L.QUANTIDADE) AS QUANTIDADE, " +
        rounded("PESO") + " / 100.0 AS PESO, " + rounded("TARA_TOTAL") + " / 100.0 AS TARA, (" +
        rounded("PESO") + " + " + rounded("TARA_TOTAL") +
        ") / 100.0 AS PESO_BRUTO,"
        " E.ID_ENDERECO_ALMOXARIFADO AS CODIGO_ENDERECO, COALESCE(E.DESCRICAO, 'NÃO ENDEREÇADAS') "
        "AS ENDERECO,"
        " CASE PA.SITUACAO WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN "
        "'ABERTO' END AS STATUS," +
        std::string(d ? " L.DATA_PRODUCAO, L.DATA_VALIDADE AS DATA_VENCIMENTO,"
                      : " NULL AS DATA_PRODUCAO, NULL AS DATA_VENCIMENTO,") +
        " ?1 || ' - ' || (SELECT RAZAO_SOCIAL FROM EMPRESA WHERE CODIGO_EMPRESA = ?1) AS "
        "P_CODIGO_EMPRESA,"
        " NULL AS P_DATA_INICIAL, NULL AS P_DATA_FINAL, CA.CODIGO_CAMARA,"
        " COALESCE(CA.DESCRICAO, 'NÃO ENDEREÇADAS') AS NOME_CAMARA," +
        std::string(d ? " NULL AS DATA_MINIMA_VALIDADE, NULL AS DATA_MAXIMA_VALIDADE"
                      : " MIN(L.DATA_VALIDADE) AS DATA_MINIMA_VALIDADE, MAX(L.DATA_VALIDADE) AS "
                        "DATA_MAXIMA_VALIDADE") +
        " FROM PALLET PA"
        " LEFT JOIN ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = "
        "PA.ID_ENDERECO_ALMOXARIFADO"
        " LEFT JOIN CAMARA CA ON CA.ID_CAMARA = E.ID_CAMARA"
        " LEFT JOIN ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
        " JOIN PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO"
        " JOIN LOTE_ENTRADA L ON L.ID_PALLET = PA.ID_PALLET"
        " WHERE COALESCE(A.CODIGO_EMPRESA, ?1) = ?1";
    if (c.allocated) sql += " AND PA.ID_ENDERECO_ALMOXARIFADO IS NOT NULL";
    if (c.activeOnly) sql += " AND L.EXPEDIDO = 0 AND L.CANCELADO = 0";
    if (c.street)
        sql += " AND trim(" + *routine + "(CA.ID_CAMARA, upper(E.DESCRICAO), 'RUA')) = ?2";
    if (c.product) sql += " AND P.CODIGO_PRODUTO = " + std::to_string(c.product);
    sql +=
        d ? " GROUP BY PA.ID_PALLET, L.DATA_PRODUCAO, L.DATA_VALIDADE" : " GROUP BY PA.ID_PALLET";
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
                        const auto* t =
                            reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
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
        params.push_back(
            {q.param(i).name().toUpper().toStdString(), q.param(i).dataType(), q.param(i).value()});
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
                sqlite3_bind_text(st->get(), slot, text.constData(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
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
                case CellKind::Null:
                    row.emplace_back(std::monostate{});
                    break;
                case CellKind::Integer:
                case CellKind::Real:
                    row.emplace_back(cache.real(r, c));
                    break;
                default:
                    row.emplace_back(std::string(cache.text(r, c)));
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
        if (const double* x = std::get_if<double>(&v))
            out += std::to_string(*x);
        else if (const auto* s = std::get_if<std::string>(&v))
            out += *s;
        else
            out += "NULL";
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
        std::sort(got.begin() + static_cast<long>(start), got.begin() + static_cast<long>(end),
                  less);
        std::sort(want.begin() + static_cast<long>(start), want.begin() + static_cast<long>(end),
                  less);
        start = end;
    }
    std::string first;
    size_t count = 0;
    for (size_t r = 0; r < got.size(); ++r) {
        bool equal = got[r].size() == want[r].size();
        for (size_t c = 0; equal && c < got[r].size(); ++c) equal = same(got[r][c], want[r][c]);
        if (equal) continue;
        if (!count++)
            first = "row " + std::to_string(r + 1) + "\n    got:  " + show(got[r]) +
                    "\n    want: " + show(want[r]);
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
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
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

// ---- the server ------------------------------------------------------------------------------
namespace pg = plantdb::pg;

// Plain PostgreSQL statements for the same rows ($1 company, $2 street), decimal sums rounded
// by the server, in two shapes: the same joins as the SQLite one, every lot joined to its
// pallet's rows and the result grouped on every key (JoinFirst); and the lots summed per pallet
// (per pallet and date pair for option D) before the small result joins its pallet, product,
// address and chamber (LotsFirst). The bench times both and keeps the faster as the floor.
enum class ServerShape { JoinFirst, LotsFirst };

std::string handWrittenServer(const Case& c, ServerShape shape) {
    const bool d = c.option == 'D';
    const bool lotsFirst = shape == ServerShape::LotsFirst;
    // The lots' aggregates as the select list reads them: computed in place, or by the sub-query.
    const std::string count = lotsFirst ? "L.QUANTIDADE" : "COUNT(L.\"QUANTIDADE\")";
    const std::string peso = lotsFirst ? "L.PESO" : "SUM(L.\"PESO\")";
    const std::string tara = lotsFirst ? "L.TARA" : "SUM(L.\"TARA_TOTAL\")";
    const std::string minimum = lotsFirst ? "L.MINIMA" : "MIN(L.\"DATA_VALIDADE\")";
    const std::string maximum = lotsFirst ? "L.MAXIMA" : "MAX(L.\"DATA_VALIDADE\")";
    std::string sql =
        "SELECT PA.\"ID_PALLET\" AS PALLET, P.\"CODIGO_PRODUTO\", P.\"DESCRICAO\" AS "
        "DESCRICAO_PRODUTO, " +
        count + " AS QUANTIDADE, ROUND(" + peso + ", 2) AS PESO, ROUND(" + tara +
        ", 2) AS TARA, ROUND(" + peso + ", 2) + ROUND(" + tara +
        ", 2) AS PESO_BRUTO,"
        " E.\"ID_ENDERECO_ALMOXARIFADO\" AS CODIGO_ENDERECO, COALESCE(E.\"DESCRICAO\", 'NÃO "
        "ENDEREÇADAS') AS ENDERECO,"
        " CASE PA.\"SITUACAO\" WHEN 'C' THEN 'COMPLETO' WHEN 'I' THEN 'INCOMPLETO' WHEN 'A' THEN "
        "'ABERTO' END AS STATUS," +
        std::string(d ? " L.\"DATA_PRODUCAO\", L.\"DATA_VALIDADE\" AS DATA_VENCIMENTO,"
                      : " NULL::timestamp AS DATA_PRODUCAO, NULL::timestamp AS DATA_VENCIMENTO,") +
        " $1::text || ' - ' || (SELECT \"RAZAO_SOCIAL\" FROM \"DRAXO\".\"EMPRESA\" WHERE "
        "\"CODIGO_EMPRESA\" = $1)"
        " AS P_CODIGO_EMPRESA, NULL::timestamp AS P_DATA_INICIAL, NULL::timestamp AS P_DATA_FINAL, "
        "CA.\"CODIGO_CAMARA\","
        " COALESCE(CA.\"DESCRICAO\", 'NÃO ENDEREÇADAS') AS NOME_CAMARA," +
        (d ? std::string(" NULL::timestamp AS DATA_MINIMA_VALIDADE, NULL::timestamp AS "
                         "DATA_MAXIMA_VALIDADE")
           : " " + minimum + " AS DATA_MINIMA_VALIDADE, " + maximum + " AS DATA_MAXIMA_VALIDADE");
    const std::string active = " L.\"EXPEDIDO\" = 0 AND L.\"CANCELADO\" = 0";
    if (lotsFirst) {
        sql +=
            " FROM (SELECT L.\"ID_PALLET\", COUNT(L.\"QUANTIDADE\") AS QUANTIDADE, SUM(L.\"PESO\") "
            "AS PESO, SUM(L.\"TARA_TOTAL\") AS TARA" +
            std::string(d ? ", L.\"DATA_PRODUCAO\", L.\"DATA_VALIDADE\""
                          : ", MIN(L.\"DATA_VALIDADE\") AS MINIMA, MAX(L.\"DATA_VALIDADE\") AS "
                            "MAXIMA") +
            " FROM \"DRAXO\".\"LOTE_ENTRADA\" L" + (c.activeOnly ? " WHERE" + active : "") +
            " GROUP BY L.\"ID_PALLET\"" + (d ? ", L.\"DATA_PRODUCAO\", L.\"DATA_VALIDADE\"" : "") +
            ") L JOIN \"DRAXO\".\"PALLET\" PA ON PA.\"ID_PALLET\" = L.\"ID_PALLET\"";
    } else {
        sql += " FROM \"DRAXO\".\"PALLET\" PA";
    }
    sql +=
        " LEFT JOIN \"DRAXO\".\"ENDERECO_ALMOXARIFADO\" E ON E.\"ID_ENDERECO_ALMOXARIFADO\" = "
        "PA.\"ID_ENDERECO_ALMOXARIFADO\""
        " LEFT JOIN \"DRAXO\".\"CAMARA\" CA ON CA.\"ID_CAMARA\" = E.\"ID_CAMARA\""
        " LEFT JOIN \"DRAXO\".\"ALMOXARIFADO\" A ON A.\"CODIGO_ALMOXARIFADO\" = "
        "E.\"CODIGO_ALMOXARIFADO\""
        " JOIN \"DRAXO\".\"PRODUTO\" P ON P.\"SEQUENCIAL_PRODUTO\" = PA.\"SEQUENCIAL_PRODUTO\"";
    if (!lotsFirst)
        sql += " JOIN \"DRAXO\".\"LOTE_ENTRADA\" L ON L.\"ID_PALLET\" = PA.\"ID_PALLET\"";
    sql += " WHERE COALESCE(A.\"CODIGO_EMPRESA\", $1) = $1";
    if (c.allocated) sql += " AND PA.\"ID_ENDERECO_ALMOXARIFADO\" IS NOT NULL";
    if (c.activeOnly && !lotsFirst) sql += " AND" + active;
    if (c.product) sql += " AND P.\"CODIGO_PRODUTO\" = " + std::to_string(c.product);
    sql += c.street
               ? " AND trim(\"DRAXO\".pkg_endereco_almoxarifado_dados_endereco(CA.\"ID_CAMARA\","
                 " upper(E.\"DESCRICAO\"), 'RUA')) = $2::text"
               : "";
    if (!lotsFirst) {
        sql +=
            " GROUP BY PA.\"ID_PALLET\", P.\"CODIGO_PRODUTO\", P.\"DESCRICAO\", "
            "E.\"ID_ENDERECO_ALMOXARIFADO\","
            " E.\"DESCRICAO\", CA.\"CODIGO_CAMARA\", CA.\"DESCRICAO\"";
        if (d) sql += ", L.\"DATA_PRODUCAO\", L.\"DATA_VALIDADE\"";
    }
    sql += " ORDER BY CA.\"CODIGO_CAMARA\" NULLS LAST, ENDERECO NULLS LAST";
    return sql;
}

// A throwaway cluster of scripts/pg-cluster.sh, stopped by the destructor.
class Cluster {
  public:
    Cluster() {
        char pattern[] = "/tmp/bench-pg-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder for the server");
        dir_ = pattern;
        const std::string out = command(script() + " start " + dir_);
        uri_ = out.substr(0, out.find('\n'));
        if (uri_.rfind("postgresql://", 0) != 0)
            throw std::runtime_error("the server did not start");
    }
    ~Cluster() { std::system((script() + " stop " + dir_ + " >/dev/null 2>&1").c_str()); }
    const std::string& uri() const { return uri_; }

  private:
    static std::string script() {
        return std::string(PALLET_SOURCE_DIR) + "/scripts/pg-cluster.sh";
    }
    static std::string command(const std::string& line) {
        FILE* p = popen(line.c_str(), "r");
        if (!p) throw std::runtime_error("cannot run " + line);
        std::string out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        if (pclose(p) != 0) throw std::runtime_error("scripts/pg-cluster.sh start failed");
        return out;
    }
    std::string dir_, uri_;
};

std::string keywordAddress(const pg::Options& options) {
    std::string keywords;
    for (const auto& [key, value] : options) {
        std::string quoted;
        for (char ch : value)
            quoted += (ch == '\'' || ch == '\\') ? std::string("\\") + ch : std::string(1, ch);
        keywords += key + "='" + quoted + "' ";
    }
    return keywords;
}

struct ServerPlant {
    int pallets = 0;
    std::string address;        // the plant's database, superuser logon
    std::string moduleAddress;  // the same without a logon (the module logs on as kUser)
};

ServerPlant serverPlant(const std::string& admin, int pallets) {
    pg::Options options = pg::parseAddress(admin);
    options["dbname"] = "bench_plant_" + std::to_string(pallets);
    ServerPlant p{pallets, keywordAddress(options), {}};
    pg::Options bare = options;
    bare.erase("user");
    bare.erase("password");
    p.moduleAddress = keywordAddress(bare);
    bool built = false;
    try {
        pg::Connection c = pg::connect(options);
        pg::Result r = pg::query(c.get(), "SELECT to_regclass('\"DRAXO\".\"PALLET\"') IS NOT NULL");
        built = std::string(PQgetvalue(r.get(), 0, 0)) == "t";
    } catch (const std::exception&) {
        // no such database yet
    }
    if (!built) {
        std::fprintf(stderr, "building the %d-pallet plant on the server ...\n", pallets);
        plantdb::GeneratorOptions o;
        o.pallets = pallets;
        o.users = {{kUser, kPassword, {}}};
        o.rolePassword = "BENCHROLEPASSWORD000000000001";
        o.passwordIterations = 2;
        plantdb::createServerPlant(p.address, o, platform::db::postgresql::installDialectSupport);
    }
    return p;
}

// Every row of a libpq result, numbers as doubles and timestamps as day numbers, as the
// component's cache holds them.
Rows serverRows(const PGresult* r) {
    Rows rows;
    for (int t = 0; t < PQntuples(r); ++t) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < PQnfields(r); ++c) {
            if (PQgetisnull(r, t, c)) {
                row.emplace_back(std::monostate{});
                continue;
            }
            const char* v = PQgetvalue(r, t, c);
            switch (PQftype(r, c)) {
                case 1700:
                case 20:
                case 21:
                case 23:
                case 700:
                case 701:
                    row.emplace_back(std::strtod(v, nullptr));
                    break;
                case 1114: {
                    platform::db::oracle::ora::DateParts d{};
                    std::sscanf(v, "%d-%d-%d %d:%d:%d", &d.year, &d.month, &d.day, &d.hour,
                                &d.minute, &d.second);
                    row.emplace_back(platform::db::oracle::ora::fromParts(d));
                    break;
                }
                default:
                    row.emplace_back(std::string(v, static_cast<size_t>(PQgetlength(r, t, c))));
            }
        }
    }
    return rows;
}

// A timestamp cell ("2024-01-05 10:00:00") as a day number, read field by field as a plain
// client would; NaN when it is not of that form.
double plainTimestamp(const char* v, int length) {
    auto field = [&](int at, int n) {
        int x = 0;
        for (int k = at; k < at + n; ++k) x = x * 10 + (v[k] - '0');
        return x;
    };
    if (length < 19) return std::nan("");
    return platform::db::oracle::ora::fromParts(
        {field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)});
}

enum class Reading { Typed, Bytes };

// Runs the prepared hand-written statement; reads every cell, typed or only its length.
// Returns the rows (as serverRows gives them) when asked.
int64_t runHand(PGconn* c, const char* name, Reading reading, Rows* rows, int64_t* sink) {
    const std::string company = std::to_string(static_cast<int64_t>(kCompany));
    const char* values[2] = {company.c_str(), kStreet};
    pg::Result r(PQexecPrepared(c, name, 2, values, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    const int n = PQntuples(r.get()), cols = PQnfields(r.get());
    if (reading == Reading::Bytes) {
        for (int t = 0; t < n; ++t)
            for (int col = 0; col < cols; ++col) *sink += PQgetlength(r.get(), t, col);
    } else {
        enum Kind { Number, Timestamp, Other };
        std::vector<Kind> kinds;
        for (int col = 0; col < cols; ++col) {
            const Oid type = PQftype(r.get(), col);
            kinds.push_back(type == 1114                                              ? Timestamp
                            : type == 1700 || type == 20 || type == 23 || type == 701 ? Number
                                                                                      : Other);
        }
        double total = 0;
        for (int t = 0; t < n; ++t)
            for (int col = 0; col < cols; ++col) {
                if (PQgetisnull(r.get(), t, col)) continue;
                const char* v = PQgetvalue(r.get(), t, col);
                const int length = PQgetlength(r.get(), t, col);
                switch (kinds[static_cast<size_t>(col)]) {
                    case Number:
                        total += std::strtod(v, nullptr);
                        break;
                    case Timestamp:
                        total += plainTimestamp(v, length);
                        break;
                    default:
                        *sink += length + static_cast<unsigned char>(v[0]);
                }
            }
        *sink += static_cast<int64_t>(total) & 0xff;
    }
    if (rows) *rows = serverRows(r.get());
    return n;
}

std::string explainAnalyze(PGconn* c, const std::string& sql,
                           const std::vector<std::string>& values, const Oid* types = nullptr) {
    std::vector<const char*> v;
    for (const auto& s : values) v.push_back(s.empty() ? nullptr : s.c_str());  // '' is NULL
    pg::Result r(PQexecParams(c, ("EXPLAIN ANALYZE " + sql).c_str(), static_cast<int>(v.size()),
                              types, v.data(), nullptr, nullptr, 0));
    std::string out;
    for (int t = 0; t < PQntuples(r.get()); ++t)
        out += std::string("\n    ") + PQgetvalue(r.get(), t, 0);
    return out.empty() ? std::string("\n    ") + PQresultErrorMessage(r.get()) : out;
}

struct ServerMeasured {
    const ServerPlant* plant;
    const Case* c;
    platform::db::Handle handle = 0;
    std::unique_ptr<platform::db::Query> query;
    std::string statement;  // prepared statement name of the hand-written one
    int64_t rows = 0;
    std::vector<double> ms[3];   // wall: component, hand-written, bytes only
    std::vector<double> cpu[3];  // this thread's processor time, the same three
    bool sameRows = true;
};

int runServer(const std::vector<int>& sizes, const std::string& only, int runs, bool plans) {
    std::unique_ptr<Cluster> cluster;
    std::string admin;
    if (const char* uri = std::getenv("PALLET_PG_URI"); uri && *uri) {
        admin = uri;
    } else {
        std::fprintf(stderr, "starting a throwaway PostgreSQL cluster ...\n");
        cluster = std::make_unique<Cluster>();
        admin = cluster->uri();
    }
    std::vector<ServerPlant> plants;
    for (int n : sizes) plants.push_back(serverPlant(admin, n));

    std::vector<std::shared_ptr<platform::db::Connection>> sessions;
    std::vector<pg::Connection> raws;
    std::vector<ServerMeasured> all;
    int64_t sink = 0;
    for (size_t i = 0; i < plants.size(); ++i) {
        const ServerPlant& p = plants[i];
        sessions.push_back(
            platform::db::openConnection({"ORACLE", p.moduleAddress, kUser, kPassword}));
        const platform::db::Handle handle = platform::db::publishConnection(sessions.back());
        raws.push_back(pg::connect(pg::parseAddress(p.address)));
        PGconn* raw = raws.back().get();
        int k = 0;
        for (const Case& c : kCases) {
            ++k;
            if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
            ServerMeasured m;
            m.plant = &p;
            m.c = &c;
            m.handle = handle;
            auto& db = database();
            if (db.connected()) db.close();
            db.adoptHandle(handle);
            m.query = std::make_unique<platform::db::Query>("Data_Base");
            prepare(*m.query, c);
            m.query->open();
            // Both shapes prepared, their rows checked against each other; the faster of the two
            // (median wall time of five alternating runs) is the floor the component is held to.
            const Oid types[2] = {1700, 25};  // numeric company, text street
            const ServerShape shapes[2] = {ServerShape::JoinFirst, ServerShape::LotsFirst};
            std::string names[2], texts[2];
            std::vector<double> trial[2];
            Rows shapeRows[2];
            for (int s = 0; s < 2; ++s) {
                names[s] = "hand_" + std::to_string(k) + (s ? "_lots" : "_join");
                texts[s] = handWrittenServer(c, shapes[s]);
                pg::Result prepared(PQprepare(raw, names[s].c_str(), texts[s].c_str(), 2, types));
                if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
                    throw std::runtime_error(std::string("hand-written statement: ") +
                                             PQresultErrorMessage(prepared.get()));
                runHand(raw, names[s].c_str(), Reading::Typed, &shapeRows[s], &sink);
            }
            if (const std::string diff = differences(shapeRows[1], shapeRows[0]); !diff.empty())
                throw std::runtime_error(std::string(c.name) +
                                         ": the two hand-written shapes differ: " + diff);
            for (int r = 0; r < 5; ++r)
                for (int s = 0; s < 2; ++s)
                    trial[(s + r) % 2].push_back(timed([&] {
                                                     runHand(raw, names[(s + r) % 2].c_str(),
                                                             Reading::Typed, nullptr, &sink);
                                                 }).wall);
            const int best = median(trial[1]) < median(trial[0]) ? 1 : 0;
            m.statement = names[best];
            const std::string& sql = texts[best];
            std::printf(
                "server, %d pallets, %s: hand-written floor %s (%.1f ms; joins first "
                "%.1f ms, lots first %.1f ms)\n",
                p.pallets, c.name, best ? "lots first" : "joins first", median(trial[best]),
                median(trial[0]), median(trial[1]));
            const std::string what = "server, " + std::to_string(p.pallets) + " pallets, " + c.name;
            if (plans) {
                auto& pgc = static_cast<platform::db::postgresql::PgConnection&>(*sessions.back());
                std::vector<platform::db::ParamValue> params;
                for (int j = 0; j < m.query->paramCount(); ++j)
                    params.push_back({m.query->param(j).name().toUpper().toStdString(),
                                      m.query->param(j).dataType(), m.query->param(j).value()});
                const auto& step =
                    pgc.translation(m.query->sqlText().toStdString(), params).steps.front();
                // Typed as the backend prepares them: a NULL of unknown type plans otherwise.
                std::vector<std::string> values;
                std::vector<Oid> emittedTypes;
                for (const auto& name : step.params)
                    for (const auto& pv : params) {
                        if (pv.name != name) continue;
                        values.push_back(pv.value.toString().toStdString());
                        using platform::db::FieldType;
                        emittedTypes.push_back(
                            pv.type == FieldType::Float || pv.type == FieldType::Integer ? 1700
                            : pv.type == FieldType::DateTime                             ? 1114
                                                                                         : 25);
                    }
                std::printf(
                    "%s\n  emitted: %s%s\n  hand-written:%s\n", what.c_str(), step.sql.c_str(),
                    explainAnalyze(pgc.handle(), step.sql, values, emittedTypes.data()).c_str(),
                    explainAnalyze(raw, sql,
                                   {std::to_string(static_cast<int64_t>(kCompany)), kStreet}, types)
                        .c_str());
            }
            Rows hand;
            runHand(raw, m.statement.c_str(), Reading::Typed, &hand, &sink);
            const std::string diff = differences(componentRows(*m.query), hand);
            if (!diff.empty()) {
                m.sameRows = false;
                std::printf("%s: component against hand-written: %s\n", what.c_str(), diff.c_str());
            }
            m.rows = static_cast<int64_t>(hand.size());
            m.query->close();
            all.push_back(std::move(m));
        }
    }
    std::printf("server rows checked against the hand-written statement; %d interleaved runs\n",
                runs);
    std::fflush(stdout);

    for (int r = 0; r < runs; ++r) {
        for (size_t i = 0; i < all.size(); ++i) {
            ServerMeasured& m = all[i];
            auto& db = database();
            if (db.connected()) db.close();
            db.adoptHandle(m.handle);
            PGconn* raw = raws[static_cast<size_t>(&*m.plant - plants.data())].get();
            // Rotate the order of the three so none always runs with a warmer cache.
            for (int k = 0; k < 3; ++k) {
                const int which = (k + r) % 3;
                Time t;
                if (which == 0) {
                    t = timed([&] { m.query->open(); });
                    if (m.query->recordCount() != m.rows)
                        throw std::runtime_error("component row count changed");
                    m.query->close();
                } else {
                    const Reading reading = which == 1 ? Reading::Typed : Reading::Bytes;
                    int64_t n = 0;
                    t = timed(
                        [&] { n = runHand(raw, m.statement.c_str(), reading, nullptr, &sink); });
                    if (n != m.rows) throw std::runtime_error("hand-written row count changed");
                }
                m.ms[which].push_back(t.wall);
                m.cpu[which].push_back(t.cpu);
            }
        }
    }
    auto table = [&](const char* title, std::vector<double>(ServerMeasured::*times)[3]) {
        std::printf("\n%s (bytes read %lld)\n%-8s %-26s %7s %11s %11s %11s %9s %10s  %s\n", title,
                    static_cast<long long>(sink % 1000), "pallets", "case", "rows", "component",
                    "hand", "bytes only", "comp/hand", "comp/bytes", "rows");
        for (const ServerMeasured& m : all) {
            const double comp = median((m.*times)[0]), hand = median((m.*times)[1]),
                         bytes = median((m.*times)[2]);
            std::printf("%-8d %-26s %7lld %8.1f ms %8.1f ms %8.1f ms %9.2f %10.2f  %s\n",
                        m.plant->pallets, m.c->name, static_cast<long long>(m.rows), comp, hand,
                        bytes, comp / hand, comp / bytes, m.sameRows ? "same" : "DIFFER");
        }
    };
    table("server (PostgreSQL), medians of the client's processor time", &ServerMeasured::cpu);
    table("server (PostgreSQL), medians of wall time", &ServerMeasured::ms);
    if (database().connected()) database().close();
    return std::all_of(all.begin(), all.end(), [](const ServerMeasured& m) { return m.sameRows; })
               ? 0
               : 2;
}

int run(int argc, char** argv) {
    int runs = 5;
    std::vector<int> sizes;
    std::string only;
    bool plans = false, withServer = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(3, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--pallets") && i + 1 < argc)
            sizes.push_back(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--case") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--plans"))
            plans = true;
        else if (!std::strcmp(argv[i], "--no-server"))
            withServer = false;
        else
            throw std::runtime_error(std::string("unknown argument: ") + argv[i]);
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
                std::printf(
                    "%s\n  translated:%s\n  hand-written:%s\n", what.c_str(),
                    queryPlan(p.sqlite().handle(), sqlite3_sql(m.translated->get())).c_str(),
                    queryPlan(p.sqlite().handle(), sqlite3_sql(m.hand->get())).c_str());
            }
            Rows hand, translated;
            m.hand->run(&hand);
            m.translated->run(&translated);
            // A difference is reported and the case still timed: it is the component's answer
            // that is wrong then (the hand-written sums are exact).
            for (const auto& [name, rows] :
                 {std::pair<const char*, const Rows*>{"component", nullptr},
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
                    if (m.query->recordCount() != m.rows)
                        throw std::runtime_error("component row count changed");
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

    auto table = [&](const char* title, std::vector<double>(Measured::*times)[3]) {
        std::printf("\n%s\n%-8s %-26s %7s %11s %11s %11s %9s %9s  %s\n", title, "pallets", "case",
                    "rows", "component", "translated", "hand", "comp/hand", "tran/hand", "rows");
        for (const Measured& m : all) {
            const double comp = median((m.*times)[0]), tran = median((m.*times)[1]),
                         hand = median((m.*times)[2]);
            std::printf("%-8d %-26s %7lld %8.1f ms %8.1f ms %8.1f ms %9.2f %9.2f  %s\n",
                        m.plant->pallets, m.c->name, static_cast<long long>(m.rows), comp, tran,
                        hand, comp / hand, tran / hand, m.sameRows ? "same" : "DIFFER");
        }
    };
    table("medians of processor time", &Measured::cpu);
    table("medians of wall time", &Measured::ms);
    std::fflush(stdout);
    // Timed all the same, a case whose rows differ fails the run.
    const bool same =
        std::all_of(all.begin(), all.end(), [](const Measured& m) { return m.sameRows; });
    const int serverResult = withServer ? runServer(sizes, only, runs, plans) : 0;
    return same ? serverResult : 2;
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
