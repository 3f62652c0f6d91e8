#pragma once
// Checks the server makes on a resolved statement and the engines do not, so that a statement the
// server refuses is refused here too instead of giving a result:
//
//   - a condition where a value belongs ("select 1=1 from dual": ORA-00923 in a select list,
//     ORA-00907 in parentheses or function arguments) and a value where a condition belongs
//     ("where 1", "where name", "having count(*)": ORA-00920);
//   - in a grouped select, columns neither grouped nor inside a group function (ORA-00979 with
//     GROUP BY, ORA-00937 without), group functions in WHERE or GROUP BY (ORA-00934).
//
// It also keeps the result column headings whole: a heading cut to the server's length never
// ends inside a UTF-8 character.
//
//   resolveStatement(st, sql, catalog, paramTypes, traits);
//   checkStatement(st, translation.columns);

#include <vector>

#include "platform/db/oracle/ast.h"

namespace platform::db::oracle {

// Whether two resolved expressions are the same as written (GROUP BY matching): same shape,
// columns of the same FROM items, same functions and literals.
bool sameExpression(const Expr& a, const Expr& b);

// Throws DbError with the server's code and the position of the offending expression.
void checkStatement(const Statement& st, std::vector<ColumnInfo>& headings);

}  // namespace platform::db::oracle
