// Statements a plant user types, each with the server's printed answer, run on a generated
// plant both through the plantdb tool (the exact text) and through the query component (the
// value the module reads: the nearest double of a number, the text of a text). The same table
// runs on the plant file and on the plant built on the PostgreSQL server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "plantdb/logon_settings.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/sqlite/server_extension.h"
#include "server_fixture.h"

namespace plantdb::test {
namespace {

// The parameter of the suite and the key of its plants map: a test body runs once on the SQLite
// file and once on the PostgreSQL database.
enum class Backend { File, Server };
// GoogleTest finds this overload by its argument's namespace and uses it in failure messages,
// which would otherwise show the parameter as a bare number or bytes.
void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::File ? "File" : "Server");
}

// One statement and the answer both readers must give. Rows are separated by a newline and a NULL
// is an empty cell, so "\t\t" is one row of three NULLs and "\n1\n0" is three rows, the first of
// them NULL. The text is compared character by character: .3 and 0.3 are different answers here.
struct Case {
    const char* name;
    const char* sql;
    const char* printed;  // rows after the heading, tab between columns; or "ORA-nnnnn"
};

// One generated plant per backend for every case (same options and seed); the tool and the
// component log on as the plant's default user.
struct Plant {
    std::string target;  // the file's path or the server database's address
    // Stays empty for the file. Teardown takes a non-empty name as the sign that there is a
    // database to drop.
    std::string serverDatabase;
    // The name under which the Database is created, and by which checkComponent's Query finds it.
    QString databaseName;
    std::shared_ptr<platform::db::Connection> connection;
    platform::db::Handle handle = 0;
    std::unique_ptr<platform::db::Database> database;
    // Empty when the plant was built. Otherwise it holds the tool's output, which SetUp reports in
    // each test of that backend.
    std::string setupError;
};

// Runs each table of cases against one plant per backend. SetUp builds a plant the first time a
// test of its backend runs, and the tests after it reuse it, so the cost of generating is paid
// once. The plants, the settings file and the server extension are static and belong to the suite,
// not to a test. A test body calls run() with its table, which sends each statement through the
// tool and then through the query component.
class OracleCases : public ::testing::TestWithParam<Backend> {
  protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        configPath = dir->filePath("palletreport.ini");
        // A user of this process's own: plant builders on one server reset the passwords of
        // the users they create, and other suites build plants with other passwords at once.
        QFile config(configPath);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            ("[database]\ndefault_user=CASES_" + std::to_string(::getpid()) + "\n").c_str());
        // Closing flushes the text to disk before the tool, which is another process, is told to
        // read the file.
        config.close();
        // The component in this process gets its server behaviour from this object, so it has to
        // be set before build() opens a connection. The tool runs in a process of its own and is
        // not affected by it.
        platform::db::sqlite::setServerExtension(&server);
    }
    // Takes down what build() set up, in the opposite order: the Database that adopted the handle,
    // the handle, the connection, and last the server's database. PostgreSQL refuses to drop a
    // database while a session is connected to it, so the connection has to go first.
    static void TearDownTestSuite() {
        for (auto& [backend, plant] : plants) {
            plant.database.reset();
            // The handle is still 0 when build() returned early, and then there is nothing to
            // withdraw.
            if (plant.handle) platform::db::withdrawHandle(plant.handle);
            plant.connection.reset();
            // serverAddress() can be dereferenced here: the name is set by a server build, and
            // SetUp skips the test before building when there is no address.
            if (!plant.serverDatabase.empty()) dropDatabase(*serverAddress(), plant.serverDatabase);
        }
        plants.clear();
        platform::db::sqlite::setServerExtension(nullptr);
        // Deletes the directory with the settings and the plant file, so it comes after the
        // connections are closed.
        delete dir;
    }
    // Skips the server's tests when no server is configured; the file's tests need none and run
    // anyway.
    void SetUp() override {
        if (GetParam() == Backend::Server && !serverAddress())
            GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
        // plants[GetParam()] inserts the entry before build() fills it. A build that fails
        // therefore still counts as present, and later tests report the stored error at once and
        // do not build again.
        if (!plants.count(GetParam())) build(GetParam(), plants[GetParam()]);
        ASSERT_EQ(plant().setupError, "") << "building the plant failed";
    }

    // Creates the plant with the tool, adds the rows N1 to N6 with it, and then opens the
    // component's connection to the same target. Each step needs the one before it. A failure of
    // the tool stores its output in setupError and leaves the rest of the Plant empty, which
    // teardown allows for.
    static void build(Backend backend, Plant& p) {
        if (backend == Backend::File) {
            p.target = dir->filePath("plant.db").toStdString();
        } else {
            // Stored before the tool runs, so that a database left by a failed creation is dropped
            // as well.
            p.serverDatabase = uniqueDatabaseName("oracle_cases");
            p.target = databaseAddress(*serverAddress(), p.serverDatabase);
        }
        p.databaseName = backend == Backend::File ? "Cases_File" : "Cases_Server";
        // These numbers fix the data and with it the expected answers below, such as 30 pallets
        // and 370 lots. Another seed, size or number of lots means working out the plant's answers
        // again.
        Result created = tool({"create", QString::fromStdString(p.target), "--pallets", "30",
                               "--lots-per-pallet", "12", "--seed", "7"});
        if (created.exitCode != 0) {
            p.setupError = created.output;
            return;
        }
        // Numbers of more than 15 digits kept in a NUMBER column declared without precision.
        Result stored = tool(
            {"sql", QString::fromStdString(p.target),
             "begin insert into draxo.draxo_session (name, n_value) select 'N1', 1/3 from dual; "
             "insert into draxo.draxo_session (name, n_value) values ('N2', 0.3334); "
             "insert into draxo.draxo_session (name, n_value) values ('N3', 0.3); "
             "insert into draxo.draxo_session (name, n_value) values ('N4', -1/3); "
             "insert into draxo.draxo_session (name, n_value) values ('N5', 2/3); "
             "insert into draxo.draxo_session (name, n_value) values ('N6', "
             ".33333333333333333334); "
             "commit; end;"});
        if (stored.exitCode != 0) {
            p.setupError = stored.output;
            return;
        }
        // The same path goes to the tool in PALLETREPORT_CONFIG, so the tool and the component
        // take the user and password from one file.
        const LogonSettings logon = loadOrCreateLogonSettings(configPath);
        // Both backends are opened as "ORACLE"; the target alone, a path or a database address,
        // tells them apart.
        p.connection = platform::db::openConnection(
            {"ORACLE", p.target, logon.defaultUser, logon.defaultPassword});
        // The Database does not open a connection of its own but adopts this one by its handle.
        // The handle and the connection are kept in the Plant because teardown has to release
        // both.
        p.handle = platform::db::publishConnection(p.connection);
        p.database = std::make_unique<platform::db::Database>(p.databaseName);
        p.database->adoptHandle(p.handle);
    }

    // The map is static, so a const method can still hand out a Plant to change. at() throws when
    // the entry is missing, which SetUp rules out for a running test.
    Plant& plant() const { return plants.at(GetParam()); }

    // What one run of the tool left: its exit code, 0 for success, and standard output and
    // standard error together.
    struct Result {
        int exitCode;
        std::string output;
    };
    // Runs the plantdb tool as a child process and waits for it, for at most two minutes.
    static Result tool(const QStringList& args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the child at the suite's settings file; the rest of the environment is passed on
        // as it is.
        environment.insert("PALLETREPORT_CONFIG", configPath);
        process.setProcessEnvironment(environment);
        // Error messages go to standard error as a rule, and printed() searches for the ORA code
        // in one text, so the two channels are merged.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(PLANTDB_CLI, args);
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function with a result
        // does not allow.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAll().toStdString()};
    }
    Result sql(const std::string& statement) {
        return tool(
            {"sql", QString::fromStdString(plant().target), QString::fromStdString(statement)});
    }

    // The rows plantdb sql prints, without the heading; "ORA-nnnnn" when it fails.
    std::string printed(const std::string& statement) {
        // Turns a run into the form of Case::printed. An output of a heading line, ".3" and a
        // newline becomes ".3"; a failed run whose output holds "ORA-01476: ..." becomes
        // "ORA-01476".
        Result r = sql(statement);
        if (r.exitCode != 0) {
            size_t at = r.output.find("ORA-");
            // Nine characters are the prefix "ORA-" and five digits. A failure without such a code
            // returns the whole output, so the mismatch shows what went wrong.
            return at == std::string::npos ? r.output : r.output.substr(at, 9);
        }
        size_t heading = r.output.find('\n');
        // When there is no newline, heading is npos and npos + 1 wraps to 0, so the whole output
        // is returned.
        std::string rows = r.output.substr(heading + 1);
        // Just one newline is taken off, the one that ends the last row. Removing more would lose
        // rows at the end whose single cell is NULL, since they print as empty lines.
        if (!rows.empty() && rows.back() == '\n') rows.pop_back();
        return rows;
    }

    // The same rows read through the query component, each cell compared with the printed one.
    void checkComponent(const Case& c) {
        // Opens the statement through the component, under the name the plant's Database was
        // given, and walks its rows beside the expected ones. It reads the expected text and not
        // the tool's output, so a fault in one route does not hide a fault in the other.
        platform::db::Query q{plant().databaseName};
        q.setSql({QString::fromUtf8(c.sql)});
        // rfind with position 0 can match only at the start, so this asks whether the expected
        // answer begins with "ORA-".
        if (std::string(c.printed).rfind("ORA-", 0) == 0) {
            try {
                q.open();
                ADD_FAILURE() << "no error from the query component";
            } catch (const platform::db::DbError& e) {
                // The component's message carries text after the code; its first nine characters
                // are compared, as in printed().
                EXPECT_EQ(std::string(e.what()).substr(0, 9), c.printed);
            }
            return;
        }
        q.open();
        // Splitting an empty text gives one empty item, so "" stands for one row with one NULL
        // cell. A case cannot describe a result without rows, and the tables count rows or select
        // an aggregate where nothing matches.
        QStringList rows = QString::fromUtf8(c.printed).split('\n');
        for (const QString& row : rows) {
            ASSERT_FALSE(q.eof()) << "fewer rows than printed";
            QStringList cells = row.split('\t');
            // The cells are addressed by field index below, so a different number of columns has
            // to end the check here. A value that holds a tab itself would be split too and must
            // not appear in a case.
            ASSERT_EQ(cells.size(), q.fieldCount());
            for (int k = 0; k < q.fieldCount(); ++k) {
                platform::db::Field& f = q.field(k);
                // A Float field gives a double, so the printed decimal is read with strtod and
                // both must be the same double: the 40 digits of 1/3 and the component's value
                // round to one nearest double, and no tolerance is needed. Empty Float cells and
                // other field types, such as dates, are covered by the printed comparison alone.
                if (f.dataType() == platform::db::FieldType::Float && !cells[k].isEmpty()) {
                    EXPECT_EQ(f.asFloat(), std::strtod(cells[k].toUtf8().constData(), nullptr))
                        << cells[k].toStdString();
                } else if (f.dataType() == platform::db::FieldType::String) {
                    EXPECT_EQ(f.asString().toStdString(), cells[k].toStdString());
                }
            }
            q.next();
        }
        // The loop ends with the expected rows, so a result that is too long shows up only here.
        EXPECT_TRUE(q.eof()) << "more rows than printed";
    }

    // Each statement runs twice, once in the tool's process and once in this one. The statements
    // in the tables that would change data are therefore ones the server has to refuse; tests that
    // do write call sql() directly.
    void run(const Case* cases, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const Case& c = cases[k];
            // Adds the case's name and statement to the failure messages of both checks, as the
            // line number is the same for the whole table.
            SCOPED_TRACE(std::string(c.name) + ": " + c.sql);
            EXPECT_EQ(printed(c.sql), c.printed);
            checkComponent(c);
        }
    }

    // Shared by the tests of both backends from SetUpTestSuite to TearDownTestSuite; a test should
    // treat it as given.
    static inline QTemporaryDir* dir = nullptr;
    static inline QString configPath;
    static inline PlantServer server;
    static inline std::map<Backend, Plant> plants;
};

