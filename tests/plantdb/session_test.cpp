/*
 * Runs the session routines as SQL functions on SQLite connections and compares their text results
 * or error messages. Setters leave state on a connection that later lines read back, so the order
 * of statements within a test matters. An empty string from queryError stands for a statement that
 * succeeded, and std::nullopt from queryText stands for NULL.
 */
#include "plant_fixture.h"
#include "routine_cases.h"

namespace plantdb::test {
namespace {

class SessionCompany : public PlantFileTest {};

TEST_F(SessionCompany, IsKeptPerConnection) {
    sqlite3* first = connect();
    sqlite3* second = connect();
    const std::string get = "SELECT pkg_draxo_get_empresa()";
    EXPECT_EQ(queryText(first, get), "0");

    // A real, a text and a NULL go through the same setter: 2.0 must read back as "2" and '10' as
    // "10". The other connection is read after each change, so a value shared between connections
    // would show at once.
    EXPECT_EQ(queryError(first, "SELECT pkg_draxo_set_empresa(2.0)"), "");
    EXPECT_EQ(queryText(first, get), "2");
    EXPECT_EQ(queryText(second, get), "0");

    EXPECT_EQ(queryError(second, "SELECT pkg_draxo_set_empresa('10')"), "");
    EXPECT_EQ(queryText(second, get), "10");
    EXPECT_EQ(queryText(first, get), "2");

    // NULL is stored as NULL; it does not bring back the starting 0.
    EXPECT_EQ(queryError(first, "SELECT pkg_draxo_set_empresa(NULL)"), "");
    EXPECT_EQ(queryText(first, get), std::nullopt);
}

class SessionRoutines : public PlantTest {};

TEST_F(SessionRoutines, SetEmpresaRefusesText) {
    // Sets a known value first, so the last line can show that the refused call left it in place.
    EXPECT_EQ(queryError(db.get(), "SELECT pkg_draxo_set_empresa(1)"), "");
    EXPECT_EQ(queryError(db.get(), "SELECT pkg_draxo_set_empresa('um')").rfind("ORA-06502: ", 0),
              0u);
    EXPECT_EQ(queryText(db.get(), "SELECT pkg_draxo_get_empresa()"), "1");
}

TEST_F(SessionRoutines, PermissionFollowsTheSessionUser) {
    std::vector<PermissionCase> cases(std::begin(kPermissionCases), std::end(kPermissionCases));
    cases.push_back({"unknown user", "VISITANTE", "1", "0"});  // no logon on the server
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Attaching again makes the new session the routines' state on this connection.
        auto userSession = server.attach(db.get(), c.user);
        EXPECT_EQ(queryText(db.get(), std::string("SELECT permissao_empresa(") + c.company + ")"),
                  c.expected);
    }
}

// Records what the dialect's ora_nls_set receives.
std::vector<std::string> nlsCalls;
void recordNls(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        nlsCalls.push_back(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])));
    sqlite3_result_null(context);
}
void refuseNls(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_error(context, "ORA-12705: Cannot access NLS data files", -1);
}

TEST_F(SessionRoutines, NlsParametersSetTheDateFormatWhereTheDialectCan) {
    EXPECT_EQ(queryError(db.get(), "SELECT set_nls_parameters()"), "")
        << "a bare connection has nothing to set";

    // The list outlives a single test, so it is emptied before the calls that are compared.
    nlsCalls.clear();
    sqlite3_create_function_v2(db.get(), "ora_nls_set", 2, SQLITE_UTF8, nullptr, recordNls, nullptr,
                               nullptr, nullptr);
    EXPECT_EQ(queryError(db.get(), "SELECT set_nls_parameters()"), "");
    EXPECT_EQ(nlsCalls, (std::vector<std::string>{"NLS_DATE_FORMAT", "DD/MM/YYYY HH24:MI:SS"}));

    // Same name, argument count and encoding as before, so SQLite replaces recordNls with
    // refuseNls.
    sqlite3_create_function_v2(db.get(), "ora_nls_set", 2, SQLITE_UTF8, nullptr, refuseNls, nullptr,
                               nullptr, nullptr);
    EXPECT_EQ(queryError(db.get(), "SELECT set_nls_parameters()"),
              "ORA-12705: Cannot access NLS data files");
}

// The dialect calls each routine by the SQLite name and argument count that routines() gives.
TEST_F(SessionRoutines, EveryListedRoutineIsRegisteredAsListed) {
    const auto routines = server.routines();
    EXPECT_EQ(routines.size(), 9u);
    for (const auto& routine : routines) {
        SCOPED_TRACE(routine.name);
        std::string call = "SELECT " + routine.sqlName + "(";
        // Two arguments give "NULL, NULL"; none leaves empty parentheses.
        for (int i = 0; i < routine.maxArgs; ++i) call += i ? ", NULL" : "NULL";
        call += ")";
        sqlite3_stmt* stmt = nullptr;
        // Preparing is enough: SQLite resolves the function name and argument count while
        // compiling, so no routine runs.
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), call.c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db.get());
        sqlite3_finalize(stmt);
    }
}

}  // namespace
}  // namespace plantdb::test
