/*
 * Builds a temporary SQLite database for tests: the constructor creates and fills three tables,
 * and path() then gives the file for a test to open. The file lives as long as the object, since
 * QTemporaryDir removes its directory when destroyed, so the object has to outlive the connections
 * to it.
 */
#pragma once
// A small database file with Oracle-typed tables, written with the raw SQLite API so that the
// dialect under test plays no part in building it.

#include <sqlite3.h>

#include <QTemporaryDir>
#include <string>

#include "platform/db/oracle/formats.h"

namespace fixture {

// Time parts left out mean midnight.
inline double day(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) {
    return platform::db::oracle::ora::fromParts({y, m, d, hh, mi, ss});
}

class SmallDb {
  public:
    SmallDb() {
        path_ = dir_.filePath("small.db").toStdString();
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        // U holds two rows for T 1 and one for T 9, which does not exist, so inner and outer joins
        // give different rows.
        std::string sql =
            "CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(30), D DATE, AMOUNT NUMBER, CODE "
            "VARCHAR2(10));"
            "CREATE TABLE U (ID NUMBER PRIMARY KEY, T_ID NUMBER, LABEL VARCHAR2(30));"
            "INSERT INTO T VALUES (1, 'Ana', " +
            std::to_string(day(2024, 1, 5, 10)) +
            ", 1.5, '0012');"
            "INSERT INTO T VALUES (2, 'josé', " +
            std::to_string(day(2024, 1, 6)) +
            ", 672.565, NULL);"
            "INSERT INTO T VALUES (3, NULL, NULL, -0.5, '7');"
            "INSERT INTO U VALUES (10, 1, 'a'), (11, 1, 'b'), (12, 9, 'orphan');"
            "CREATE TABLE F (ID NUMBER PRIMARY KEY, IMG BLOB);"
            "INSERT INTO F VALUES (1, X'00FF41');";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string& path() const { return path_; }

  private:
    QTemporaryDir dir_;
    std::string path_;
};

}  // namespace fixture