// Checks that numbers behave as NUMBER's decimals and not as binary doubles. NUMBER keeps its
// digits in pairs, twenty of them for a long quotient. 1/3 fills the first pair with 33 and gets
// 40 digits; in 10/3 the first pair is 03, which costs one digit and leaves 39. A double holds
// about 17 digits, so a value that passes through one on its way fails these cases.
TEST_P(OracleCases, DecimalArithmetic) {
    // The rows N1 to N6 come from build(). In order they are N4 (-1/3), N3 (0.3), N1 (1/3), N6
    // (.33333333333333333334), N2 (0.3334) and N5 (2/3). N1 and N6 differ only from the 20th
    // decimal on, so an order by nearest double could not tell them apart. BETWEEN 0.3 and 0.3334
    // takes N3, N1, N6 and N2, which is 4; with the upper bound 1/3 it takes N3 and N1, which is
    // 2.
    const Case cases[] = {
        {"a sum of decimals is the decimal", "select 0.1 + 0.2 from dual", ".3"},
        {"a difference prints without binary noise", "select 0.3 - 0.1 from dual", ".2"},
        {"40 digits when the leading digit sits at an odd power of ten", "select 1/3 from dual",
         ".3333333333333333333333333333333333333333"},
        {"39 digits when it sits at an even one", "select 10/3 from dual",
         "3.33333333333333333333333333333333333333"},
        {"the last digit is rounded half away from zero", "select 2/3 from dual",
         ".6666666666666666666666666666666666666667"},
        {"rounding at every step: 1/3*3 is not 1", "select 1/3*3 from dual",
         ".9999999999999999999999999999999999999999"},
        {"a product of two 10-digit integers is exact", "select 1234567891 * 9876543211 from dual",
         "12193263122374638001"},
        {"beyond 64-bit integers", "select 12345678901234567890 + 0.5 from dual",
         "12345678901234567890.5"},
        {"a sum stored as a 15-digit number beyond 64 bits reads back as that number",
         "select (-75652424500000400001 + 1) - 1 from dual", "-75652424500000400001"},
        {"FLOOR and CEIL of products of decimals",
         "select floor(0.7 * 100), ceil(0.07 * 100), 4.35 * 100 from dual", "70\t7\t435"},
        {"ROUND and TRUNC on the decimal",
         "select round(2.675, 2), round(-2.5), trunc(-2.57, 1), round(1234.5, -2) from dual",
         "2.68\t-3\t-2.5\t1200"},
        {"MOD keeps the dividend's sign; MOD(m, 0) is m",
         "select mod(-11, 4), mod(11.5, 4), mod(5, 0) from dual", "-3\t3.5\t5"},
        {"unary minus", "select -(0.1) * 3 from dual", "-.3"},
        {"equality of computed decimals",
         "select case when 0.1 + 0.2 = 0.3 then 'equal' else 'differs' end from dual", "equal"},
        {"ordering of a long decimal against a short one",
         "select count(*) from dual where 1/3 < .33333333333333333334 and 1/3 > "
         ".3333333333333333333",
         "1"},
        {"SUM of decimals",
         "select sum(x) from (select 0.1 x from dual union all select 0.2 from dual union all "
         "select 0.3 from dual)",
         ".6"},
        {"AVG divides as the server does",
         "select avg(x) from (select 1 x from dual union all select 2 from dual union all select 2 "
         "from dual)",
         "1.66666666666666666666666666666666666667"},
        {"MAX compares long decimals",
         "select max(x) from (select 1/3 x from dual union all select 0.3334 from dual union all "
         "select 2/9 from dual)",
         ".3334"},
        {"ORDER BY a long decimal",
         "select x from (select 2/3 x from dual union all select 0.6 from dual union all select "
         "1/3 from dual) order by x",
         ".3333333333333333333333333333333333333333\n.6\n."
         "6666666666666666666666666666666666666667"},
        {"ORDER BY long negatives: the larger magnitude first",
         "select x from (select -1/3 x from dual union all select -0.3 from dual union all select "
         "-10/3 from dual) "
         "order by x",
         "-3.33333333333333333333333333333333333333\n-.3333333333333333333333333333333333333333\n-."
         "3"},
        {"a column without precision orders its long values among the short ones",
         "select name from draxo.draxo_session where name like 'N_' order by n_value, name",
         "N4\nN3\nN1\nN6\nN2\nN5"},
        {"... and compares them as decimals",
         "select count(*) from draxo.draxo_session where name like 'N_' and 0.3334 < n_value", "1"},
        {"... also within BETWEEN, with short and with long bounds",
         "select (select count(*) from draxo.draxo_session where name like 'N_' and n_value "
         "between 0.3 and 0.3334), "
         "(select count(*) from draxo.draxo_session where name like 'N_' and n_value between 0.3 "
         "and 1/3) from dual",
         "4\t2"},
        {"... and in MIN and MAX",
         "select min(n_value), max(n_value) from draxo.draxo_session where name like 'N_'",
         "-.3333333333333333333333333333333333333333\t.6666666666666666666666666666666666666667"},
        {"ORDER BY position over a UNION of long values",
         "select n_value from draxo.draxo_session where name in ('N1', 'N2') union select 1/3 - "
         "0.1 from dual "
         "order by 1 desc",
         ".3334\n.3333333333333333333333333333333333333333\n."
         "2333333333333333333333333333333333333333"},
        {"DISTINCT sees one value for one decimal",
         "select count(distinct x) from (select 1/3 x from dual union all select 2/6 from dual)",
         "1"},
        {"|| and TO_CHAR print the exact decimal",
         "select 'v' || (0.1 + 0.2), to_char(1/3) from dual",
         "v.3\t.3333333333333333333333333333333333333333"},
        {"division by zero", "select 1/0 from dual", "ORA-01476"},
        {"numeric overflow", "select power(10, 125) * 10 from dual", "ORA-01426"},
    };
    run(cases, std::size(cases));
}

// Nearly all cases use one moment, 15/12/2026 13:05:09, a Tuesday. Its seconds of the day are 13 *
// 3600 + 5 * 60 + 9 = 47109. It is day 349 of the year, which falls in WW 50 since those weeks
// count from 1 January, while ISO weeks start on Monday and give 51. For the same reason TRUNC
// gives Monday the 14th for IW and Sunday the 13th for DAY.
TEST_P(OracleCases, DateModelsAndUnits) {
// Adjacent string literals are joined by the compiler, so AT inside a statement puts the whole
// TO_DATE call there. The macro is undefined after the table to keep so short a name out of the
// tests below.
#define AT "to_date('15/12/2026 13:05:09','DD/MM/YYYY HH24:MI:SS')"
    // ROUND goes up from the middle of its unit: December is past June, so the year becomes 2027;
    // the 15th is before the 16th, so the month stays; 13:05 is past noon, so the day becomes the
    // 16th. A number too wide for its model fills the field with #, one more than the model for
    // the sign: '99' gives three, and 9G9D9 with its five places gives six. The difference of
    // eight hours is 8/24 of a day, hence the digits of 1/3.
    const Case cases[] = {
        {"quarter, weeks, Julian day, seconds of the day, Roman month, century",
         "select to_char(" AT ", 'Q WW IW J SSSSS RM CC') from dual",
         "4 50 51 2461390 47109 XII  21"},
        {"the ISO year of days in another year's week",
         "select to_char(date '2021-01-03', 'IYYY-IW IYY IY I'), to_char(date '2024-12-30', "
         "'IYYY\"w\"IW'), to_char(date '2026-12-31', 'fmIYYY-IW') from dual",
         "2020-53 020 20 0\t2025w01\t2026-53"},
        {"the ISO year is no input model", "select to_date('2021', 'IYYY') from dual", "ORA-01820"},
        {"ordinal suffix and padded month",
         "select to_char(to_date('03/01/2026','DD/MM/YYYY'), 'DDTH \"of\" Month YYYY') from dual",
         "03RD of January   2026"},
        {"spelled ordinal",
         "select to_char(to_date('21/03/2026','DD/MM/YYYY'), 'fmDdspth') from dual",
         "Twenty-First"},
        {"the year spelled", "select to_char(" AT ", 'YEAR') from dual", "TWENTY TWENTY-SIX"},
        {"TRUNC to the hour and ROUND to the minute",
         "select to_char(trunc(" AT ", 'HH24'), 'HH24:MI:SS'), to_char(round(" AT
         ", 'MI'), 'HH24:MI:SS') from dual",
         "13:00:00\t13:05:00"},
        {"TRUNC to the ISO week, the week, the quarter",
         "select to_char(trunc(" AT ", 'IW'), 'DD/MM'), to_char(trunc(" AT ", 'DAY'), 'DD/MM'), "
         "to_char(trunc(" AT ", 'Q'), 'DD/MM') from dual",
         "14/12\t13/12\t01/10"},
        {"ROUND to the year, the month, the day",
         "select to_char(round(" AT ", 'YYYY'), 'DD/MM/YYYY'), to_char(round(" AT
         ", 'MM'), 'DD/MM/YYYY'), "
         "to_char(round(" AT "), 'DD/MM/YYYY') from dual",
         "01/01/2027\t01/12/2026\t16/12/2026"},
        {"an unknown unit", "select trunc(" AT ", 'XX') from dual", "ORA-01898"},
        {"days between two dates, the time of day a fraction of NUMBER's digits",
         "select " AT " - to_date('15/12/2026 05:05:09', 'DD/MM/YYYY HH24:MI:SS') from dual",
         ".3333333333333333333333333333333333333333"},
        {"TO_DATE of a Julian day and the seconds of the day",
         "select to_char(to_date('2461390 47109', 'J SSSSS'), 'DD/MM/YYYY HH24:MI:SS') from dual",
         "15/12/2026 13:05:09"},
        {"a Julian day with the year and day it falls on",
         "select to_char(to_date('2026 2461390 15', 'YYYY J DD'), 'DD/MM/YYYY') from dual",
         "15/12/2026"},
        {"the first and the last Julian day",
         "select to_char(to_date('5373484', 'J'), 'DD/MM/YYYY'), to_char(to_date('1', 'J'), 'J') "
         "from dual",
         "31/12/9999\t0000001"},
        {"Julian day 0", "select to_date('0', 'J') from dual", "ORA-01854"},
        {"a Julian day against another month", "select to_date('11 2461390', 'MM J') from dual",
         "ORA-01833"},
        {"a Julian day against another day", "select to_date('2461390 14', 'J DD') from dual",
         "ORA-01834"},
        {"seconds of the day past the last second", "select to_date('86400', 'SSSSS') from dual",
         "ORA-01853"},
        {"seconds of the day against another hour",
         "select to_date('12 47109', 'HH24 SSSSS') from dual", "ORA-01836"},
        {"seconds of the day with the matching minute",
         "select to_char(to_date('05 47109', 'MI SSSSS'), 'HH24:MI:SS') from dual", "13:05:09"},
        {"the quarter is for printing only", "select to_date('4 2026', 'Q YYYY') from dual",
         "ORA-01820"},
        {"trailing S, MI and PR number models",
         "select to_char(-12.5, '99D9S'), to_char(12.5, '99D9S'), to_char(-12.5, '99D9PR'), "
         "to_char(-12.5, '99D9MI') "
         "from dual",
         "12.5-\t12.5+\t<12.5>\t12.5-"},
        {"a number wider than its format fills the field, the sign's place too",
         "select to_char(123, '99'), to_char(-1234.5, 'FM9G9D9') from dual", "###\t######"},
        {"a number model the conversions do not know", "select to_char(5, 'RN') from dual",
         "ORA-01481"},
    };
#undef AT
    run(cases, std::size(cases));
}

