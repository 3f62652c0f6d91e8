#pragma once
// Rewrites Oracle's "(+)" outer-join markers into LEFT JOINs. A WHERE conjunct that marks
// columns of table T with "(+)" becomes part of T's ON clause; T then joins with LEFT JOIN once
// every other table its conditions name is already joined. Tables keep their written order
// otherwise, so that SQLite's planner sees the join order the statement was written with.

#include <vector>

#include "platform/db/sqlite/ast.h"

namespace platform::db::sqlite {

struct JoinPlan {
    struct Item {
        Source* source = nullptr;
        bool outer = false;
        std::vector<Expr*> on;
    };
    std::vector<Item> items;   // FROM items in emission order
    std::vector<Expr*> where;  // conjuncts that stay in WHERE, in written order
};

// Splits a condition at its top-level ANDs.
void splitConjuncts(Expr* e, std::vector<Expr*>& out);

// Needs the select resolved (column references know their source). Throws DbError ORA-01468
// (markers on two tables), ORA-01416 (tables outer-joined to each other), ORA-01719 ("(+)"
// under OR).
JoinPlan planJoins(Select& select);

}  // namespace platform::db::sqlite
