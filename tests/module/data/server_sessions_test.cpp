// Many sessions on one server plant: readers of the report query each see one committed state
// while a writer moves weight between lots; a row held by one session makes another's update
// wait, then fail with ORA-00054; a session the server ends shows ORA-03113 in the error
// dialog and fails cleanly afterwards.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QPlainTextEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "../support/plant_session.h"
#include "../support/server_plant.h"
#include "data/U_DRAXO.h"
#include "errors/U_Erro.h"
#include "platform/db/db_error.h"
#include "platform/db/postgresql/pg_connection.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/testing/scripted_services.h"
#include "reports/pallets/StoredQueries.h"

using platform::db::DbError;
using platform::db::FieldType;
using platform::db::ParamValue;

namespace {

// Opens a further session on the suite's shared server plant. Each caller gets its own connection
// and so its own transaction, which is what lets the tests set a reader against a writer, or a
// lock holder against a waiter. PlantSession is used beside it only where a Query component needs
// "Data_Base".
std::shared_ptr<platform::db::Connection> logOn(const std::string& server) {
    return platform::db::openConnection(
        {"ORACLE", server, moduletest::kUser, moduletest::kPassword});
}

// Returns the first cell of the result, or NAN when there is no row, so a caller can tell "nothing
// found" from zero.
double number(platform::db::Connection& c, const std::string& sql,
              const std::vector<ParamValue>& params = {}) {
    platform::db::RowCache rows;
    c.execute(sql, params, &rows);
    return rows.rowCount() ? rows.real(0, 0) : NAN;
}

class ServerSessions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!moduletest::serverAddress()) return;
        try {
            plant_ = new moduletest::ServerPlant("sessions");
        } catch (const std::exception& e) {
            // Kept so that SetUp fails every test with the reason, before any of them uses the
            // null plant_.
            error_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete plant_;
        plant_ = nullptr;
    }
    void SetUp() override {
        if (!moduletest::serverAddress()) GTEST_SKIP() << moduletest::kNeedsServer;
        ASSERT_EQ(error_, "") << "building the plant on the server failed";
    }
    static std::string server() { return plant_->address(); }

    static inline moduletest::ServerPlant* plant_ = nullptr;
    static inline std::string error_;
};

// The report query with every block off, as the component sends it, and its values.
struct ReportStatement {
    std::string sql;
    std::vector<ParamValue> params;
    // Stays -1 until the column has been looked up by name in a first result.
    int pesoColumn = -1;
};

// Lets the component prepare the text and values once, then copies them out, so that each thread
// can run the statement on its own connection without sharing a Query. Needs an open "Data_Base"
// session.
ReportStatement reportStatement() {
    platform::db::Query q{"Data_Base"};
    q.setSql(module::Q_RelatorioStoredText());
    AtivaBlocosSQL(q, module::Q_RelatorioBlocks(), false);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(1);
    q.paramByName("CODIGO_PRODUTO").setAsFloat(0);
    q.paramByName("CODIGO_CAMARA").setAsFloat(0);
    q.paramByName("STATUS").setAsString("");
    q.paramByName("TIPO_DATA").setAsString("F");
    ReportStatement s{q.sqlText().toStdString(), {}, -1};
    for (int i = 0; i < q.paramCount(); ++i)
        s.params.push_back(
            {q.param(i).name().toUpper().toStdString(), q.param(i).dataType(), q.param(i).value()});
    return s;
}

}  // namespace