TEST_P(OracleCases, NlsArgumentsAreHonoured) {
    // Names are padded to the longest one of their language. Spanish has miércoles with nine
    // letters, so Domingo gets two blanks before the x. With fm there is no padding, as in "15 de
    // Março". The model PR marks a negative number by angle brackets, so TO_NUMBER reads '<12.50>'
    // as -12.5.
    const Case cases[] = {
        {"decimal and group characters of TO_CHAR",
         "select to_char(1234.5, 'FM9G999D99', 'NLS_NUMERIC_CHARACTERS='',.''') from dual",
         "1.234,5"},
        {"TO_NUMBER reads by its format and characters",
         "select to_number('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''') from dual",
         "1234.5"},
        {"TO_NUMBER with a format", "select to_number('<12.50>', '99.99PR') from dual", "-12.5"},
        {"TO_NUMBER refuses text the format does not hold",
         "select to_number('12.5', '9') from dual", "ORA-01722"},
        {"Brazilian Portuguese month names",
         "select to_char(to_date('15/03/2026','DD/MM/YYYY'), 'DD \"de\" fmMonth', "
         "'NLS_DATE_LANGUAGE=''BRAZILIAN PORTUGUESE''') from dual",
         "15 de Março"},
        {"Spanish day names, padded",
         "select to_char(to_date('15/03/2026','DD/MM/YYYY'), 'Day\"x\"', "
         "'NLS_DATE_LANGUAGE=SPANISH') from dual",
         "Domingo  x"},
        {"TO_DATE reads the language's month",
         "select to_char(to_date('15-marzo-2026', 'DD-MONTH-YYYY', 'NLS_DATE_LANGUAGE=SPANISH'), "
         "'DD/MM/YYYY') from dual",
         "15/03/2026"},
        {"an unknown NLS parameter", "select to_char(1, '9', 'NLS_FOO=1') from dual", "ORA-12702"},
    };
    run(cases, std::size(cases));
}

// The dictionary has to describe the plant in Oracle's terms on both backends: PESO is a
// NUMBER(12,3) that refuses NULL. The join of USER_TABLES and ALL_TABLES counts 1 only if each
// view lists PALLET exactly once. The DELETE has to fail, both as a rule of the dictionary and
// because the table of cases runs it twice on a plant that other tests use.
TEST_P(OracleCases, DictionaryViews) {
    const Case cases[] = {
        {"a column as the dictionary describes it",
         "select data_type, data_precision, data_scale, nullable from user_tab_columns "
         "where table_name = 'LOTE_ENTRADA' and column_name = 'PESO'",
         "NUMBER\t12\t3\tN"},
        {"USER_TABLES and ALL_TABLES list the plant's tables",
         "select count(*) from user_tables u, all_tables a where u.table_name = 'PALLET' and "
         "a.table_name = u.table_name",
         "1"},
        {"the dictionary is read-only", "delete from user_tables", "ORA-01031"},
    };
    run(cases, std::size(cases));
}

// Arguments far outside what a function can use neither overflow nor read past a text.
TEST_P(OracleCases, ArgumentsOutOfRange) {
    // The bounds are chosen to lie past an integer type or past NUMBER: 1e10 does not fit in 32
    // bits and 1e100 not in 64, so converting them without a check would overflow. Padding and
    // concatenation differ at the limit of 4000: LPAD stops there, while || of two texts of 3000
    // is refused because it would need 6000. The model with 60 nines prints 40 digits, as 1/3 has
    // no more.
    const Case cases[] = {
        {"LPAD stops at 4000 characters", "select length(lpad('x', 1e10)) from dual", "4000"},
        {"INSTR from a negative fractional position", "select instr('abc', 'c', -0.5) from dual",
         "0"},
        {"SUBSTR from far past the end", "select substr('abc', 1e100) from dual", ""},
        {"ROUND and TRUNC to huge places", "select round(5, 1e100), trunc(5.5, -1e100) from dual",
         "5\t0"},
        {"a number format with many fraction digits",
         "select to_char(1/3, 'FM0.' || rpad('9', 60, '9')) from dual",
         "0.3333333333333333333333333333333333333333"},
        {"a concatenation over 4000 bytes", "select rpad('x', 3000) || rpad('y', 3000) from dual",
         "ORA-01489"},
        {"ADD_MONTHS past 9999",
         "select add_months(to_date('01/12/9999','DD/MM/YYYY'), 1) from dual", "ORA-01841"},
        {"a date moved past 9999", "select to_date('31/12/9999','DD/MM/YYYY') + 1 from dual",
         "ORA-01841"},
        {"a literal beyond NUMBER", "select 1e126 from dual", "ORA-01426"},
    };
    run(cases, std::size(cases));
}

// A value written to a NUMBER(p,s) column is rounded to s places; more than p digits is refused.
TEST_P(OracleCases, StoresFollowTheColumnsPrecisionAndScale) {
    // PESO has three decimals, so 1.23456 is stored as 1.235. The value is read back by a second
    // run of the tool, which means it has to outlive the process that wrote it.
    Result updated =
        sql("update lote_entrada set peso = 1.23456 where id_lote = (select "
            "min(id_lote) from lote_entrada)");
    ASSERT_EQ(updated.exitCode, 0) << updated.output;
    EXPECT_EQ(printed("select peso from lote_entrada where id_lote = (select min(id_lote) from "
                      "lote_entrada)"),
              "1.235");
    // NUMBER(12,3) leaves 12 - 3 = 9 digits before the decimal point, and 1e10 needs 11.
    EXPECT_EQ(printed("update lote_entrada set peso = 1e10 where id_lote = (select min(id_lote) "
                      "from lote_entrada)"),
              "ORA-01438");
    // The same value, but no lot has the id -1. The precision is a matter of the rows written, so
    // a statement that writes none succeeds.
    Result none = sql("update lote_entrada set peso = 1e10 where id_lote = -1");
    EXPECT_EQ(none.exitCode, 0) << "refused with no row written: " << none.output;
    // The rounding has to work for INSERT ... SELECT too, where the values come from a query:
    // 2.0004 becomes 2 and 1/3 becomes .333. The new id is the highest plus one, so the query
    // below finds the row by max(id_lote).
    Result inserted = sql(
        "insert into lote_entrada (id_lote, id_pallet, quantidade, peso, tara_total, "
        "data_producao, "
        "data_validade, expedido, cancelado) select max(id_lote) + 1, min(id_pallet), 1, 2.0004, "
        "1/3, sysdate, sysdate, 0, 0 from lote_entrada");
    ASSERT_EQ(inserted.exitCode, 0) << inserted.output;
    EXPECT_EQ(printed("select peso, tara_total from lote_entrada where id_lote = (select "
                      "max(id_lote) from lote_entrada)"),
              "2\t.333");
}

// The plant's own data: NUMBER(12,3) weights and tares, summed per pallet.
TEST_P(OracleCases, PlantWeights) {
    // Comparing a sum with itself rounded to three places finds binary noise: added as doubles,
    // two weights can end a tiny amount off their decimal sum and would be counted. With decimals
    // both counts are 0.
    const Case cases[] = {
        {"weight plus tare equals itself rounded to 3 places for every lot",
         "select count(*) from lote_entrada where peso + tara_total <> round(peso + tara_total, 3)",
         "0"},
        {"no sum of weights has more than 3 decimals",
         "select count(*) from (select sum(peso) s from lote_entrada group by id_pallet) where s "
         "<> round(s, 3)",
         "0"},
    };
    run(cases, std::size(cases));

    // Each pallet's sum equals the sum of its lots in whole grams.
    platform::db::Query lots{plant().databaseName};
    // The expected sums are computed here and not by the server: the component reads the single
    // weights, and the additions are done in integers.
    lots.setSql({"select id_pallet, peso from lote_entrada"});
    lots.open();
    std::map<std::int64_t, std::int64_t> grams;
    // A weight such as 27.42 is not exact as a double, so times 1000 it may fall just beside
    // 27420. llround brings it back to the whole number before it is added, and integer sums then
    // have no error to collect.
    for (; !lots.eof(); lots.next())
        grams[std::llround(lots.field(0).asFloat())] +=
            std::llround(lots.field(1).asFloat() * 1000);
    std::string want;
    // A std::map runs through its keys in ascending order, which is the order by 1 of the
    // statement below.
    for (const auto& [pallet, g] : grams) {
        // Adding 1000 and dropping the first digit keeps leading zeros: for 52070 the remainder 70
        // becomes 1070, then "070", and without its last zero "07", so the sum prints as 52.07. A
        // remainder of 0 leaves an empty text, and the decimal point is left out as well.
        std::string frac = std::to_string(1000 + g % 1000).substr(1);
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        want += (want.empty() ? "" : "\n") + std::to_string(pallet) + "\t" +
                std::to_string(g / 1000) + (frac.empty() ? "" : "." + frac);
    }
    EXPECT_EQ(
        printed("select id_pallet, sum(peso) from lote_entrada group by id_pallet order by 1"),
        want);
}

// These are statements for which a database with looser rules gives some answer instead of
// Oracle's error or result. SQLite, for one, takes the first row of a scalar sub-query that has
// many; with 30 pallets the server must answer ORA-01427. The case beside it has one row per
// sub-query and shows that the check does not refuse what is allowed.
TEST_P(OracleCases, SilentAnswersAreRefused) {
    // The first search value of DECODE sets the type of the comparison. With '01' the 1 becomes
    // the text '1', which differs; with 1 the text '01' becomes the number 1, which matches. Two
    // codes keep bad days apart: 30 February exceeds its month (ORA-01839), while no month has a
    // day 32 (ORA-01847). Likewise a known function that is not carried out gives ORA-03001, and
    // an unknown name ORA-00904.
    const Case cases[] = {
        {"a scalar sub-query of two rows", "select (select id_pallet from pallet) from dual",
         "ORA-01427"},
        {"a scalar sub-query of one row",
         "select (select min(id_pallet) from pallet) - (select min(id_pallet) from pallet) from "
         "dual",
         "0"},
        {"DECODE compares as text when the first search value is text",
         "select decode(1, '01', 'match', 'no') from dual", "no"},
        {"DECODE compares as numbers when the first search value is a number",
         "select decode('01', 1, 'match', 'no') from dual", "match"},
        {"text literals compare blank-padded",
         "select case when 'a ' = 'a' then 'y' else 'n' end from dual", "y"},
        {"30 February", "select to_date('30/02/2024', 'DD/MM/YYYY') from dual", "ORA-01839"},
        {"day 32", "select to_date('32/01/2024', 'DD/MM/YYYY') from dual", "ORA-01847"},
        {"a server function the layer does not carry out", "select soundex('abc') from dual",
         "ORA-03001"},
        {"an unsupported pseudo-column", "select systimestamp from dual", "ORA-03001"},
        {"an unknown name stays an invalid identifier", "select no_such_function(1) from dual",
         "ORA-00904"},
    };
    run(cases, std::size(cases));
}

