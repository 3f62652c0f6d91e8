#pragma once
// Aggregates one table before it is joined to the others, where the answer stays the same:
//
//   SELECT pa.id, p.nome, SUM(l.peso) FROM pallet pa, produto p, lote l
//    WHERE l.pallet_id = pa.id AND pa.produto_id = p.id AND l.expedido = 0
//    GROUP BY pa.id, p.nome
// is emitted as
//   SELECT pa.id, p.nome, l."_a1" FROM pallet pa, produto p,
//          (SELECT l.pallet_id, SUM(l.peso) "_a1" FROM lote l WHERE l.expedido = 0
//            GROUP BY l.pallet_id) l
//    WHERE l.pallet_id = pa.id AND pa.produto_id = p.id
//
// The engine then sums the lots once per pallet and joins one row per pallet, instead of joining
// every lot to its pallet, product and address and grouping that wide result on every key.
// A query block is rewritten only when all of these hold; any other is left as written (and
// only for an engine whose DialectTraits::aggregateBeforeJoins says it pays there):
//  1. it has a GROUP BY of plain columns of its own FROM items, two or more FROM items joined by
//     commas (no ANSI join), no star in its select list, no ROWNUM, analytic call or GROUPING
//     anywhere, no grouping sets and no CONNECT BY;
//  2. every group function of the block (select list, HAVING, ORDER BY) reads columns of one
//     table R and of no other FROM item, at least one reads a column, none is DISTINCT and none
//     holds a sub-query; no sub-query of the block reads R or holds a group function over the
//     block's FROM items;
//  3. R is a table joined as an inner join: no "(+)" marks it, or a condition throws its NULL row
//     away (an outer-joined R would turn COUNT over its empty side from 0 into NULL);
//  4. outside its group functions the block reads R's columns only plainly (no ROWID): the
//     columns of R in its GROUP BY and in conditions that also read other FROM items are the
//     "kept" columns, grouped on below the join and read above it;
//  5. the kept columns fix one row (or one NULL row) of every other FROM item, through primary
//     keys and NUMBER or DATE equalities (outer_join.h, determinedBy): each row of R then joins
//     the same single row of the rest as every other row of R with its kept values, or none;
//  6. the GROUP BY fixes every kept column: each group of the block is then exactly one row of
//     the aggregate joined to that row, and the block needs no GROUP BY of its own;
//  7. the other FROM items are only joined, not filtered: each condition that reads them and
//     not R is an equality of two of their columns (a join, outer or inner). This keeps the
//     answer either way but decides the cost: a filter of the other items (a product, a chamber,
//     a street) leaves few of R's join keys, which joining first reads alone while the aggregate
//     reads all of R. Measured on the server, the report for one product of 43: 24 ms joined
//     first, 0.43 s summed first, and 79 s when the server, taking the filter for one row, ran
//     the aggregate again for each remaining pallet. Parameters decide how much the report's
//     filters keep, and a translation does not know their values.
// Conditions that read R alone, and those that read no FROM item, filter R below the aggregate;
// the others stay above. The group functions run below as written (the same exact SUM, the same
// COUNT of the same rows); what wraps them (ROUND, arithmetic) stays above, and HAVING becomes a
// condition on the joined row.
//
//   resolveStatement(*st, sql, catalog, paramTypes, dialect.traits());
//   checkStatement(*st, columns);
//   aggregateBeforeJoins(*st, catalog);   // every query block of the statement, nested ones too

#include "platform/db/oracle/ast.h"

namespace platform::db::oracle {

class Catalog;

// Rewrites in place the query blocks of a resolved, checked statement (its query, an INSERT's
// query included) that the rules above allow. Throws what planJoins throws for a block it reads.
void aggregateBeforeJoins(Statement& st, Catalog& catalog);

}  // namespace platform::db::oracle
