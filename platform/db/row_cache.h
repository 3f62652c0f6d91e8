#pragma once
// Result rows held in memory, compactly: 16 bytes a cell plus the text bytes. Qt-free.
// Rows are appended by the backend while a query opens; cells may be changed afterwards for
// local-only edits (cached updates). Not thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

enum class CellKind : uint8_t { Null, Integer, Real, Text, Blob };

class RowCache {
  public:
    explicit RowCache(int columns = 0) : columns_(columns) {}

    void reset(int columns);
    int columnCount() const { return columns_; }
    int rowCount() const { return columns_ ? static_cast<int>(cells_.size() / columns_) : 0; }

    // Appends a row of NULLs and returns its index.
    int appendRow();
    // Room for this many rows in all, so appending them allocates once.
    void reserveRows(int rows) { cells_.reserve(static_cast<size_t>(rows) * columns_); }

    void setNull(int row, int col) { cell(row, col) = Cell{}; }
    void setInteger(int row, int col, int64_t v);
    void setReal(int row, int col, double v);
    // A number of more digits than a double holds: reads as its nearest double, and its exact
    // decimal text stays available through exactText.
    void setRealExact(int row, int col, double v, std::string_view decimalText);
    void setText(int row, int col, std::string_view v);
    void setBlob(int row, int col, std::string_view bytes);

    CellKind kind(int row, int col) const { return cell(row, col).kind; }
    bool isNull(int row, int col) const { return kind(row, col) == CellKind::Null; }
    int64_t integer(int row, int col) const;             // Integer cells; Real truncated
    double real(int row, int col) const;                 // Integer or Real cells
    std::string_view text(int row, int col) const;       // Text or Blob bytes
    std::string_view exactText(int row, int col) const;  // set by setRealExact; else empty

    size_t bytes() const { return cells_.capacity() * sizeof(Cell) + arena_.capacity(); }

  private:
    struct Cell {
        CellKind kind = CellKind::Null;
        uint32_t length = 0;  // Text, Blob: bytes; Real: 1 + the index of its exact text, or 0
        union {
            int64_t i;
            double d;
            uint64_t offset;
        };
        Cell() : i(0) {}
    };
    static_assert(sizeof(Cell) == 16);

    Cell& cell(int row, int col) { return cells_[static_cast<size_t>(row) * columns_ + col]; }
    const Cell& cell(int row, int col) const {
        return cells_[static_cast<size_t>(row) * columns_ + col];
    }
    void store(int row, int col, CellKind kind, std::string_view bytes);

    int columns_ = 0;
    std::vector<Cell> cells_;
    std::string arena_;
    std::vector<std::string> exact_;
};

}  // namespace platform::db