// Results must have NUMBER's digits, more than the C library's double functions can give: 2 to the
// 64th is 18446744073709551616, one more than the largest unsigned 64-bit integer. The range is
// uneven at its ends: EXP(-1000) is too small to hold and becomes 0, while EXP(300), about
// 1.9e130, is past NUMBER's limit of 1e126 and is an error.
TEST_P(OracleCases, AddedFunctions) {
    // MONTHS_BETWEEN counts the days left over in months of 31: from 1 to 15 March is 14/31, or
    // .4516. Two month ends are a whole month apart even when their days differ, as 31 March and
    // 29 February do. In TRANSLATE, a and b have partners in 'xy' while c and the hyphen have none
    // and are dropped. The letter é is the bytes C3 A9 in UTF-8, and 195 * 256 + 169 is 50089.
    const Case cases[] = {
        {"POWER of integers is exact", "select power(2, 64), power(1.5, 2), power(2, -2) from dual",
         "18446744073709551616\t2.25\t.25"},
        {"SQRT to the server's digits", "select sqrt(2), sqrt(16) from dual",
         "1.41421356237309504880168872420969807857\t4"},
        {"LN, EXP and LOG of exact cases", "select ln(1), exp(0), log(10, 1000) from dual",
         "0\t1\t3"},
        {"EXP, LN, LOG and a fractional POWER to the server's digits",
         "select exp(1), ln(2), log(10, 2), power(1.5, 2.5) from dual",
         "2.71828182845904523536028747135266249776\t.6931471805599453094172321214581765680755\t"
         ".3010299956639811952137388947244930267682\t2.75567596063107536047194458404412781596"},
        {"EXP of a negative and of a long argument",
         "select exp(-1), exp(1/3) - exp(.3333333333333333333333333333333333333333) from dual",
         ".3678794411714423215955237701614608674458\t0"},
        {"EXP far below the range is zero", "select exp(-1000), power(10, -0.5) * 0 from dual",
         "0\t0"},
        {"EXP beyond the range", "select exp(300) from dual", "ORA-01426"},
        {"a fractional POWER beyond the range", "select power(10, 126.5) from dual", "ORA-01426"},
        {"a fractional POWER of a negative", "select power(-8, 1/3) from dual", "ORA-01428"},
        {"LN of zero", "select ln(0) from dual", "ORA-01428"},
        {"TRANSLATE maps and drops", "select translate('abc-123', 'abc-', 'xy') from dual",
         "xy123"},
        {"INITCAP", "select initcap('the plant ANA') from dual", "The Plant Ana"},
        {"ASCII and CHR; ASCII of an accented letter is its UTF-8 bytes",
         "select ascii('A'), chr(66), ascii('é') from dual", "65\tB\t50089"},
        {"MONTHS_BETWEEN of two month ends is whole",
         "select months_between(to_date('31/03/2024','DD/MM/YYYY'), "
         "to_date('29/02/2024','DD/MM/YYYY')) from dual",
         "1"},
        {"MONTHS_BETWEEN counts the rest in 31-day months",
         "select months_between(to_date('15/03/2024','DD/MM/YYYY'), "
         "to_date('01/03/2024','DD/MM/YYYY')) from dual",
         ".4516129032258064516129032258064516129032"},
        {"NEXT_DAY",
         "select to_char(next_day(to_date('15/12/2026','DD/MM/YYYY'), 'MONDAY'), 'DD/MM/YYYY') "
         "from dual",
         "21/12/2026"},
        {"NULL in, NULL out",
         "select power(null, 2), translate(null, 'a', 'b'), ascii(null) from dual", "\t\t"},
        {"EXTRACT of a date",
         "select extract(year from to_date('15/12/2026','DD/MM/YYYY')), extract(month from "
         "to_date('15/12/2026','DD/MM/YYYY')) "
         "from dual",
         "2026\t12"},
        {"EXTRACT of a time field from a DATE", "select extract(hour from sysdate) from dual",
         "ORA-30076"},
    };
    run(cases, std::size(cases));
}

// ROWNUM is given to a row as it passes WHERE, and it goes up only when a row is kept. With rownum
// > 1 the first candidate is number 1 and fails, so the next is number 1 again, and nothing is
// ever selected; rownum = 2 fails the same way. This is why it cannot be treated as a ROW_NUMBER
// computed before the filter.
TEST_P(OracleCases, RowNumbers) {
    // The number comes before ORDER BY and GROUP BY of its own block, so a page needs three
    // levels: the innermost sorts, the middle one numbers and stops at 6, and the outer one can
    // then use rnum > 3 as a plain column. Product codes start at 1001, so rows 4 to 6 are 1004,
    // 1005 and 1006.
    const Case cases[] = {
        {"numbered as they pass WHERE, in the order an inline view gives",
         "select rownum r, codigo_produto from (select codigo_produto from produto where "
         "codigo_produto > 1001 order by codigo_produto) where rownum <= 3",
         "1\t1002\n2\t1003\n3\t1004"},
        {"a bound below the first number, or equal to a later one, selects nothing",
         "select (select count(*) from produto where rownum > 1), (select count(*) from produto "
         "where rownum = 2), (select count(*) from produto where rownum >= 1 and rownum = 1) "
         "from dual",
         "0\t0\t1"},
        {"a fractional bound, a bound on the left",
         "select count(*) from pallet where rownum < 2.5 and 3 > rownum", "2"},
        {"numbered before the block groups", "select count(*) from pallet where rownum <= 5", "5"},
        {"numbered before the block orders: the first three of the view, then sorted",
         "select max(c), min(c) from (select codigo_produto c from (select codigo_produto from "
         "produto order by codigo_produto) where rownum <= 3 order by c desc)",
         "1003\t1001"},
        {"the three-level page",
         "select codigo_produto from (select a.*, rownum rnum from (select codigo_produto from "
         "produto order by codigo_produto) a where rownum <= 6) where rnum > 3",
         "1004\n1005\n1006"},
        {"a sub-query reads the numbered block's columns",
         "select p.codigo_produto, (select count(*) from produto q where q.codigo_produto < "
         "p.codigo_produto) n from (select codigo_produto from produto order by codigo_produto) "
         "p where rownum <= 2",
         "1001\t0\n1002\t1"},
        {"not a grouped expression", "select rownum, count(*) from produto group by descricao",
         "ORA-00979"},
        {"a condition the layer does not number is refused by name",
         "select 1 from produto where rownum <= 2 or 1 = 1", "ORA-03001"},
    };
    run(cases, std::size(cases));
}

// Both the number of rows and the number of matched rows are selected, because an outer join that
// has turned into an inner one changes the first and not always the second. Of the 30 pallets two
// have no address, so the chained inner joins leave 28.
TEST_P(OracleCases, AnsiJoins) {
    // There are 67 addresses and 8 chambers, with 13 addresses each in chambers 1 and 2. The LEFT
    // JOIN keeps the 67 and matches 13; the RIGHT JOIN has those 13 and one row for each of the 7
    // other chambers, which is 20. In the FULL JOIN code 1 is on the left alone, 2 and 3 are on
    // both sides, and five codes from 4 up are on the right alone: 8 rows, 3 of them with a value
    // from a.
    const Case cases[] = {
        {"inner joins chained: the rows of the same joins written with commas",
         "select count(*) from pallet p join endereco_almoxarifado e on e.id_endereco_almoxarifado "
         "= p.id_endereco_almoxarifado inner join camara c on c.id_camara = e.id_camara",
         "28"},
        {"a LEFT JOIN keeps its ON conditions apart from WHERE",
         "select count(*), count(c.id_camara) from endereco_almoxarifado e left join camara c on "
         "c.id_camara = e.id_camara and c.codigo_camara = 2",
         "67\t13"},
        {"a RIGHT JOIN keeps every row of its right side",
         "select count(*), count(e.id_camara) from endereco_almoxarifado e right join camara c on "
         "e.id_camara = c.id_camara and c.codigo_camara = 1",
         "20\t13"},
        {"USING: the shared column named once, without a qualifier",
         "select id_camara, count(*) from endereco_almoxarifado join camara using (id_camara) "
         "where id_camara <= 12 group by id_camara order by id_camara",
         "11\t13\n12\t13"},
        {"FULL JOIN USING: the shared column is either side's",
         "select count(*), count(id_camara), count(a.codigo_camara) from (select * from camara "
         "where codigo_camara <= 3) a full join (select * from camara where codigo_camara >= 2) b "
         "using (id_camara)",
         "8\t8\t3"},
        {"NATURAL JOIN on every column both sides have",
         "select id_camara, ativo from camara natural join (select id_camara, ativo from camara "
         "where codigo_camara in (1, 2)) order by 1",
         "11\t1\n12\t1"},
        {"a star over USING: the shared column first, once",
         "select * from (select 1 k, 'a' x from dual) join (select 1 k, 'b' y from dual) using (k)",
         "1\ta\tb"},
        {"CROSS JOIN, then a comma", "select count(*) from camara cross join almoxarifado, dual",
         "64"},
        {"a qualified USING column",
         "select e.id_camara from endereco_almoxarifado e join camara c using (id_camara)",
         "ORA-25154"},
        {"(+) beside an ANSI join",
         "select count(*) from camara c join almoxarifado a on 1 = 1 where c.id_camara(+) = "
         "a.codigo_almoxarifado",
         "ORA-25156"},
        {"a join without its condition", "select count(*) from camara c join almoxarifado a",
         "ORA-00905"},
        {"an unqualified column both sides have",
         "select id_camara from endereco_almoxarifado e join camara c on c.id_camara = "
         "e.id_camara",
         "ORA-00918"},
        {"an ON condition naming an item after its join",
         "select count(*) from camara c join almoxarifado a on a.codigo_almoxarifado = "
         "p.codigo_produto join produto p on 1 = 1",
         "ORA-00904"},
        {"a table written twice without an alias", "select camara.id_camara from camara, camara",
         "ORA-00918"},
    };
    run(cases, std::size(cases));
}

