/*
 * Serves a report from an open query. fieldKind() sorts a field's declared type into number, date
 * or text, and value() converts each non-null cell by that same kind, so a cell's type agrees with
 * its column even where the row cache stored it otherwise.
 */
#include "module/forms/QueryPipeline.h"

#include "platform/db/query.h"

using platform::db::CellKind;
using platform::db::FieldType;
using platform::report::FieldKind;

namespace module {

int QueryPipeline::fieldCount() const { return query_.active() ? query_.fieldCount() : 0; }

QString QueryPipeline::fieldName(int field) const { return query_.field(field).fieldName(); }

FieldKind QueryPipeline::fieldKind(int field) const {
    switch (query_.field(field).dataType()) {
        case FieldType::Float:
        case FieldType::Integer:
            return FieldKind::Number;
        case FieldType::DateTime:
            return FieldKind::DateTime;
        default:
            return FieldKind::Text;
    }
}

int QueryPipeline::rowCount() const { return query_.recordCount(); }

QVariant QueryPipeline::value(int row, int field) const {
    const platform::db::RowCache& rows = query_.rows();
    const CellKind kind = rows.kind(row, field);
    if (kind == CellKind::Null) return {};
    switch (fieldKind(field)) {
        case FieldKind::Number:
        case FieldKind::DateTime:  // the day number, read by the report without a time zone
            return rows.real(row, field);
        default:
            break;
    }
    // A text field can still hold a cell stored as a number, which is spelt out here; 15
    // significant digits turn 0.1 + 0.2 into 0.3 rather than 0.30000000000000004.
    if (kind == CellKind::Integer) return QString::number(rows.integer(row, field));
    if (kind == CellKind::Real) return QString::number(rows.real(row, field), 'g', 15);
    const std::string_view text = rows.text(row, field);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace module
