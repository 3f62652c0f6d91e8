/*
 * Turns bound values into lines of COPY text and sends them to the PostgreSQL server in bulk.
 * CopyWriter::table prepares a COPY statement and a buffer for one table and returns a sink that
 * formats the bound fields; its run() appends the finished row to the buffer. Once a buffer
 * reaches kFlushBytes, or when flush() is called, sendCopy sends it as one complete COPY. The
 * sinks refer to buffers owned by the writer, so the writer must outlive them while they are used.
 * The destructor sends nothing, so rows still buffered are lost without a final flush().
 */
#include "plantdb/postgresql/pg_copy.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "plantdb/postgresql/server_connection.h"
#include "platform/core/day_number.h"

namespace plantdb::pg {

namespace {

// 4 << 20 is 4,194,304 bytes. The size is checked after a whole row, so a buffer can pass this
// mark by up to one row; it must still fit the int that PQputCopyData takes.
constexpr std::size_t kFlushBytes = 4 << 20;

void sendCopy(PGconn* conn, CopyWriter::Buffer& buffer) {
    if (buffer.rows.empty()) return;
    exec(conn, buffer.copyStatement);  // the server now waits for the rows
    if (PQputCopyData(conn, buffer.rows.data(), static_cast<int>(buffer.rows.size())) != 1 ||
        PQputCopyEnd(conn, nullptr) != 1)
        throw std::runtime_error("cannot send rows to the server: " + lastError(conn));
    // Errors in the rows themselves are reported only here, after the end of the data. libpq also
    // needs PQgetResult called until it returns null before the connection takes the next command.
    for (Result result(PQgetResult(conn)); result; result.reset(PQgetResult(conn)))
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error(std::string("loading rows failed: ") +
                                     PQresultErrorMessage(result.get()));
    buffer.rows.clear();
}

// One row in COPY's text format: tab-separated fields, \N for NULL, backslash escapes.
class CopyRowSink : public RowSink {
  public:
    CopyRowSink(PGconn* conn, CopyWriter::Buffer& buffer, std::size_t columns)
        : conn_(conn), buffer_(buffer), fields_(columns), bound_(columns, false) {}

    RowSink& bind(int column, std::int64_t value) override {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return set(column, std::string(digits, end));
    }
    RowSink& bind(int column, double value) override {
        if (!std::isfinite(value)) throw std::invalid_argument("a number that is not finite");
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;  // shortest
        return set(column, std::string(digits, end));
    }
    RowSink& bind(int column, std::string_view text) override {
        std::string escaped;
        escaped.reserve(text.size());
        // A raw tab or line break would end the field or row, and a raw backslash would start an
        // escape. A text of \N is sent as \\N and so stays text instead of becoming NULL.
        for (char c : text) {
            switch (c) {
                case '\\':
                    escaped += "\\\\";
                    break;
                case '\t':
                    escaped += "\\t";
                    break;
                case '\n':
                    escaped += "\\n";
                    break;
                case '\r':
                    escaped += "\\r";
                    break;
                default:
                    escaped += c;
            }
        }
        return set(column, std::move(escaped));
    }
    RowSink& bindDate(int column, double dayNumber) override {
        return set(column, timestampText(dayNumber));
    }
    RowSink& bindBlob(int column, const void* data, int size) override {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text = "\\\\x";  // bytea's hex input, its backslash escaped for COPY
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; i < size; ++i) {
            text += kHex[bytes[i] >> 4];
            text += kHex[bytes[i] & 15];
        }
        return set(column, std::move(text));
    }
    void run() override {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (i) buffer_.rows += '\t';
            buffer_.rows += bound_[i] ? fields_[i] : "\\N";
            // Clearing the mark makes a column that the next row does not bind NULL, although the
            // old text is still in fields_.
            bound_[i] = false;
        }
        buffer_.rows += '\n';
        if (buffer_.rows.size() >= kFlushBytes) sendCopy(conn_, buffer_);
    }

  private:
    RowSink& set(int column, std::string text) {
        if (column < 1 || static_cast<std::size_t>(column) > fields_.size())
            throw std::out_of_range("no column " + std::to_string(column));
        fields_[static_cast<std::size_t>(column - 1)] = std::move(text);
        bound_[static_cast<std::size_t>(column - 1)] = true;
        return *this;
    }

    PGconn* conn_;
    CopyWriter::Buffer& buffer_;
    std::vector<std::string> fields_;
    std::vector<bool> bound_;
};

}  // namespace

CopyWriter::~CopyWriter() = default;

std::unique_ptr<RowSink> CopyWriter::table(std::string_view table,
                                           const std::vector<std::string_view>& columns) {
    auto buffer = std::make_unique<Buffer>();
    buffer->copyStatement = "COPY \"DRAXO\"." + identifier(conn_, std::string(table)) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        buffer->copyStatement += (i ? ", " : "") + identifier(conn_, std::string(columns[i]));
    // The plant's tables are created in the loading transaction, so their rows can be written
    // frozen: nothing needs to visit them again to mark them visible to everyone.
    buffer->copyStatement += ") FROM STDIN WITH (FREEZE)";
    buffers_.push_back(std::move(buffer));
    // The sink keeps a reference to the Buffer, which stays valid when buffers_ grows because each
    // Buffer is its own heap object.
    return std::make_unique<CopyRowSink>(conn_, *buffers_.back(), columns.size());
}

void CopyWriter::flush() {
    for (auto& buffer : buffers_) sendCopy(conn_, *buffer);
}

std::string timestampText(double dayNumber) {
    // NaN needs the separate finiteness test: a comparison with it is false, so the range test
    // alone would let it through.
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3.0e6)
        throw std::invalid_argument("a date outside the calendar");
    const platform::core::DateParts p = platform::core::toParts(dayNumber);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

}  // namespace plantdb::pg