// Grouped joins whose group functions read the lots alone: the server sums the lots per pallet
// before the join where that gives the same rows and pays (eager_aggregate.h), the file joins
// first; the answers are the same. Each case sums its groups so that every pallet counts.
TEST_P(OracleCases, GroupFunctionsOfOneTable) {
    // The figures check each other. 30 pallets exist and 29 have lots; two have no address, so 27
    // of the 29 groups have one. Of the 370 lots 21 are shipped, which leaves 349 for the
    // condition expedido = 0. With the lots outer-joined, the 21 shipped lots lie on 7 pallets and
    // the other 23 give one empty row each, so COUNT(*) is 44 and COUNT(id_lote) 21. Summing
    // before the join must not lose those empty rows.
    const Case cases[] = {
        {"an outer-joined address, empty for two pallets; COUNT(*) against COUNT of a column "
         "with NULLs; ROUND of sums added above the sums",
         "select count(*), sum(n), sum(c), sum(w), count(e), max(pb) from (select pa.id_pallet, "
         "e.descricao e, count(*) n, count(l.quantidade) c, sum(l.peso) w, round(sum(l.peso), 1) "
         "+ round(sum(l.tara_total), 1) pb from pallet pa, lote_entrada l, endereco_almoxarifado "
         "e where l.id_pallet = pa.id_pallet and pa.id_endereco_almoxarifado = "
         "e.id_endereco_almoxarifado(+) group by pa.id_pallet, e.descricao)",
         "29\t370\t364\t8242.808\t27\t359.8"},
        {"a condition on the lots alone, below the sums",
         "select count(*), sum(n), sum(w), min(v) from (select pa.id_pallet, count(*) n, "
         "sum(l.peso) w, min(l.data_validade) v from pallet pa, lote_entrada l where l.id_pallet "
         "= pa.id_pallet and l.expedido = 0 group by pa.id_pallet)",
         "28\t349\t7773.505\t03/01/2025 19:26:00"},
        {"a condition on the pallet too: joined first",
         "select count(*), sum(n), sum(w), min(v), max(v) from (select pa.id_pallet, count(*) n, "
         "sum(l.peso) w, min(l.data_validade) v from pallet pa, lote_entrada l where l.id_pallet "
         "= pa.id_pallet and l.expedido = 0 and pa.situacao = 'C' group by pa.id_pallet)",
         "22\t303\t6717.184\t03/01/2025 19:26:00\t06/03/2026 10:43:00"},
        {"the lots outer-joined: a pallet without shipped lots counts one row and no lot",
         "select count(*), sum(n), sum(c) from (select pa.id_pallet, count(*) n, count(l.id_lote) "
         "c from pallet pa, lote_entrada l where l.id_pallet(+) = pa.id_pallet and l.expedido(+) "
         "= 1 group by pa.id_pallet)",
         "30\t44\t21"},
        {"the lots marked (+) but a WHERE condition on them makes the join an inner one",
         "select count(*), sum(n), sum(c) from (select pa.id_pallet, count(*) n, count(l.id_lote) "
         "c from pallet pa, lote_entrada l where l.id_pallet(+) = pa.id_pallet and l.expedido = 1 "
         "group by pa.id_pallet)",
         "7\t21\t21"},
        {"grouped on a pallet column the pallet's key does not come from: joined first",
         "select pa.situacao, count(*), sum(l.peso) from pallet pa, lote_entrada l where "
         "l.id_pallet = pa.id_pallet group by pa.situacao order by 1",
         "A\t5\t108.625\nC\t322\t7155.147\nI\t43\t979.036"},
        {"a lot column among the keys: summed per pallet and production date",
         "select count(*), sum(n) from (select pa.id_pallet, l.data_producao, count(*) n from "
         "pallet pa, lote_entrada l where l.id_pallet = pa.id_pallet group by pa.id_pallet, "
         "l.data_producao)",
         "53\t370"},
        {"HAVING over the lots' sums",
         "select count(*), sum(w) from (select pa.id_pallet, sum(l.peso) w from pallet pa, "
         "lote_entrada l where l.id_pallet = pa.id_pallet group by pa.id_pallet having "
         "count(l.quantidade) < 12)",
         "5\t781.858"},
        {"COUNT(DISTINCT)",
         "select count(*), sum(d) from (select pa.id_pallet, count(distinct l.data_producao) d "
         "from pallet pa, lote_entrada l where l.id_pallet = pa.id_pallet group by pa.id_pallet)",
         "29\t53"},
    };
    run(cases, std::size(cases));
}

// A NULL in the list makes NOT IN unknown for each row, never true, so it selects nothing, while
// IN still finds 1001. The error cases fix the rules for names: a recursive sub-query has to list
// its columns (ORA-32039), and a list has to have as many names as the select list has columns
// (ORA-32038).
TEST_P(OracleCases, NamedSubqueries) {
    // The recursive r starts at 1 and adds rows while n < 5, so it holds 1 to 5: five rows with
    // the sum 15. A WITH clause must also work below the top level, inside an inline view and
    // inside an IN list, where each has a scope of its own.
    const Case cases[] = {
        {"NOT IN a sub-query of a bare NULL selects nothing; IN one with a NULL finds the rest",
         "select (select count(*) from produto where codigo_produto not in (select null from "
         "dual)), (select count(*) from produto where codigo_produto in (select null from dual "
         "union all select 1001 from dual)) from dual",
         "0\t1"},
        {"a named sub-query read by the query",
         "with c as (select id_camara, codigo_camara from camara where codigo_camara <= 2) select "
         "* from c order by 1",
         "11\t1\n12\t2"},
        {"one read by the next and read twice",
         "with a as (select 1 x from dual), b as (select x + 1 y from a) select a.x, b.y, (select "
         "count(*) from a) n from a, b",
         "1\t2\t1"},
        {"column names written, recursive, with UNION ALL",
         "with r (n) as (select 1 from dual union all select n + 1 from r where n < 5) select "
         "sum(n), count(*) from r",
         "15\t5"},
        {"inside an inline view and an IN list",
         "select z from (with q as (select 2 z from dual) select z from q) where z in (with p as "
         "(select 2 w from dual) select w from p)",
         "2"},
        {"a recursive one without its column names",
         "with r as (select 1 n from dual union all select n + 1 from r where n < 5) select * "
         "from r",
         "ORA-32039"},
        {"column names that do not match the select list",
         "with q (a, b) as (select 1 from dual) select * from q", "ORA-32038"},
    };
    run(cases, std::size(cases));
}

TEST_P(OracleCases, Literals) {
    // 2024 is a leap year, so from 28 February to 1 March is two days, and 29 February exists in
    // 2024 but not in 2023. An alternative quote ends at its closing character followed directly
    // by a quote: in q'{a}b}' the first } is followed by b and belongs to the text, and in
    // q'#x'y#' the inner quote has no # before it.
    const Case cases[] = {
        {"a DATE literal is the day",
         "select to_char(date '2024-02-29', 'DD/MM/YYYY HH24:MI'), date '2024-03-01' - date "
         "'2024-02-28' from dual",
         "29/02/2024 00:00\t2"},
        {"a DATE literal of another shape", "select date '2024/02/29' from dual", "ORA-01861"},
        {"a DATE literal of a day the month lacks", "select date '2023-02-29' from dual",
         "ORA-01839"},
        {"alternative quoting with a bracket pair and with one character, national texts",
         "select q'[it's]' a, q'{a}b}' b, q'#x'y#' c, n'ação' d, nq'<z>' e from dual",
         "it's\ta}b\tx'y\tação\tz"},
        {"an alternative quote never closed", "select q'[abc' from dual", "ORA-01756"},
    };
    run(cases, std::size(cases));
}

// Window functions have three sources of difference between servers: where NULL keys sort, which
// rows the default frame holds, and how many digits a quotient has. The second half of the table
// gives the places and forms that are refused, each with its own code, since a general syntax
// error would tell the user less.
TEST_P(OracleCases, AnalyticFunctions) {
    // In the first case six pallets have keys 1002 to 1005 and two NULLs. Ascending, the NULLs
    // come last and get row numbers 5 and 6; descending, they share rank 1 and the next pallet has
    // rank 3. The default frame ends at the current row, so LAST_VALUE gives the row itself unless
    // the frame is written out. NTILE(2) splits five rows into three and two. Of 30 pallets 23 are
    // complete, a ratio of .7667.
    const Case cases[] = {
        {"ranks over a key with NULLs: last ascending, first descending; peers share a frame",
         "select id_pallet, id_endereco_almoxarifado e, row_number() over (order by "
         "id_endereco_almoxarifado) rn, rank() over (order by id_endereco_almoxarifado desc) r, "
         "count(id_endereco_almoxarifado) over (order by id_endereco_almoxarifado) c from pallet "
         "where id_endereco_almoxarifado is null or id_endereco_almoxarifado < 1010 order by "
         "id_pallet",
         "10005\t1002\t1\t6\t1\n10008\t\t5\t1\t4\n10012\t1003\t2\t5\t2\n"
         "10025\t1004\t3\t4\t3\n10026\t\t6\t1\t4\n10028\t1005\t4\t3\t4"},
        {"exact running sums, means of the partition, a frame of rows around each",
         "select id_lote, sum(peso) over (partition by id_pallet order by id_lote) s, avg(peso) "
         "over (partition by id_pallet) a, max(peso) over (partition by id_pallet order by "
         "id_lote rows between 1 preceding and 1 following) m from lote_entrada where id_pallet "
         "= 10002 and id_lote <= 1000018 order by id_lote",
         "1000015\t27.42\t22.431\t27.42\n1000016\t52.07\t22.431\t27.42\n"
         "1000017\t72.169\t22.431\t24.65\n1000018\t89.724\t22.431\t20.099"},
        {"a RANGE frame measured on the key",
         "select avg(id_pallet) over (order by id_pallet rows between 1 preceding and 1 "
         "following) a, sum(id_pallet) over (order by id_pallet range between 1 preceding and "
         "current row) s from pallet where id_pallet <= 10004",
         "10001.5\t10001\n10002\t20003\n10003\t20005\n10003.5\t20007"},
        {"quotients as exact as NUMBER's",
         "select codigo_produto, percent_rank() over (order by codigo_produto) pr, cume_dist() "
         "over (order by codigo_produto) cd, ratio_to_report(codigo_produto) over () rr from "
         "produto where codigo_produto <= 1003",
         "1001\t0\t.3333333333333333333333333333333333333333\t"
         ".3330006653359946773120425815036593479707\n"
         "1002\t.5\t.6666666666666666666666666666666666666667\t"
         ".3333333333333333333333333333333333333333\n"
         "1003\t1\t1\t.3336660013306719893546240851630073186959"},
        {"neighbours, ends of the default and of a whole frame, buckets",
         "select id_pallet, lag(id_pallet) over (order by id_pallet) l, lead(id_pallet, 2, 0) "
         "over (order by id_pallet) ld, first_value(id_pallet) over (order by id_pallet) f, "
         "last_value(id_pallet) over (order by id_pallet) lv, last_value(id_pallet) over (order "
         "by id_pallet rows between unbounded preceding and unbounded following) lw, ntile(2) "
         "over (order by id_pallet) nt from pallet where id_pallet <= 10005",
         "10001\t\t10003\t10001\t10001\t10005\t1\n10002\t10001\t10004\t10001\t10002\t10005\t1\n"
         "10003\t10002\t10005\t10001\t10003\t10005\t1\n10004\t10003\t0\t10001\t10004\t10005\t2\n"
         "10005\t10004\t0\t10001\t10005\t10005\t2"},
        {"a default of the value's type: a date, a text",
         "select lag(data_producao, 1, date '2000-01-01') over (order by id_lote) d, "
         "lag(to_char(id_lote), 1, 'none') over (order by id_lote) t from lote_entrada where "
         "id_lote between 1000013 and 1000014",
         "01/01/2000 00:00:00\tnone\n02/02/2025 11:47:00\t1000013"},
        {"over the groups of a grouped query, and as the ORDER BY",
         "select situacao, count(*) n, rank() over (order by count(*) desc) r, ratio_to_report("
         "count(*)) over () rr, sum(count(*)) over () t from pallet group by situacao order by r",
         "C\t23\t1\t.7666666666666666666666666666666666666667\t30\n"
         "I\t4\t2\t.1333333333333333333333333333333333333333\t30\nA\t3\t3\t.1\t30"},
        {"the last of each group through an inline view",
         "select * from (select id_pallet, situacao, row_number() over (partition by situacao "
         "order by id_pallet desc) rn from pallet) where rn = 1 order by situacao",
         "10016\tA\t1\n10029\tC\t1\n10030\tI\t1"},
        {"ordered by an analytic call not selected",
         "select id_pallet from pallet where id_pallet <= 10003 order by row_number() over "
         "(order by id_pallet desc)",
         "10003\n10002\n10001"},
        {"not in WHERE", "select 1 from pallet where rank() over (order by id_pallet) = 1",
         "ORA-30483"},
        {"not in GROUP BY", "select 1 from pallet group by row_number() over (order by id_pallet)",
         "ORA-30483"},
        {"not inside a group function", "select sum(rank() over (order by id_pallet)) from pallet",
         "ORA-30483"},
        {"not in an UPDATE", "update pallet set situacao = rank() over (order by id_pallet)",
         "ORA-30483"},
        {"an analytic function without OVER", "select row_number() from dual", "ORA-30484"},
        {"a ranking without ORDER BY", "select rank() over () from dual", "ORA-30485"},
        {"RATIO_TO_REPORT over an ordered window",
         "select ratio_to_report(id_pallet) over (order by id_pallet) from pallet", "ORA-30487"},
        {"a ranking with a frame",
         "select rank() over (order by id_pallet rows unbounded preceding) from pallet",
         "ORA-00907"},
        {"a frame starting after everything",
         "select sum(id_pallet) over (order by id_pallet rows between unbounded following and "
         "current row) from pallet",
         "ORA-30486"},
        {"a RANGE offset over two keys",
         "select sum(id_pallet) over (order by id_pallet, situacao range 1 preceding) from pallet",
         "ORA-30486"},
        {"OVER after a function that is no analytic one",
         "select upper(situacao) over () from pallet", "ORA-00923"},
        {"a window key not grouped",
         "select situacao, rank() over (order by id_pallet) from pallet group by situacao",
         "ORA-00979"},
        {"no bucket", "select ntile(0) over (order by id_pallet) from pallet", "ORA-01428"},
        {"what the layer does not carry out is refused by name",
         "select count(distinct situacao) over () from pallet", "ORA-03001"},
        {"a statistical aggregate over a window, refused by name",
         "select median(peso) over (partition by id_pallet) from lote_entrada", "ORA-03001"},
    };
    run(cases, std::size(cases));
}