// Every transaction takes an amount from one lot and adds the same amount to another, so each
// committed state has the same total. A reader that saw only the first of the two updates would be
// off by that amount.
TEST_F(ServerSessions, ReadersSeeOneCommittedStateWhileAWriterMovesWeight) {
    moduletest::PlantSession session(server());  // "Data_Base" for the component
    ReportStatement report = reportStatement();
    auto reader0 = logOn(server());
    platform::db::RowCache rows;
    const auto meta = reader0->execute(report.sql, report.params, &rows);
    for (size_t c = 0; c < meta.columns.size(); ++c)
        if (meta.columns[c].name == "PESO") report.pesoColumn = static_cast<int>(c);
    // Without the column the sum below would read a wrong cell; with fewer than two rows there
    // would be no second pallet to move weight to.
    ASSERT_GE(report.pesoColumn, 0);
    ASSERT_GT(rows.rowCount(), 1);
    auto total = [&](platform::db::Connection& c, int* count) {
        platform::db::RowCache r;
        c.execute(report.sql, report.params, &r);
        double sum = 0;
        for (int i = 0; i < r.rowCount(); ++i) sum += r.real(i, report.pesoColumn);
        *count = r.rowCount();
        // Compares in whole cents, so that the noise of adding many doubles does not matter.
        return std::llround(sum * 100);
    };
    int rowCount = 0;
    const int64_t expected = total(*reader0, &rowCount);

    // Two lots of two listed pallets: the writer moves whole cents from one to the other and
    // changes both pallets' status, in one transaction each time.
    auto writer = logOn(server());
    // Column 0 is the pallet id. Option F gives one row per pallet, so the first and last rows are
    // two different pallets.
    const double first = rows.real(0, 0), second = rows.real(rows.rowCount() - 1, 0);
    auto lotOf = [&](double pallet) {
        return number(*writer,
                      "select min(id_lote) from draxo_pcp.lote_entrada where id_pallet = :p",
                      {{"P", FieldType::Float, pallet}});
    };
    const double lotA = lotOf(first), lotB = lotOf(second);
    ASSERT_FALSE(std::isnan(lotA) || std::isnan(lotB));

    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::string writerError;
    std::thread writing([&] {
        try {
            // The flag is looked at only between transactions, so the writer stops after a commit
            // and never halfway through a move.
            for (int i = 0; !stop; ++i) {
                // Gives 0.25, -0.5, 0.75, -1 and so on, up to 1.75 either way. Quarters are exact
                // in binary, so repeated moves leave no drift, and being whole cents they survive
                // the rounding of each row.
                const double d = (i % 7 + 1) * (i % 2 ? -0.25 : 0.25);  // back and forth
                writer->execute(
                    "update draxo_pcp.lote_entrada set peso = peso - :d where id_lote = :a",
                    {{"D", FieldType::Float, d}, {"A", FieldType::Float, lotA}}, nullptr);
                writer->execute(
                    "update draxo_pcp.pallet set situacao = decode(situacao, 'C', 'I', 'C') "
                    "where id_pallet in (:x, :y)",
                    {{"X", FieldType::Float, first}, {"Y", FieldType::Float, second}}, nullptr);
                writer->execute(
                    "update draxo_pcp.lote_entrada set peso = peso + :d where id_lote = :b",
                    {{"D", FieldType::Float, d}, {"B", FieldType::Float, lotB}}, nullptr);
                writer->commit();
                ++writes;
            }
        } catch (const std::exception& e) {
            // An exception that left the thread function would end the whole program; the text is
            // kept here and read only after the join.
            writerError = e.what();
        }
    });
    constexpr int kReaders = 3, kReads = 8;
    std::vector<std::string> readerErrors(kReaders);
    // Sized before the threads start, and each reader touches only its own element, so no lock is
    // needed.
    std::vector<std::vector<int64_t>> seen(kReaders);
    std::vector<std::thread> readers;
    for (int k = 0; k < kReaders; ++k)
        readers.emplace_back([&, k] {
            try {
                auto reader = logOn(server());
                for (int i = 0; i < kReads; ++i) {
                    int n = 0;
                    seen[k].push_back(total(*reader, &n));
                    // A wrong number of rows is recorded as -1, so the comparison at the end fails
                    // even if the total happens to be right.
                    if (n != rowCount) seen[k].back() = -1;
                }
            } catch (const std::exception& e) {
                readerErrors[k] = e.what();
            }
        });
    // The readers finish first and the writer is stopped afterwards, so writing goes on during all
    // the reads.
    for (auto& t : readers) t.join();
    stop = true;
    writing.join();

    EXPECT_EQ(writerError, "");
    // If the writer had stood still, equal totals would prove nothing.
    EXPECT_GT(writes.load(), kReads) << "the writer should have committed between the reads";
    for (int k = 0; k < kReaders; ++k) {
        SCOPED_TRACE("reader " + std::to_string(k));
        EXPECT_EQ(readerErrors[k], "");
        for (int64_t got : seen[k])
            EXPECT_EQ(got, expected) << "a read mixed two states (or lost rows)";
    }
}

