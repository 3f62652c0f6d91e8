/*
 * Holds a fixed list of dictionary views with their column names and types, and finds one by its
 * exact, case-sensitive name.
 */
#include "platform/db/oracle/dictionary_views.h"

namespace platform::db::oracle {

namespace {

const std::vector<DictionaryView>& views() {
    // Built once on first use and not changed afterwards, so the pointers that dictionaryView
    // hands out into it stay valid between calls.
    static const std::vector<DictionaryView> v = {
        {"USER_TABLES", {{"TABLE_NAME", SqlType::Text}}},
        {"ALL_TABLES", {{"OWNER", SqlType::Text}, {"TABLE_NAME", SqlType::Text}}},
        {"USER_TAB_COLUMNS",
         {{"TABLE_NAME", SqlType::Text},
          {"COLUMN_NAME", SqlType::Text},
          {"DATA_TYPE", SqlType::Text},
          {"DATA_LENGTH", SqlType::Number},
          {"DATA_PRECISION", SqlType::Number},
          {"DATA_SCALE", SqlType::Number},
          {"NULLABLE", SqlType::Text},
          {"COLUMN_ID", SqlType::Number}}},
    };
    return v;
}

}  // namespace

const DictionaryView* dictionaryView(std::string_view name) {
    for (const DictionaryView& v : views())
        if (name == v.name) return &v;
    return nullptr;
}

}  // namespace platform::db::oracle