// A tree of seven products: 1001 the root, each n the parent of 2n - 1000 and 2n - 999.
#define PRODUCT_TREE                                                                           \
    "(select codigo_produto id, case when codigo_produto > 1001 then trunc((codigo_produto - " \
    "1000) / 2) + 1000 end parent from produto where codigo_produto <= 1007)"
// The same with a loop: the root's parent is one of its grandchildren.
#define PRODUCT_LOOP                                                                           \
    "(select codigo_produto id, case when codigo_produto > 1001 then trunc((codigo_produto - " \
    "1000) / 2) + 1000 else 1007 end parent from produto where codigo_produto <= 1007)"

// PRODUCT_TREE gives 1001 the children 1002 and 1003; 1002 has 1004 and 1005, and 1003 has 1006
// and 1007. For 1005 the parent is trunc(5 / 2) + 1000 = 1002. PRODUCT_LOOP differs in one value:
// the parent of 1001 is 1007, so a walk from 1001 through 1003 and 1007 comes back to its start.
TEST_P(OracleCases, HierarchicalQueries) {
    // WHERE and CONNECT BY remove different rows: WHERE drops 1003 but keeps its child 1006, while
    // id <> 1002 in CONNECT BY takes 1004 and 1005 away too. Without PRIOR each row is a child of
    // each other level's row, so one root and a depth of 2 give 1 + 30 = 31. With NOCYCLE the mark
    // is on 1007, whose child would be the root again, and as it has that child it is no leaf. The
    // separator '0' fails because it occurs in 1001.
    const Case cases[] = {
        {"depth first, siblings in their order; paths, roots and leaves",
         "select level, id, sys_connect_by_path(id, '/') p, connect_by_root id r, "
         "connect_by_isleaf leaf from " PRODUCT_TREE
         " start with parent is null connect by prior id = parent order siblings by id desc",
         "1\t1001\t/1001\t1001\t0\n2\t1003\t/1001/1003\t1001\t0\n"
         "3\t1007\t/1001/1003/1007\t1001\t1\n3\t1006\t/1001/1003/1006\t1001\t1\n"
         "2\t1002\t/1001/1002\t1001\t0\n3\t1005\t/1001/1002/1005\t1001\t1\n"
         "3\t1004\t/1001/1002/1004\t1001\t1"},
        {"WHERE filters the rows after the hierarchy is built",
         "select id from " PRODUCT_TREE
         " where mod(id, 2) = 0 start with parent is null connect by prior id = parent order "
         "siblings by id",
         "1002\n1004\n1006"},
        {"a condition in CONNECT BY prunes a branch",
         "select id, level from " PRODUCT_TREE
         " start with parent is null connect by prior id = parent and id <> 1002 order siblings "
         "by id",
         "1001\t1\n1003\t2\n1006\t3\n1007\t3"},
        {"grouped over the hierarchy; an ORDER BY of the block replaces the tree's order",
         "select max(level), count(*) from " PRODUCT_TREE
         " start with parent is null connect by prior id = parent",
         "3\t7"},
        {"ordered by the block's ORDER BY",
         "select level, id from " PRODUCT_TREE
         " where level > 1 start with parent is null connect by prior id = parent order by id "
         "desc",
         "3\t1007\n3\t1006\n3\t1005\n3\t1004\n2\t1003\n2\t1002"},
        {"a row generator from DUAL: a calendar",
         "select level, date '2025-01-30' + level - 1 d from dual connect by level <= 3",
         "1\t30/01/2025 00:00:00\n2\t31/01/2025 00:00:00\n3\t01/02/2025 00:00:00"},
        {"every row a root without START WITH; LEVEL bounds the depth",
         "select count(*) from pallet start with id_pallet = 10001 connect by level <= 2", "31"},
        {"NOCYCLE ends the branch at the loop and marks the row before it",
         "select id, connect_by_iscycle c, connect_by_isleaf l from " PRODUCT_LOOP
         " start with id = 1001 connect by nocycle prior id = parent order siblings by id",
         "1001\t0\t0\n1002\t0\t0\n1004\t0\t1\n1005\t0\t1\n1003\t0\t0\n1006\t0\t1\n"
         "1007\t1\t0"},
        {"a loop without NOCYCLE",
         "select id from " PRODUCT_LOOP " start with id = 1001 connect by prior id = parent",
         "ORA-01436"},
        {"the separator inside a value of the path",
         "select sys_connect_by_path(id, '0') from " PRODUCT_TREE
         " start with parent is null connect by prior id = parent",
         "ORA-30004"},
        {"LEVEL without CONNECT BY", "select level from pallet", "ORA-01788"},
        {"START WITH without CONNECT BY", "select 1 from dual start with 1 = 1", "ORA-01788"},
        {"CONNECT_BY_ISCYCLE without NOCYCLE",
         "select connect_by_iscycle from dual connect by level < 2", "ORA-30930"},
        {"ORDER SIBLINGS BY without CONNECT BY",
         "select id_pallet from pallet order siblings by id_pallet", "ORA-30929"},
        {"SYS_CONNECT_BY_PATH without CONNECT BY",
         "select sys_connect_by_path(situacao, '/') from pallet", "ORA-30002"},
        {"CONNECT_BY_ROOT in the condition",
         "select 1 from dual connect by connect_by_root dummy = 'X'", "ORA-30007"},
        {"what the layer does not carry out is refused by name",
         "select 1 from pallet p, produto q connect by level < 2", "ORA-03001"},
    };
    run(cases, std::size(cases));
}

// A subtotal shows NULL in the columns it sums over, which looks the same as a NULL in the data.
// GROUPING tells them apart with 1 for a subtotal, and GROUPING_ID reads these flags as a binary
// number, first column highest: 0 for a detail row, 01 = 1 for the subtotal of one ativo, 11 = 3
// for the grand total.
TEST_P(OracleCases, Grouping) {
    // Of the 8 chambers 2 are inactive and 6 active. CUBE of ativo and the remainder by 2 gives 4
    // detail rows, 2 subtotals each way and the total, which is 9 rows. Without input rows the
    // grand total still appears, with the count 0. On the total row the correlated sub-query
    // compares with NULL and so counts 0. The months are ordered as text, which puts 01/2025
    // before 11/2024; their counts add up to 370.
    const Case cases[] = {
        {"ROLLUP: the detail rows, a subtotal per first column, the grand total; GROUPING and "
         "GROUPING_ID tell the subtotals' NULLs from the data's",
         "select c.ativo, c.codigo_camara, count(*) n, grouping(c.ativo) ga, "
         "grouping_id(c.ativo, c.codigo_camara) gid from camara c group by rollup(c.ativo, "
         "c.codigo_camara) order by 1, 2",
         "0\t8\t1\t0\t0\n0\t9\t1\t0\t0\n0\t\t2\t0\t1\n1\t1\t1\t0\t0\n1\t2\t1\t0\t0\n1\t3\t1\t0\t0\n"
         "1\t4\t1\t0\t0\n1\t5\t1\t0\t0\n1\t6\t1\t0\t0\n1\t\t6\t0\t1\n\t\t8\t1\t3"},
        {"CUBE of a column and an expression: every combination, the expression's subtotals too",
         "select ativo, mod(codigo_camara, 2) m, count(*) from camara group by cube(ativo, "
         "mod(codigo_camara, 2)) order by 1, 2",
         "0\t0\t1\n0\t1\t1\n0\t\t2\n1\t0\t3\n1\t1\t3\n1\t\t6\n\t0\t4\n\t1\t4\n\t\t8"},
        {"GROUPING SETS of a composite column, a column and the empty set",
         "select ativo, formato_endereco, count(*) from camara group by grouping sets ((ativo, "
         "formato_endereco), ativo, ()) order by 1, 2",
         "0\tCOLUNA-NIVEL-RUA\t1\n0\tRUA-COLUNA-NIVEL\t1\n0\t\t2\n1\tNIVEL-RUA-COLUNA\t1\n"
         "1\tRUA-COLUNA-NIVEL\t3\n1\tRUA-NIVEL\t1\n1\tRUA-NIVEL-COLUNA\t1\n1\t\t6\n\t\t8"},
        {"a plain key before a ROLLUP is in every set: subtotals within each status, no total",
         "select p.situacao, c.codigo_camara, count(*) from pallet p, endereco_almoxarifado e, "
         "camara c where e.id_endereco_almoxarifado = p.id_endereco_almoxarifado and c.id_camara "
         "= e.id_camara and c.codigo_camara <= 3 group by p.situacao, rollup(c.codigo_camara) "
         "order by 1, 2",
         "A\t2\t2\nA\t\t2\nC\t1\t4\nC\t2\t3\nC\t3\t2\nC\t\t9\nI\t2\t1\nI\t3\t1\nI\t\t2"},
        {"a ROLLUP of a composite column rolls its columns up together",
         "select formato_endereco, ativo from camara group by rollup((formato_endereco, ativo)) "
         "order by 1, 2",
         "COLUNA-NIVEL-RUA\t0\nNIVEL-RUA-COLUNA\t1\nRUA-COLUNA-NIVEL\t0\nRUA-COLUNA-NIVEL\t1\n"
         "RUA-NIVEL\t1\nRUA-NIVEL-COLUNA\t1\n\t"},
        {"ordered by what the select list lacks; the total of a list of grouped columns only",
         "select ativo from camara group by rollup(ativo) order by grouping(ativo) desc, ativo "
         "desc",
         "\n1\n0"},
        {"a grouped expression inside another: the month's text NULL on the total",
         "select to_char(trunc(data_producao, 'MM'), 'MM/YYYY') m, count(*), "
         "grouping(trunc(data_producao, 'MM')) g from lote_entrada group by "
         "rollup(trunc(data_producao, 'MM')) order by m",
         "01/2025\t67\t0\n02/2025\t134\t0\n03/2025\t45\t0\n11/2024\t78\t0\n12/2024\t46\t0\n"
         "\t370\t1"},
        {"HAVING on GROUPING leaves the total out; COUNT(DISTINCT) per set",
         "select situacao, count(distinct sequencial_produto), count(*) from pallet group by "
         "rollup(situacao) having grouping(situacao) = 0 order by 1",
         "A\t3\t3\nC\t17\t23\nI\t4\t4"},
        {"no rows: the grand total alone",
         "select ativo, count(*) from camara where ativo = 5 "
         "group by rollup(ativo)",
         "\t0"},
        {"DISTINCT over the sets, and the sets read as a sub-query",
         "select (select count(*) from (select distinct ativo from camara group by rollup(ativo, "
         "codigo_camara))), (select max(n) from (select ativo, count(*) n from camara group by "
         "cube(ativo)) where ativo is null) from dual",
         "3\t8"},
        {"a correlated sub-query reads the total's NULL",
         "select c.ativo, count(*), (select count(*) from camara c2 where c2.ativo = c.ativo) n "
         "from camara c group by rollup(c.ativo) order by 1",
         "0\t2\t2\n1\t6\t6\n\t8\t0"},
        {"GROUP BY a number groups by that constant, not by a column's position",
         "select count(*), grouping(1) from camara group by rollup(1) order by 2", "8\t0\n8\t1"},
        {"a column no set groups",
         "select ativo, descricao, count(*) from camara group by "
         "rollup(ativo)",
         "ORA-00979"},
        {"GROUPING of a column no set groups",
         "select grouping(descricao) from camara group by rollup(ativo)", "ORA-00979"},
        {"GROUPING without GROUP BY", "select grouping(ativo) from camara", "ORA-00937"},
        {"GROUPING in WHERE",
         "select ativo from camara where grouping(ativo) = 0 group by rollup(ativo)", "ORA-00934"},
    };
    run(cases, std::size(cases));
}

