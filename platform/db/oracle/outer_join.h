#pragma once
// Rewrites Oracle's "(+)" outer-join markers into LEFT JOINs and plans the FROM clause so that
// the engine's planner sees the joins as early as the answer allows:
//  - a WHERE conjunct that marks columns of table T with "(+)" becomes part of T's ON clause;
//  - T stays an outer join unless a WHERE conjunct provably rejects T's NULL row (then the
//    answer is that of an inner join, and T joins as one, free to be reordered);
//  - each outer-joined table is placed as soon as every table its ON clause names is placed,
//    so its lookups and the WHERE conditions on it run once per row of those tables, not once
//    per row of every table written before it;
//  - GROUP BY drops the expressions that the kept ones determine through primary keys and join
//    equalities (a table's key fixes its row, so its other columns need no sorting).
// Usage, on a resolved select:  JoinPlan plan = planJoins(select, catalog);

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/oracle/ast.h"

namespace platform::db::oracle {

class Catalog;

struct JoinPlan {
    struct Item {
        Source* source = nullptr;
        bool outer = false;  // LEFT JOIN from "(+)"
        std::vector<Expr*> on;
        JoinKind join = JoinKind::Comma;  // an ANSI join as written (never reordered)
    };
    std::vector<Item> items;     // FROM items in emission order; the first is never outer
    std::vector<Expr*> where;    // conjuncts that stay in WHERE, in written order
    std::vector<Expr*> groupBy;  // GROUP BY expressions to emit, in written order
};

// Splits a condition at its top-level ANDs.
void splitConjuncts(Expr* e, std::vector<Expr*>& out);

// True when `condition` cannot be true for a row in which every column of `table` is NULL (it
// is then NULL or false): a comparison, LIKE, BETWEEN, IN list or IS NOT NULL over a column of
// `table` that only NULL-preserving operators and functions wrap, or an AND/OR of such.
// NVL, DECODE, CASE, concatenation and routine calls are never trusted to keep the NULL.
bool rejectsNullRow(const Expr& condition, const Source& table);

// Needs the select resolved (column references know their source). Throws DbError ORA-01468
// (markers on two tables), ORA-01416 (tables outer-joined to each other), ORA-01719 ("(+)"
// under OR), ORA-25156 ("(+)" in a select with ANSI joins). A select with ANSI joins keeps its
// FROM items as written, each with its own join and ON condition.
JoinPlan planJoins(Select& select, Catalog& catalog);

// What every row of a select's join (its conditions and outer joins as planned) that agrees on
// the values of `columns` (columns of its own FROM items) has in common: the columns whose value
// is the same on all of them, and the FROM items whose row (or NULL row) is the same, through
// primary keys and join equalities as GROUP BY reduction reads them. A select with ANSI joins
// answers only `columns` themselves.
struct Determined {
    std::set<std::pair<const Source*, std::string>> columns;
    std::set<const Source*> rows;
};
Determined determinedBy(Select& select, Catalog& catalog, const std::vector<Expr*>& columns);

}  // namespace platform::db::oracle
