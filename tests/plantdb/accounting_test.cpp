/*
 * Drives the accounting routines through SQL on a file database: a failing posting call leaves
 * inconsistencies pending, a second routine writes them to INCONSISTENCIA_CONTABILIZACAO, and a
 * third discards them. The order of calls matters, because pending entries live outside the table,
 * belong to one connection and do not survive the next posting call there. Error texts and row
 * counts show which state is in force.
 */
#include "plant_fixture.h"

namespace plantdb::test {
namespace {

class Accounting : public PlantFileTest {
  protected:
    std::int64_t recorded(sqlite3* db) {
        return queryNumber(db, "SELECT COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO");
    }
    static constexpr const char* kGrava =
        "SELECT pkg_inconsistencia_contabil_grava_inconsistencia()";
    static constexpr const char* kZera = "SELECT pkg_inconsistencia_contabil_zera_inconsistencia()";
};

TEST_F(Accounting, FailedOperationIsRecordedOnceAndReset) {
    sqlite3* db = connect();
    const std::string error = queryError(db, "SELECT pkg_contabil_online_contabiliza(1)");
    // rfind starting at position 0 can match only at the very start, so this checks the prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(error.rfind("ORA-20100: CTB_ONLINE: ", 0), 0u) << error;

    EXPECT_EQ(queryError(db, kGrava), "");
    EXPECT_EQ(recorded(db), 3);
    EXPECT_EQ(queryNumber(db,
                          "SELECT COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO "
                          "WHERE CODIGO_EMPRESA = 1 AND LENGTH(DESCRICAO_ERRO) > 250 "
                          "AND INSTR(DESCRICAO_ERRO, char(10) || char(10)) > 0"),
              1)
        << "one long description with an empty line";
    // Three rows share two DATA values, so DATA alone does not identify a row.
    EXPECT_EQ(queryNumber(db, "SELECT COUNT(DISTINCT DATA) FROM INCONSISTENCIA_CONTABILIZACAO"), 2);

    EXPECT_EQ(queryError(db, kZera), "");
    // The table is emptied by hand so that the count of 0 below speaks for the reset: rows written
    // earlier can no longer be mistaken for pending ones.
    EXPECT_EQ(queryError(db, "DELETE FROM INCONSISTENCIA_CONTABILIZACAO"), "");
    EXPECT_EQ(queryError(db, kGrava), "");
    EXPECT_EQ(recorded(db), 0) << "nothing pending after the reset";
}

TEST_F(Accounting, PendingInconsistenciesBelongToTheOperationAndConnection) {
    sqlite3* first = connect();
    sqlite3* second = connect();
    EXPECT_NE(queryError(first, "SELECT pkg_contabil_online_contabiliza(1)"), "");
    EXPECT_EQ(queryError(second, kGrava), "");
    EXPECT_EQ(recorded(second), 0) << "another connection has nothing pending";

    // Company 3's accounting fails without inconsistencies; the earlier ones are gone.
    const std::string noRows = queryError(first, "SELECT pkg_contabil_online_contabiliza(3)");
    EXPECT_NE(noRows.find("CTB_ONLINE"), std::string::npos) << noRows;
    EXPECT_EQ(queryError(first, kGrava), "");
    EXPECT_EQ(recorded(first), 0);

    const std::string unknown = queryError(first, "SELECT pkg_contabil_online_contabiliza(99)");
    EXPECT_EQ(unknown, "ORA-20101: Empresa 99 não cadastrada.");
}

}  // namespace
}  // namespace plantdb::test