// Conversions here follow the rules for stored columns: halves are rounded away from zero, so
// 1234.5 becomes 1235 and -0.5 becomes -1, and a number with too many digits is refused. A text
// that is too long is refused as well and not cut, which a plain conversion in SQLite or
// PostgreSQL would not do.
TEST_P(OracleCases, CastsRowsAndQuantifiedComparisons) {
    // A row matches a list when all its parts do: ('C', 10001) and ('A', 10016) are pallets, 10002
    // has another status than X, and the NULL in the last row makes it unknown, so the count is 2.
    // NOT IN the rows above 10002 leaves 10001 and 10002. Of the 23 complete pallets, <> ALL takes
    // 10001 away and leaves 22.
    const Case cases[] = {
        {"CAST rounds as a NUMBER(p,s) column stores; text and dates as converted",
         "select cast('12.345' as number(4,2)) a, cast(1234.5 as integer) b, cast(12 as "
         "varchar2(5)) c, cast('04-MAR-25' as date) d, cast(-0.5 as number(2)) e from dual",
         "12.35\t1235\t12\t04/03/2025 00:00:00\t-1"},
        {"beyond the precision", "select cast(1234 as number(3)) from dual", "ORA-01438"},
        {"longer than the text type", "select cast('abcdef' as varchar2(3)) from dual",
         "ORA-25137"},
        {"a date is no number", "select cast(sysdate as number) from dual", "ORA-00932"},
        {"a type the layer does not carry is refused by name",
         "select cast(1 as timestamp) from dual", "ORA-03001"},
        {"rows in a list of rows, NULLs as rows compare",
         "select count(*) from pallet where (situacao, id_pallet) in (('C', 10001), ('A', "
         "10016), ('X', 10002), (null, 10003))",
         "2"},
        {"rows not in a sub-query's rows",
         "select count(*) from pallet where (situacao, id_pallet) not in (select situacao, "
         "id_pallet from pallet where id_pallet > 10002)",
         "2"},
        {"a row against too few columns", "select 1 from dual where (1, 2) in (select 1 from dual)",
         "ORA-00947"},
        {"a row compared by =", "select 1 from dual where (1, 2) = (1, 2)", "ORA-00920"},
        {"ANY, SOME and ALL over lists",
         "select count(*) from pallet where id_pallet = any (10001, 10002, 99) and id_pallet > "
         "all (10000, 10001) and situacao = some ('C', 'I')",
         "1"},
        {"the session's user and schema",
         "select count(*) from dual where sys_context('USERENV', 'SESSION_USER') = user and "
         "sys_context('userenv', 'current_schema') = user",
         "1"},
        {"a session parameter the layer does not carry",
         "select sys_context('USERENV', 'HOST') from dual", "ORA-03001"},
        {"= ANY and <> ALL of sub-queries",
         "select count(*) from pallet where situacao = any (select 'C' from dual) and id_pallet "
         "<> all (select 10001 from dual)",
         "22"},
    };
    run(cases, std::size(cases));
}

// These aggregates depend on the order of their input. LISTAGG joins values in the order of its
// keys. KEEP first picks the rows that tie for the first or last key and then applies the group
// function to those rows alone. In both, NULL keys sort last in ascending and first in descending
// order, so the chamber without description moves from one end to the other.
TEST_P(OracleCases, OrderedAggregates) {
    // For the active chambers the first address format in order is that of chamber 4 and the last
    // that of chamber 3, so the KEEP LAST minimum is 3 and the KEEP FIRST sum is 4. A constant key
    // makes all 8 rows tie, so COUNT(*) stays 8. The overflow case joins eight texts of 1000
    // characters, twice the limit of 4000 bytes.
    const Case cases[] = {
        {"LISTAGG in the order of its keys, numbers as TO_CHAR prints them",
         "select ativo, listagg(codigo_camara, '; ') within group (order by codigo_camara "
         "desc) "
         "from camara group by ativo order by 1",
         "0\t9; 8\n1\t6; 5; 4; 3; 2; 1"},
        {"LISTAGG leaves NULLs out and prints fractions without a leading zero",
         "select listagg(n, '|') within group (order by n) from (select 0.5 n from dual "
         "union "
         "all select 1.25 from dual union all select null from dual union all select -0.75 "
         "from "
         "dual)",
         "-.75|.5|1.25"},
        {"LISTAGG keys: NULLs last ascending, first descending; no delimiter",
         "select listagg(nvl(descricao, '-'), ',') within group (order by descricao desc), "
         "listagg(nvl(descricao, '-'), ',') within group (order by descricao), "
         "listagg(codigo_camara) within group (order by codigo_camara) from camara where "
         "ativo "
         "= 0",
         "-,Câmara 08 - Desativada\tCâmara 08 - Desativada,-\t89"},
        {"LISTAGG over 4000 bytes",
         "select listagg(rpad('x', 1000, 'x'), ',') within group (order by 1) from camara",
         "ORA-01489"},
        {"LISTAGG without WITHIN GROUP", "select listagg(descricao, ',') from camara", "ORA-02000"},
        {"LISTAGG with a delimiter that changes by row",
         "select listagg(descricao, descricao) within group (order by 1) from camara", "ORA-30496"},
        {"LISTAGG with DISTINCT",
         "select listagg(distinct descricao) within group (order by 1) from camara", "ORA-30482"},
        {"KEEP FIRST and LAST for each group function, ties kept together",
         "select ativo, min(codigo_camara) keep (dense_rank last order by formato_endereco) "
         "mn, "
         "max(codigo_camara) keep (dense_rank first order by formato_endereco desc) mx, "
         "count(*) "
         "keep (dense_rank first order by descricao) c, sum(codigo_camara) keep (dense_rank "
         "first order by formato_endereco) s, avg(codigo_camara) keep (dense_rank first "
         "order by "
         "formato_endereco) a, count(*) keep (dense_rank first order by formato_endereco "
         "desc) t "
         "from camara group by ativo order by 1",
         "0\t8\t8\t1\t9\t9\t1\n1\t3\t3\t1\t4\t4\t1"},
        {"KEEP LAST ranks the NULL key last; NULLS FIRST turns it round",
         "select count(*) keep (dense_rank last order by descricao), min(codigo_camara) keep "
         "(dense_rank last order by descricao), max(descricao) keep (dense_rank last order "
         "by "
         "descricao nulls first), sum(ativo) keep (dense_rank first order by "
         "formato_endereco "
         "desc, codigo_camara) from camara",
         "1\t9\tCâmara 08 - Desativada\t1"},
        {"KEEP of a constant key keeps every row",
         "select count(*) keep (dense_rank first order by 1), min(5) keep (dense_rank last "
         "order "
         "by ativo) from camara",
         "8\t5"},
        {"KEEP with DISTINCT",
         "select min(distinct ativo) keep (dense_rank first order by ativo) from camara",
         "ORA-30482"},
        {"KEEP after a function that is no group function",
         "select upper(descricao) keep (dense_rank first order by ativo) from camara", "ORA-00923"},
    };
    run(cases, std::size(cases));
}

