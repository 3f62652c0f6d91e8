/*
 * Builds a four-row ITEM table in a temporary directory, closes the raw handle, then opens the
 * same file as a platform connection, publishes it and lets a Database adopt the handle. Queries
 * of derived tests find it by the name Data_Base. Teardown goes the other way: the Database closes
 * before its handle is withdrawn.
 */
#pragma once
// A database "Data_Base" over a small file with one Oracle-typed table, written with the raw
// SQLite API, adopted the way the module adopts the host's connection.

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <string>

#include "platform/core/day_number.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace gridfixture {

class GridDb : public ::testing::Test {
  protected:
    GridDb() {
        path_ = dir_.filePath("grid.db").toStdString();
        sqlite3* raw = nullptr;
        sqlite3_open(path_.c_str(), &raw);
        // Dates are stored as day numbers, so adding 0.5 gives ID 2 noon of the same day and
        // adding 1 gives ID 4 the next midnight.
        const double day = platform::core::toDayNumber(QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
        const std::string sql =
            "CREATE TABLE ITEM (ID NUMBER, NOME VARCHAR2(30), VALOR NUMBER, D DATE);"
            "INSERT INTO ITEM VALUES (1, 'banana', 2.5, " +
            std::to_string(day) +
            ");"
            "INSERT INTO ITEM VALUES (2, 'Abacate', 10, " +
            std::to_string(day + 0.5) +
            ");"
            "INSERT INTO ITEM VALUES (3, NULL, -0.25, NULL);"
            "INSERT INTO ITEM VALUES (4, 'caju', 7, " +
            std::to_string(day + 1) + ");";
        sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        connection_ = platform::db::openConnection({"ORACLE", path_, "grid", ""});
        handle_ = platform::db::publishConnection(connection_);
        db_.adoptHandle(handle_);
    }
    ~GridDb() override {
        db_.close();
        platform::db::withdrawHandle(handle_);
    }

  private:
    // Declared first and so destroyed last, after the members that use its file.
    QTemporaryDir dir_;
    std::string path_;
    std::shared_ptr<platform::db::Connection> connection_;
    platform::db::Handle handle_ = 0;
    platform::db::Database db_{"Data_Base"};
};

}  // namespace gridfixture
