/*
 * Holds a query result as one row-major array of cells, with text and blob bytes laid end to end
 * in a shared arena and exact decimals in a list beside it. Setters replace the whole cell, so its
 * former bytes or exact text stay behind, unreferenced, until reset. The views handed out point
 * into those stores, so copy them before the next write or reset.
 */
#include "platform/db/row_cache.h"

namespace platform::db {

void RowCache::reset(int columns) {
    columns_ = columns;
    cells_.clear();
    // Clearing alone keeps the capacity, which bytes() counts; shrinking asks for that memory
    // back.
    cells_.shrink_to_fit();
    arena_.clear();
    arena_.shrink_to_fit();
    exact_.clear();
}

int RowCache::appendRow() {
    int row = rowCount();
    cells_.resize(cells_.size() + static_cast<size_t>(columns_));
    return row;
}

void RowCache::setInteger(int row, int col, int64_t v) {
    Cell& c = cell(row, col);
    c = Cell{};
    c.kind = CellKind::Integer;
    c.i = v;
}

void RowCache::setReal(int row, int col, double v) {
    Cell& c = cell(row, col);
    c = Cell{};
    c.kind = CellKind::Real;
    c.d = v;
}

void RowCache::setRealExact(int row, int col, double v, std::string_view decimalText) {
    setReal(row, col, v);
    exact_.emplace_back(decimalText);
    // Must follow setReal, which zeroes the length. The value is the index plus one: the first
    // exact text gives 1, leaving 0 for a plain double.
    cell(row, col).length = static_cast<uint32_t>(exact_.size());
}

std::string_view RowCache::exactText(int row, int col) const {
    const Cell& c = cell(row, col);
    if (c.kind != CellKind::Real || c.length == 0) return {};
    return exact_[c.length - 1];
}

void RowCache::store(int row, int col, CellKind kind, std::string_view bytes) {
    Cell& c = cell(row, col);
    c = Cell{};
    c.kind = kind;
    c.length = static_cast<uint32_t>(bytes.size());
    // Read before the append: with 10 bytes in the arena, ABC gets offset 10 and length 3.
    c.offset = arena_.size();
    arena_.append(bytes);
}

void RowCache::setText(int row, int col, std::string_view v) { store(row, col, CellKind::Text, v); }
void RowCache::setBlob(int row, int col, std::string_view bytes) {
    store(row, col, CellKind::Blob, bytes);
}

int64_t RowCache::integer(int row, int col) const {
    const Cell& c = cell(row, col);
    if (c.kind == CellKind::Integer) return c.i;
    if (c.kind == CellKind::Real) return static_cast<int64_t>(c.d);
    return 0;
}

double RowCache::real(int row, int col) const {
    const Cell& c = cell(row, col);
    if (c.kind == CellKind::Real) return c.d;
    if (c.kind == CellKind::Integer) return static_cast<double>(c.i);
    return 0;
}

std::string_view RowCache::text(int row, int col) const {
    const Cell& c = cell(row, col);
    if (c.kind != CellKind::Text && c.kind != CellKind::Blob) return {};
    return std::string_view(arena_).substr(c.offset, c.length);
}

}  // namespace platform::db