TEST_F(ServerSessions, AHeldRowMakesAnotherUpdateWaitThenFailWithOra00054) {
    auto holder = logOn(server());
    auto waiter = logOn(server());
    // A short limit keeps the test quick; the same 400 ms is the lower bound checked below.
    static_cast<platform::db::postgresql::PgConnection&>(*waiter).setLockWaitMs(400);
    // Sets the column to its own value: the row is locked, but the data stays as it was.
    const std::string update =
        "update draxo_pcp.pallet set situacao = situacao where id_pallet = :p";
    const double pallet = number(*holder, "select min(id_pallet) from draxo_pcp.pallet");
    // Left uncommitted on purpose, because the open transaction is what holds the row.
    holder->execute(update, {{"P", FieldType::Float, pallet}}, nullptr);

    const auto start = std::chrono::steady_clock::now();
    try {
        waiter->execute(update, {{"P", FieldType::Float, pallet}}, nullptr);
        FAIL() << "the update did not wait for the held row";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 54) << e.what();
        // A find result of 0 means that the message starts with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("ORA-00054: ", 0), 0u) << e.what();
        EXPECT_EQ(std::string(e.what()).find("update"), std::string::npos)
            << "no statement text in messages";
    }
    // Shows that the update really waited and was not refused at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));

    // The waiter's session goes on; once the row is free its update goes through.
    holder->rollback();
    // PostgreSQL rejects further statements in a transaction after an error, so this success shows
    // that the connection recovered from the failed one by itself. One affected row shows that the
    // lock is free again.
    EXPECT_EQ(waiter->execute(update, {{"P", FieldType::Float, pallet}}, nullptr).rowsAffected, 1);
    waiter->rollback();
}

TEST_F(ServerSessions, ASessionTheServerEndsShowsOra03113ThenFailsCleanly) {
    moduletest::PlantSession session(server());
    platform::ui::ScriptedServices ui;
    platform::ui::Application app;
    TF_Erro* erro = app.create<TF_Erro>();
    // Sends exceptions caught by the guard to the error dialog, as a running program would.
    app.setExceptionHook(
        [erro](QObject* sender, const std::exception& e) { erro->Translate(sender, e); });

    platform::db::Query q{"Data_Base"};
    q.setSql({"select count(*) n from draxo_pcp.pallet"});
    // Proves that the session and the statement work, so that the later failure can only come from
    // the ended session.
    q.open();
    ASSERT_GT(q.fieldByName("N").asInteger(), 0);
    q.close();

    // The process id identifies the server side of exactly this session; it has to be read while
    // the connection is still alive.
    const int pid = PQbackendPID(
        static_cast<platform::db::postgresql::PgConnection&>(*session.connection).handle());
    // A separate connection does the ending, so it survives to report the result.
    plantdb::pg::Connection admin =
        plantdb::pg::connect(plantdb::pg::parseAddress(*moduletest::serverAddress()));
    plantdb::pg::Result killed(
        PQexec(admin.get(), ("select pg_terminate_backend(" + std::to_string(pid) + ")").c_str()));
    ASSERT_EQ(PQresultStatus(killed.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(killed.get());

    // A handler of a window's event opens the query: the error dialog shows the code.
    QString memo;
    // Has to be registered before the failure, since the dialog runs modally inside the event. The
    // callback reads the text while the dialog is open, then presses Return to close it.
    ui.onNextModal([&](QWidget& window) {
        auto& dialog = dynamic_cast<TF_Erro&>(window);
        memo = dialog.memoText();
        QTest::keyClick(dialog.Memo1, Qt::Key_Return);
    });
    QObject source;
    QObject::connect(&source, &QObject::objectNameChanged,
                     platform::ui::guard(&source, [&] { q.open(); }));
    // Any signal would do as the event. The connected handler runs within this call, so the dialog
    // has already been closed when it returns.
    source.setObjectName("clicked");
    ASSERT_EQ(ui.modalRuns().size(), 1u);
    EXPECT_TRUE(erro->sMensagemTecnica.startsWith("ORA-03113: "))
        << erro->sMensagemTecnica.toStdString();
    EXPECT_TRUE(memo.contains("ORA-03113")) << memo.toStdString();

    // The next statement fails cleanly, and a new logon works.
    try {
        q.close();
        q.open();
        FAIL() << "a statement on the ended session succeeded";
    } catch (const DbError& e) {
        // The first failure reported the loss of the connection; from then on the code is 3114,
        // not connected, and not 3113 again.
        EXPECT_EQ(e.code(), 3114) << e.what();
    }
    // Only the one session was ended, so the server still accepts a new logon.
    auto again = logOn(server());
    EXPECT_GT(number(*again, "select count(*) from draxo_pcp.pallet"), 0);
}
