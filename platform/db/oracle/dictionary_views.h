#pragma once
// The server's data dictionary views over the plant's own catalogue: USER_TABLES, ALL_TABLES
// and USER_TAB_COLUMNS, with the server's column names. Each engine gives their rows with a
// query of its own (Dialect::dictionarySource). Read-only; a table of the plant with the same
// name wins.

#include <string_view>
#include <vector>

#include "platform/db/oracle/ast.h"

namespace platform::db::oracle {

struct DictionaryView {
    const char* name;
    std::vector<ColumnInfo> columns;
};

// The view by its upper-case name; nullptr when it is not one.
const DictionaryView* dictionaryView(std::string_view name);

}  // namespace platform::db::oracle
