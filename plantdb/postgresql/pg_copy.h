#pragma once
// A PlantWriter that loads rows into tables of the schema "DRAXO" on a PostgreSQL server with
// COPY ... FROM STDIN (text format). Each table's rows collect in a buffer that goes to the
// server as one COPY whenever it grows past a few megabytes and when the writer is flushed, so
// tables filled in turns (pallets and their lots) share one connection and one transaction.
// The rows are written frozen (COPY FREEZE): the tables must have been created in the
// connection's current transaction.
//
//   plantdb::pg::CopyWriter writer(conn);
//   plantdb::generateRows(writer, options);
//   writer.flush();                         // before the sinks' tables are read

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "plantdb/row_sink.h"

namespace plantdb::pg {

class CopyWriter : public PlantWriter {
  public:
    explicit CopyWriter(PGconn* conn) : conn_(conn) {}
    ~CopyWriter() override;

    std::unique_ptr<RowSink> table(std::string_view table,
                                   const std::vector<std::string_view>& columns) override;
    // Sends every buffered row. Throws std::runtime_error with the server's message.
    void flush();

    // One table's pending rows and the COPY statement that sends them.
    struct Buffer {
        std::string copyStatement;
        std::string rows;
    };

  private:
    PGconn* conn_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
};

// "YYYY-MM-DD HH:MM:SS" of a day number (see dates.h), to the nearest second.
std::string timestampText(double dayNumber);

}  // namespace plantdb::pg
