#pragma once
// Where the generator writes its rows: an INSERT statement on the embedded database, a COPY
// stream to a PostgreSQL server. The generator names each table and its columns once and then
// writes rows through the sink, so every backend receives the same rows from the same seed.
//
//   auto lots = writer.table("LOTE_ENTRADA", {"ID_LOTE", "DATA_PRODUCAO"});
//   lots->bind(1, std::int64_t{1000001}).bindDate(2, 45730.25);
//   lots->run();                             // columns left unbound are NULL
//
// Columns are numbered from 1 in the order given to table(). Failures throw.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plantdb {

class RowSink {
  public:
    virtual ~RowSink() = default;

    virtual RowSink& bind(int column, std::int64_t value) = 0;
    virtual RowSink& bind(int column, double value) = 0;
    virtual RowSink& bind(int column, std::string_view text) = 0;
    // A date-time as a day number (see dates.h).
    virtual RowSink& bindDate(int column, double dayNumber) = 0;
    virtual RowSink& bindBlob(int column, const void* data, int size) = 0;
    RowSink& bindOptional(int column, const std::optional<std::string>& text) {
        if (text) bind(column, std::string_view(*text));
        return *this;
    }
    // Writes the row; the next row starts with every column NULL.
    virtual void run() = 0;
};

class PlantWriter {
  public:
    virtual ~PlantWriter() = default;
    // A sink for rows of `table` with `columns`, valid while the writer lives.
    virtual std::unique_ptr<RowSink> table(std::string_view table,
                                           const std::vector<std::string_view>& columns) = 0;
};

}  // namespace plantdb
