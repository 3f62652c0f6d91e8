#include "platform/db/oracle/dictionary_views.h"

namespace platform::db::oracle {

namespace {

#define PLANT_TABLES \
    "sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!'"

// The declared type up to its parenthesis, and the numbers inside it ("NUMBER(12,3)").
#define DECLARED_NAME                                                                             \
    "upper(trim(CASE WHEN instr(p.type, '(') > 0 THEN substr(p.type, 1, instr(p.type, '(') - 1) " \
    "ELSE p.type END))"
#define FIRST_NUMBER "CAST(substr(p.type, instr(p.type, '(') + 1) AS INTEGER)"

const std::vector<DictionaryView>& views() {
    static const std::vector<DictionaryView> v = {
        {"USER_TABLES",
         {{"TABLE_NAME", SqlType::Text}},
         "SELECT m.name AS \"TABLE_NAME\" FROM " PLANT_TABLES},
        {"ALL_TABLES",
         {{"OWNER", SqlType::Text}, {"TABLE_NAME", SqlType::Text}},
         "SELECT 'DRAXO' AS \"OWNER\", m.name AS \"TABLE_NAME\" FROM " PLANT_TABLES},
        {"USER_TAB_COLUMNS",
         {{"TABLE_NAME", SqlType::Text},
          {"COLUMN_NAME", SqlType::Text},
          {"DATA_TYPE", SqlType::Text},
          {"DATA_LENGTH", SqlType::Number},
          {"DATA_PRECISION", SqlType::Number},
          {"DATA_SCALE", SqlType::Number},
          {"NULLABLE", SqlType::Text},
          {"COLUMN_ID", SqlType::Number}},
         "SELECT m.name AS \"TABLE_NAME\", p.name AS \"COLUMN_NAME\", " DECLARED_NAME
         " AS \"DATA_TYPE\", "
         "CASE WHEN " DECLARED_NAME " = 'NUMBER' THEN 22 WHEN " DECLARED_NAME " = 'DATE' THEN 7 "
         "WHEN instr(p.type, '(') > 0 THEN " FIRST_NUMBER " END AS \"DATA_LENGTH\", "
         "CASE WHEN " DECLARED_NAME " = 'NUMBER' AND instr(p.type, '(') > 0 THEN " FIRST_NUMBER
         " END AS \"DATA_PRECISION\", "
         "CASE WHEN " DECLARED_NAME " = 'NUMBER' AND instr(p.type, '(') > 0 THEN "
         "CASE WHEN instr(p.type, ',') > 0 THEN CAST(substr(p.type, instr(p.type, ',') + 1) AS "
         "INTEGER) ELSE 0 END "
         "END AS \"DATA_SCALE\", "
         "CASE WHEN p.\"notnull\" OR p.pk > 0 THEN 'N' ELSE 'Y' END AS \"NULLABLE\", p.cid + 1 AS "
         "\"COLUMN_ID\" "
         "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT "
         "LIKE 'sqlite!_%' ESCAPE '!'"},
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