// Oracle's regular expressions: its syntax where the engine reads the pattern otherwise (a
// backslash in brackets, `.` and newlines, `x`), the match parameters, the optional arguments
// of each function, NULLs, and the codes of a malformed pattern or argument.
TEST_P(OracleCases, RegularExpressions) {
    // The backslashes are doubled for C++, so '\\d' reaches the server as \d. In '(a)\\11' the
    // reference has one digit: \1 and then the character 1, which fits aa1 but not a1. In
    // 'a1b22c333' the third number starts at 7 and ends at 9, so the return option 1 gives 10. A
    // position of 2.9 is cut to 2, from where the next a is the one at 4. A malformed pattern
    // fails when a row is evaluated, so over no rows the count is 0.
    const Case cases[] = {
        {"Perl's classes, POSIX classes, a lazy quantifier",
         "select regexp_substr('Lote 42-B', '\\d+'), regexp_substr('Lote 42-B', '[[:alpha:]]+', "
         "1, 2), regexp_count('a1 b2 c3', '\\w\\d'), regexp_substr('<a><b>', '<.+?>'), "
         "regexp_substr('<a><b>', '<.+>') from dual",
         "42\tB\t3\t<a>\t<a><b>"},
        {"a backslash inside brackets is itself",
         "select regexp_replace('C:\\tmp\\x', '[\\]', '/'), regexp_count('a\\d1', '[\\d]') from "
         "dual",
         "C:/tmp/x\t2"},
        {"^ and $ at the ends of the text, with m at the ends of each line",
         "select regexp_count('l1' || chr(10) || 'l2', '^l'), regexp_count('l1' || chr(10) || "
         "'l2', '^l', 1, 'm'), regexp_substr('a1' || chr(10) || 'b2', '\\d$'), "
         "regexp_substr('a1' || chr(10) || 'b2', '\\d$', 1, 1, 'm') from dual",
         "1\t2\t2\t1"},
        {"a dot stops at a newline unless n; a negated bracket does not",
         "select regexp_instr('ab' || chr(10) || 'cd', 'b.c'), regexp_instr('ab' || chr(10) || "
         "'cd', 'b.c', 1, 1, 0, 'n'), regexp_instr('ab' || chr(10) || 'cd', 'b[^x]c') from dual",
         "0\t2\t2"},
        {"i and c, the last one given wins",
         "select regexp_substr('AbC', '[a-c]+', 1, 1, 'i'), regexp_substr('AbC', '[a-c]+', 1, 1, "
         "'ic'), regexp_substr('AbC', '[a-c]+', 1, 1, 'ci'), regexp_substr('AÇÃO', 'ação', 1, 1, "
         "'i') from dual",
         "AbC\tb\tAbC\tAÇÃO"},
        {"x drops white space, and # is no comment",
         "select regexp_substr('ab#c', 'a b # c', 1, 1, 'x'), regexp_substr('ab c', 'b c') from "
         "dual",
         "ab#c\tb c"},
        {"a group of the n-th match; one that took no part",
         "select regexp_substr('k1=v1; k2=v2', '(\\w+)=(\\w+)', 1, 2, null, 2), "
         "nvl(regexp_substr('ab', '(a)(x)?', 1, 1, null, 2), '-'), regexp_instr('abcabc', "
         "'(b)(c)', 1, 2, 0, 'c', 2), regexp_instr('ab', '(a)(x)?', 1, 1, 0, null, 2) from dual",
         "v2\t-\t6\t0"},
        {"back-references in the pattern, a digit after one",
         "select regexp_substr('abcabc xyzxyz', '(\\w{3})\\1', 1, 2), regexp_count('aa1 a1', "
         "'(a)\\11') from dual",
         "xyzxyz\t1"},
        {"back-references in the replacement; \\\\ is a backslash, \\& two characters",
         "select regexp_replace('John Smith', '(\\w+) (\\w+)', '\\2, \\1'), "
         "regexp_replace('a.b', '\\.', '\\\\'), regexp_replace('abc', 'b', '[\\&]') from dual",
         "Smith, John\ta\\b\ta[\\&]c"},
        {"REGEXP_REPLACE: occurrence 0 is every one, a position skips the start",
         "select regexp_replace('a-b-c', '-', '+', 1, 2), regexp_replace('a-b-c', '-', '+', 1, 0), "
         "regexp_replace('a-b-c', '-', '+', 3), regexp_replace('abc', 'x*', '-') from dual",
         "a-b+c\ta+b+c\ta-b+c\t-a-b-c-"},
        {"REGEXP_INSTR: the start, or the character after the match; 0 when none",
         "select regexp_instr('a1b22c333', '\\d+', 1, 3), regexp_instr('a1b22c333', '\\d+', 1, 3, "
         "1), regexp_instr('a1b22c333', 'x') from dual",
         "7\t10\t0"},
        {"REGEXP_COUNT from a position, without case",
         "select regexp_count('a1b22c333', '\\d+'), regexp_count('a1b22c333', '\\d', 5), "
         "regexp_count('AaA', 'a', 1, 'i') from dual",
         "3\t4\t3"},
        {"positions and occurrences are truncated",
         "select regexp_substr('abcabc', 'a', 2.9), regexp_instr('abcabc', 'a', 1, 2.5) from dual",
         "a\t4"},
        {"NULL and empty texts: NULL, or the source back from REGEXP_REPLACE",
         "select nvl(regexp_substr(null, 'a'), '-'), nvl(regexp_substr('abc', ''), '-'), "
         "nvl(regexp_substr('abc', 'x*'), '-'), nvl(to_char(regexp_count('abc', null)), '-'), "
         "regexp_replace('abc', null, 'x'), regexp_replace('abc', 'b', null), "
         "nvl(regexp_replace('aaa', 'a'), '-'), regexp_substr('abc', 'b', 1, 1, '') from dual",
         "-\t-\t-\t-\tabc\tac\t-\tb"},
        {"REGEXP_LIKE is a condition: WHERE, NOT, CASE WHEN, ON; NULL is no match",
         "select (select count(*) from draxo.produto where regexp_like(descricao, 'fil[eé]', "
         "'i')), (select count(*) from dual where not regexp_like(null, 'a')), case when "
         "regexp_like('Lote 42', '^lote \\d+$', 'i') then 'sim' else 'não' end, (select "
         "count(*) from draxo.produto p join draxo.produto q on regexp_like(q.descricao, "
         "'^Aba') and q.codigo_produto = p.codigo_produto) from dual",
         "6\t0\tsim\t1"},
        {"REGEXP_LIKE has no value", "select regexp_like('a', 'a') from dual", "ORA-00904"},
        {"patterns, match parameters and replacements computed in the statement",
         "select regexp_substr('aXbxc', 'x' || '.', 1, 1, lower('I')), regexp_count('a' || "
         "chr(10) || 'b', '^' || '.', 1, 'm' || 'n'), regexp_replace('a.b', '[' || '.' || ']', "
         "'\\'), regexp_replace('abc', '(b)', '<' || '\\1\\&' || '>'), (select count(*) from "
         "draxo.produto where regexp_like(descricao, substr(descricao, 1, 3))) from dual",
         "Xb\t2\ta\\b\ta<b\\&>c\t40"},
        {"a computed pattern that is malformed",
         "select regexp_substr('abc', '(' || 'a') from dual", "ORA-12725"},
        {"a computed match parameter that is unknown",
         "select regexp_instr('abc', 'a' || 'b', 1, 1, 0, 'q' || 'x') from dual", "ORA-01760"},
        {"grouped by a sub-string",
         "select regexp_substr(descricao, '^\\w+') w, count(*) from draxo.produto where "
         "regexp_like(descricao, '^co', 'i') group by regexp_substr(descricao, '^\\w+') order by 1",
         "Contrafilé\t2\nCoração\t1\nCostela\t1\nCoxão\t4"},
        {"unmatched parenthesis", "select regexp_substr('abc', '(a') from dual", "ORA-12725"},
        {"unmatched closing parenthesis", "select regexp_count('abc', 'a)') from dual",
         "ORA-12725"},
        {"unmatched bracket", "select regexp_instr('abc', '[a') from dual", "ORA-12726"},
        {"a back-reference to no group", "select regexp_substr('aa', '(a)\\2') from dual",
         "ORA-12727"},
        {"a reversed range", "select regexp_replace('abc', '[z-a]', 'x') from dual", "ORA-12728"},
        {"an unknown class", "select 1 from dual where regexp_like('a', '[[:letter:]]')",
         "ORA-12729"},
        {"a quantifier of nothing", "select regexp_substr('abc', '*a') from dual", "ORA-12722"},
        {"a collating element the engine does not know",
         "select regexp_substr('abc', '[[.xx.]]') from dual", "ORA-12722"},
        {"an unknown match parameter", "select regexp_count('abc', 'a', 1, 'g') from dual",
         "ORA-01760"},
        {"position 0", "select regexp_substr('abc', 'a', 0) from dual", "ORA-01428"},
        {"occurrence 0 of REGEXP_INSTR", "select regexp_instr('abc', 'a', 1, 0) from dual",
         "ORA-01428"},
        {"a negative occurrence of REGEXP_REPLACE",
         "select regexp_replace('abc', 'a', 'x', 1, -1) from dual", "ORA-01428"},
        {"sub-expression 10", "select regexp_substr('abc', 'a', 1, 1, null, 10) from dual",
         "ORA-01428"},
        {"a negative return option", "select regexp_instr('abc', 'a', 1, 1, -1) from dual",
         "ORA-01428"},
        {"a malformed pattern over no rows",
         "select count(regexp_substr(descricao, '(')) from draxo.produto where 1 = 0", "0"},
    };
    // Several patterns are written as concatenations so that they are known only when the
    // statement runs. A pattern that is a plain literal and one that is computed must give the
    // same matches and the same error codes.
    run(cases, std::size(cases));
}

// The sample forms divide by n - 1 and the population forms by n. They part ways for a single row,
// where the division would be by zero: VARIANCE and STDDEV answer 0, VAR_SAMP and STDDEV_SAMP
// answer NULL. Sums have to be kept exact until the last division, or the result would vary with
// the order in which the rows arrive.
TEST_P(OracleCases, StatisticalAggregates) {
    // The chamber codes are 1 to 6, 8 and 9: their sum is 38 and the sum of their squares 236. 236
    // - 38 * 38 / 8 = 55.5, which over 8 is the population variance 6.9375 and over 7 the sample
    // variance 7.92857. The median lies between the fourth and fifth code, 4 and 5. With DISTINCT,
    // ativo has the two values 0 and 1 and the variance .5; over the eight rows it is 1.5 / 7.
    const Case cases[] = {
        {"eight chamber codes: the median between the middle two, the variances and "
         "deviations "
         "to NUMBER's digits",
         "select median(codigo_camara), variance(codigo_camara), stddev(codigo_camara), "
         "var_pop(codigo_camara), var_samp(codigo_camara), stddev_pop(codigo_camara), "
         "stddev_samp(codigo_camara) from camara",
         "4.5\t7.92857142857142857142857142857142857143\t2."
         "81577190634671766756883721240719237784"
         "\t6.9375\t7.92857142857142857142857142857142857143\t"
         "2.63391343821318471210035116547491686919\t2."
         "81577190634671766756883721240719237784"},
        {"370 weights: the exact variance rounded once, the same whatever order the rows "
         "come "
         "in; the deviation its root",
         "select variance(peso), stddev_pop(peso), median(peso) from lote_entrada",
         "19.60821885282355526257965282355526257965\t4."
         "42212886138959579630252913958299165694\t"
         "21.8095"},
        {"one row: VARIANCE and STDDEV 0, the sample's NULL, the population's 0",
         "select variance(x), stddev(x), var_samp(x), stddev_samp(x), var_pop(x), median(x) "
         "from "
         "(select 7 x from dual)",
         "0\t0\t\t\t0\t7"},
        {"per pallet, the weights' decimals exact; a NULL quantity left out",
         "select id_pallet, median(peso), variance(peso), var_pop(peso), median(quantidade), "
         "round(stddev_samp(quantidade), 6) from lote_entrada where id_pallet in (10009, "
         "10011, "
         "10030) group by id_pallet order by 1",
         "10009\t19.7195\t18.65479\t13.9910925\t9.5\t9.105859\n10011\t26.413\t0\t0\t9\t\n"
         "10030\t19.832\t24.95939478571428571428571428571428571429\t21.8394704375\t16\t7."
         "646973"},
        {"DISTINCT values only: two of eight",
         "select variance(distinct ativo), stddev(distinct ativo), count(distinct ativo), "
         "variance(ativo) from camara",
         ".5\t.7071067811865475244008443621048490392848\t2\t"
         ".2142857142857142857142857142857142857143"},
        {"no rows: NULL",
         "select median(ativo), variance(ativo), stddev_pop(ativo) from camara "
         "where ativo = 5",
         "\t\t"},
        {"VAR_POP with DISTINCT", "select var_pop(distinct ativo) from camara", "ORA-30482"},
        {"MEDIAN with DISTINCT", "select median(distinct ativo) from camara", "ORA-30482"},
        {"DISTINCT in a function of one row", "select upper(distinct descricao) from camara",
         "ORA-30482"},
        {"COUNT(DISTINCT *)", "select count(distinct *) from camara", "ORA-00936"},
        {"the variance of dates", "select variance(data_producao) from lote_entrada", "ORA-00932"},
    };
    run(cases, std::size(cases));
}

// Runs each TEST_P above once per backend. The server's runs are still listed when there is no
// server, and SetUp reports them as skipped.
INSTANTIATE_TEST_SUITE_P(Backends, OracleCases, ::testing::Values(Backend::File, Backend::Server),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // Becomes the last part of the test's name, as in
                             // Backends/OracleCases.Literals/File, which a filter can select.
                             // GoogleTest allows letters, digits and underscores in it.
                             return info.param == Backend::File ? "File" : "Server";
                         });

}  // namespace
}  // namespace plantdb::test
