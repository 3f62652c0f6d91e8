/*
 * Turns a flat FROM list and WHERE condition into an ordered join plan. The condition is cut into
 * conjuncts, and each one is either left in WHERE or attached to the single table it marks,
 * together with the other tables it names. The FROM items are then emitted in written order, an
 * outer-joined one being held back until those tables are out.
 */
#include "platform/db/sqlite/outer_join.h"

#include <algorithm>
#include <set>

#include "platform/db/db_error.h"

namespace platform::db::sqlite {

namespace {

// Column references of a condition (sub-queries excluded: they cannot carry markers for us).
void collectColumns(Expr* e, std::vector<Expr*>& out, bool underOr) {
    if (!e) return;
    if (e->kind == ExprKind::Column) {
        if (e->outerMarker && underOr)
            throw DbError::oracle(1719, "outer join operator (+) not allowed in operand of OR or IN", e->pos);
        out.push_back(e);
        return;
    }
    // The flag is passed down and never cleared, so a marker nested in an AND below an OR is
    // refused too.
    bool orHere = underOr || (e->kind == ExprKind::Binary && e->text == "OR") ||
                  e->kind == ExprKind::InList;
    for (auto& a : e->args) collectColumns(a.get(), out, orHere);
}

}  // namespace

// Recurses left before right, so `a AND (b AND c)` gives a, b, c; a null condition adds nothing.
void splitConjuncts(Expr* e, std::vector<Expr*>& out) {
    if (!e) return;
    if (e->kind == ExprKind::Binary && e->text == "AND") {
        splitConjuncts(e->args[0].get(), out);
        splitConjuncts(e->args[1].get(), out);
    } else {
        out.push_back(e);
    }
}

JoinPlan planJoins(Select& select) {
    JoinPlan plan;
    std::vector<Expr*> conjuncts;
    splitConjuncts(select.where.get(), conjuncts);

    struct Pending {
        std::vector<Expr*> on;
        std::set<Source*> needs;  // other tables the ON conditions name
    };
    // Both vectors are indexed by position in `select.from`.
    std::vector<Pending> pending(select.from.size());
    std::vector<bool> outer(select.from.size(), false);
    auto indexOf = [&](Source* s) {
        for (size_t k = 0; k < select.from.size(); ++k)
            if (select.from[k].get() == s) return static_cast<int>(k);
        return -1;
    };

    for (Expr* c : conjuncts) {
        std::vector<Expr*> cols;
        collectColumns(c, cols, false);
        Source* marked = nullptr;
        for (Expr* col : cols) {
            if (!col->outerMarker) continue;
            if (marked && col->source != marked)
                throw DbError::oracle(1468, "a predicate may reference only one outer-joined table", col->pos);
            marked = col->source;
        }
        int k = marked ? indexOf(marked) : -1;
        // With no marker, or a marked source that is not in this FROM, the conjunct stays a plain
        // filter.
        if (k < 0) {
            plan.where.push_back(c);
            continue;
        }
        outer[static_cast<size_t>(k)] = true;
        pending[static_cast<size_t>(k)].on.push_back(c);
        // Sources outside this FROM are skipped: they are never placed, so needing one would keep
        // the table waiting for good.
        for (Expr* col : cols)
            if (col->source && col->source != marked && indexOf(col->source) >= 0)
                pending[static_cast<size_t>(k)].needs.insert(col->source);
    }

    std::set<Source*> placed;
    std::vector<size_t> waiting;
    auto ready = [&](size_t k) {
        return std::all_of(pending[k].needs.begin(), pending[k].needs.end(),
                           [&](Source* s) { return placed.count(s) > 0; });
    };
    auto place = [&](size_t k) {
        JoinPlan::Item item;
        item.source = select.from[k].get();
        item.outer = outer[k];
        item.on = pending[k].on;
        plan.items.push_back(item);
        placed.insert(item.source);
    };
    auto drainWaiting = [&] {
        bool progress = true;
        while (progress) {
            progress = false;
            for (size_t w = 0; w < waiting.size(); ++w) {
                if (ready(waiting[w])) {
                    place(waiting[w]);
                    waiting.erase(waiting.begin() + static_cast<long>(w));
                    progress = true;
                    // The erase shifts the indexes, so the scan restarts; among ready tables the
                    // earliest written goes first.
                    break;
                }
            }
        }
    };
    for (size_t k = 0; k < select.from.size(); ++k) {
        // The first item of a FROM clause cannot be the right side of a LEFT JOIN.
        if (outer[k] && (!ready(k) || plan.items.empty())) {
            // For `FROM b, a WHERE a.id = b.id(+)`, b needs a and waits; a is placed, then the
            // drain places b, giving a, b.
            waiting.push_back(k);
            continue;
        }
        place(k);
        drainWaiting();
    }
    drainWaiting();
    // With `a.x(+) = b.x AND b.y(+) = a.y` each table needs the other, so neither is ever ready
    // and both are left here.
    if (!waiting.empty())
        throw DbError::oracle(1416, "two tables cannot be outer-joined to each other",
                              select.from[waiting.front()]->pos);
    return plan;
}

}  // namespace platform::db::sqlite
