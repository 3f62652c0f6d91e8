#pragma once
// What both backends' connections do alike with the values bound to a statement.

#include <QVariant>
#include <string>
#include <vector>

#include "platform/core/day_number.h"
#include "platform/db/connection.h"
#include "platform/db/oracle/types.h"

namespace platform::db::oracle {

// The dialect's type of a bound value.
inline SqlType sqlTypeOf(FieldType t) {
    switch (t) {
        case FieldType::String:
            return SqlType::Text;
        case FieldType::Float:
        case FieldType::Integer:
            return SqlType::Number;
        case FieldType::DateTime:
            return SqlType::Date;
        case FieldType::Blob:
            return SqlType::Blob;
        default:
            return SqlType::Unknown;
    }
}

// The field type a result column of static type `t` is given.
inline FieldType fieldTypeOf(SqlType t) {
    switch (t) {
        case SqlType::Number:
            return FieldType::Float;
        case SqlType::Date:
            return FieldType::DateTime;
        case SqlType::Blob:
            return FieldType::Blob;
        default:
            return FieldType::String;
    }
}

// The value bound to `name` (upper case), or nullptr.
inline const ParamValue* findParam(const std::vector<ParamValue>& params, const std::string& name) {
    for (const ParamValue& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

// A date parameter's day number, whether it came as a QDateTime or as a number already.
inline double dayNumberOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return core::toDayNumber(v.toDateTime());
    return v.toDouble();
}

}  // namespace platform::db::oracle
