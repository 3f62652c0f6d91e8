/*
 * Walks a resolved statement's query blocks, nested ones first, and moves the group functions of a
 * qualifying block into a derived table that takes the place of the one table they read. For each
 * block rewriteQuery makes a BlockRewrite, whose applies() runs the checks and on the way collects
 * pointers into the block's tree: group function slots, column references, WHERE conjuncts.
 * rewrite() relies on those collections, so it may run only after every check has passed. Sources
 * and collected expressions are recognised by address, which works because moving a unique_ptr
 * leaves its node where it is.
 */
#include "platform/db/oracle/eager_aggregate.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/oracle/outer_join.h"
#include "platform/db/oracle/resolver.h"

namespace platform::db::oracle {

namespace {

// Declared ahead because the three walks call each other: expression to query, query to select,
// select to expression.
template <typename F>
void eachExprOfQuery(QueryExpr& q, F& f);

// Calls f on `e` and every expression below it, sub-queries included.
template <typename F>
void eachExpr(Expr& e, F& f) {
    f(e);
    for (auto& a : e.args) eachExpr(*a, f);
    if (e.query) eachExprOfQuery(*e.query, f);
}

template <typename F>
void eachExprOfSelect(Select& s, F& f) {
    for (auto& item : s.items)
        if (item.expr) eachExpr(*item.expr, f);
    for (auto& src : s.from) {
        if (src->on) eachExpr(*src->on, f);
        if (src->query) eachExprOfQuery(*src->query, f);
    }
    if (s.where) eachExpr(*s.where, f);
    for (auto& g : s.groupBy) eachExpr(*g, f);
    if (s.having) eachExpr(*s.having, f);
}

template <typename F>
void eachExprOfQuery(QueryExpr& q, F& f) {
    for (auto& n : q.with) eachExprOfQuery(*n.query, f);
    for (auto& s : q.selects) eachExprOfSelect(*s, f);
    for (auto& o : q.orderBy) eachExpr(*o.expr, f);
}

// The sub-queries written in an expression, outside the sub-queries themselves.
void subqueriesOf(Expr* e, std::vector<QueryExpr*>& out) {
    if (!e) return;
    if (e->query) out.push_back(e->query.get());
    // The operands are searched even beside a query, as in x IN (SELECT ...), but not the inside
    // of that query: rewriteQuery goes there itself.
    for (auto& a : e->args) subqueriesOf(a.get(), out);
}

// The slots of the group functions of an expression (a sub-query's are its own).
void aggregateSlots(ExprPtr& slot, std::vector<ExprPtr*>& out) {
    if (!slot) return;
    if (isAggregate(*slot)) {
        // The address of the owning pointer is kept so that rewrite() can put a column in the
        // call's place; it holds only while the vectors that own these pointers are not resized.
        // The search stops here, so a group function inside another gets no slot of its own.
        out.push_back(&slot);
        return;
    }
    for (auto& a : slot->args) aggregateSlots(a, out);
}

// The conjuncts of a condition, taken out of it.
void takeConjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
    if (!e) return;
    if (e->kind == ExprKind::Binary && e->text == "AND") {
        takeConjuncts(std::move(e->args[0]), out);
        takeConjuncts(std::move(e->args[1]), out);
    } else {
        // The node keeps its address, by which rewrite() looks it up in inner_; a piece cut
        // differently from those of splitConjuncts would not be found there and would stay above
        // the join.
        out.push_back(std::move(e));
    }
}

// Joins conditions from left to right: a, b, c become (a AND b) AND c. An empty list gives null,
// which means no WHERE clause.
ExprPtr conjunction(std::vector<ExprPtr> parts) {
    ExprPtr out;
    for (ExprPtr& p : parts) {
        if (!out) {
            out = std::move(p);
            continue;
        }
        auto both = std::make_unique<Expr>(ExprKind::Binary, out->pos);
        both->text = "AND";
        both->type = out->type;
        both->height = std::max(out->height, p->height) + 1;
        both->args.push_back(std::move(out));
        both->args.push_back(std::move(p));
        out = std::move(both);
    }
    return out;
}

ExprPtr columnOf(Source* s, const std::string& column, SqlType type, int pos) {
    auto e = std::make_unique<Expr>(ExprKind::Column, pos);
    e->parts = {Name{s->emitAlias, true}, Name{column, true}};
    e->source = s;
    e->column = column;
    e->type = type;
    return e;
}

// Two group function calls that compute the same value on the same rows.
bool sameExpr(const Expr& a, const Expr& b) {
    // Anything holding a sub-query counts as different, which only costs computing a call twice.
    // Sources are compared by address, so equal column names of two FROM items differ.
    if (a.kind != b.kind || a.text != b.text || a.distinct != b.distinct ||
        a.negated != b.negated || a.hasOperand != b.hasOperand || a.hasElse != b.hasElse ||
        a.source != b.source || a.column != b.column || a.pseudo != b.pseudo ||
        a.routine != b.routine || a.type != b.type || a.query || b.query ||
        a.args.size() != b.args.size() || a.parts.size() != b.parts.size())
        return false;
    if (a.kind == ExprKind::Func && a.parts.back().text != b.parts.back().text) return false;
    for (size_t k = 0; k < a.args.size(); ++k)
        if (!sameExpr(*a.args[k], *b.args[k])) return false;
    return true;
}

// Serves one block and one run: the checks fill the members in a fixed order and nothing resets
// them. They hold raw pointers into the block, which stays the owner until rewrite() moves the
// parts.
class BlockRewrite {
  public:
    BlockRewrite(Select& sel, QueryExpr& owner, Catalog& catalog)
        : sel_(sel), owner_(owner), catalog_(catalog) {}

    void run() {
        if (!applies()) return;
        rewrite();
    }

  private:
    Select& sel_;
    QueryExpr& owner_;
    Catalog& catalog_;
    Source* r_ = nullptr;
    std::vector<ExprPtr*> aggregates_;
    std::set<const Expr*> inner_;    // WHERE conjuncts that go below the join
    std::vector<Expr*> refs_;        // R's columns read above the join
    std::vector<std::string> kept_;  // their names, GROUP BY columns first
    std::vector<Expr*> keptExprs_;   // one reference to each
    std::vector<Expr*> groupBy_;

    bool own(const Source* s) const {
        return std::any_of(sel_.from.begin(), sel_.from.end(),
                           [&](const auto& f) { return f.get() == s; });
    }

    // The ORDER BY belongs to the whole query. With one select it can hold this block's group
    // functions and columns, so it is checked and rewritten along with the block; over a UNION it
    // sorts the combined rows and is left out.
    bool orderedHere() const { return owner_.selects.size() == 1; }

    // Every reference is recorded for redirection, but each name is kept once: l.pallet_id read in
    // two conditions gives two entries in refs_ and one in kept_ and keptExprs_, which run in
    // parallel.
    void keep(Expr& col) {
        refs_.push_back(&col);
        if (std::find(kept_.begin(), kept_.end(), col.column) != kept_.end()) return;
        kept_.push_back(col.column);
        keptExprs_.push_back(&col);
    }

    bool applies() {
        if (sel_.groupBy.empty() || sel_.from.size() < 2) return false;
        // Grouping sets, a hierarchy and analytic calls work on the joined, grouped rows.
        if (!sel_.groupingSets.empty() || sel_.connectBy) return false;
        for (const auto& src : sel_.from)
            if (src->join != JoinKind::Comma) return false;
        for (const SelectItem& item : sel_.items)
            if (item.star) return false;
        bool rownum = false;
        auto findRownum = [&](Expr& e) {
            const bool grouping =
                e.kind == ExprKind::Func && e.parts.size() == 1 &&
                (e.parts[0].text == "GROUPING" || e.parts[0].text == "GROUPING_ID");
            // Despite its name the flag also catches analytic calls and GROUPING, and a hit inside
            // a sub-query refuses the block too.
            rownum = rownum || e.pseudo == "ROWNUM" || e.over || grouping;
        };
        eachExprOfSelect(sel_, findRownum);
        if (orderedHere())
            for (auto& o : owner_.orderBy) eachExpr(*o.expr, findRownum);
        if (rownum) return false;
        for (auto& g : sel_.groupBy) {
            if (g->kind != ExprKind::Column || !g->source || !own(g->source) ||
                g->column == "ROWID")
                return false;
            groupBy_.push_back(g.get());
        }
        // The order matters: findTable() sets r_ for the rest, and readsTablePlainly() fills the
        // kept columns that the last two test.
        return findTable() && tableIsInner() && readsTablePlainly() && keptFixTheRest() &&
               groupByFixesKept();
    }

    // Condition 2: the one table every group function reads.
    bool findTable() {
        for (SelectItem& item : sel_.items) aggregateSlots(item.expr, aggregates_);
        aggregateSlots(sel_.having, aggregates_);
        if (orderedHere())
            for (auto& o : owner_.orderBy) aggregateSlots(o.expr, aggregates_);
        bool ok = !aggregates_.empty();
        for (ExprPtr* slot : aggregates_) {
            const Expr& a = **slot;
            if (a.distinct || containsSubquery(a)) return false;
            auto read = [&](Expr& e) {
                // COUNT(*) reads no column and passes without naming a table; beside SUM(l.peso)
                // it moves below and counts the rows of l. Alone it leaves r_ null, and the block
                // is refused.
                if (e.kind != ExprKind::Column || !e.source) return;
                if (!own(e.source) || (r_ && e.source != r_)) ok = false;
                r_ = e.source;
            };
            eachExpr(**slot, read);
        }
        return ok && r_ && !r_->query && !r_->isDual && !r_->dictionaryView && !r_->named &&
               !r_->tableName.empty();
    }

    // Condition 3.
    bool tableIsInner() {
        const JoinPlan plan = planJoins(sel_, catalog_);
        // Asks the join plan instead of looking for the mark, since a marked table may still be
        // planned as an inner join.
        return std::none_of(plan.items.begin(), plan.items.end(),
                            [&](const JoinPlan::Item& i) { return i.source == r_ && i.outer; });
    }

    // Condition 4, and the split of the WHERE clause. A sub-query reading R, or holding a group
    // function over this block's rows (the server computes it here), stops the rewrite.
    bool readsTablePlainly() {
        std::set<const Expr*> skip;
        for (ExprPtr* slot : aggregates_) skip.insert(slot->get());
        bool ok = true;
        auto inSubquery = [&](Expr& e) {
            if (e.kind == ExprKind::Column && e.source == r_) ok = false;
            if (!isAggregate(e)) return;
            auto ownColumn = [&](Expr& c) {
                if (c.kind == ExprKind::Column && c.source && own(c.source)) ok = false;
            };
            eachExpr(e, ownColumn);
        };
        std::function<void(Expr&)> above = [&](Expr& e) {
            if (skip.count(&e)) return;
            if (e.kind == ExprKind::Column && e.source == r_) {
                if (e.column == "ROWID") ok = false;
                keep(e);
            }
            for (auto& a : e.args) above(*a);
            if (e.query) eachExprOfQuery(*e.query, inSubquery);
        };
        for (Expr* g : groupBy_)
            if (g->source == r_) keep(*g);
        std::vector<Expr*> conjuncts;
        splitConjuncts(sel_.where.get(), conjuncts);
        for (Expr* c : conjuncts) {
            bool other = false;
            auto reads = [&](Expr& e) {
                if (e.kind == ExprKind::Column && e.source && own(e.source) && e.source != r_)
                    other = true;
            };
            // The walk enters sub-queries, so a condition whose sub-query reads another FROM item
            // of the block counts as reading it and cannot go below.
            eachExpr(*c, reads);
            if (!other) {
                // Goes below as a whole, so its columns of R are not kept on its account:
                // l.expedido = 0 filters the lots before they are summed, without expedido
                // becoming a grouping column.
                inner_.insert(c);
                continue;
            }
            bool readsTable = false;
            auto readsR = [&](Expr& e) { readsTable = readsTable || e.source == r_; };
            eachExpr(*c, readsR);
            if (!readsTable && !joinsTwoItems(*c)) return false;
            above(*c);
        }
        for (SelectItem& item : sel_.items) above(*item.expr);
        if (sel_.having) above(*sel_.having);
        if (orderedHere())
            for (auto& o : owner_.orderBy) above(*o.expr);
        // GROUP BY references of R go away with the GROUP BY: not redirected.
        refs_.erase(std::remove_if(refs_.begin(), refs_.end(),
                                   [&](Expr* e) {
                                       return std::find(groupBy_.begin(), groupBy_.end(), e) !=
                                              groupBy_.end();
                                   }),
                    refs_.end());
        return ok;
    }

    // Condition 7: an equality of plain columns of two different FROM items.
    bool joinsTwoItems(const Expr& c) const {
        if (c.kind != ExprKind::Binary || c.text != "=") return false;
        const Expr& a = *c.args[0];
        const Expr& b = *c.args[1];
        return a.kind == ExprKind::Column && b.kind == ExprKind::Column && a.source && b.source &&
               a.source != b.source && own(a.source) && own(b.source);
    }

    // Condition 5.
    bool keptFixTheRest() {
        // With no kept column the derived table would have no GROUP BY and would give one row even
        // when no row of R passes, where the block gives none.
        if (keptExprs_.empty()) return false;
        const Determined d = determinedBy(sel_, catalog_, keptExprs_);
        // With id the primary key of both tables, l.pallet_id fixes the pallet pa, and
        // pa.produto_id then fixes the product p, so no row of the aggregate is joined to several
        // rows.
        return std::all_of(sel_.from.begin(), sel_.from.end(), [&](const auto& s) {
            return s.get() == r_ || d.rows.count(s.get()) > 0;
        });
    }

    // Condition 6.
    bool groupByFixesKept() {
        const Determined d = determinedBy(sel_, catalog_, groupBy_);
        // Grouping by pa.id fixes l.pallet_id through their equality. Grouping by p.nome alone
        // would not: the pallets sharing that name would each give a row where the block gives
        // one.
        return std::all_of(kept_.begin(), kept_.end(), [&](const std::string& c) {
            return d.columns.count({r_, c}) > 0;
        });
    }

    const ColumnInfo* columnInfo(const std::string& name) const {
        for (const ColumnInfo& c : r_->columns)
            if (c.name == name) return &c;
        return nullptr;
    }

    void rewrite() {
        auto agg = std::make_unique<Select>();
        agg->pos = sel_.pos;
        auto derived = std::make_unique<Source>();
        // Stays valid after derived is moved into the FROM list; the redirected references point
        // to it.
        Source* d = derived.get();
        d->alias = r_->alias;
        d->emitAlias = r_->emitAlias;
        d->pos = r_->pos;

        auto output = [&](ExprPtr value, const std::string& name) {
            ColumnInfo c;
            if (value->kind == ExprKind::Column)
                if (const ColumnInfo* info = columnInfo(value->column)) c = *info;
            c.name = name;
            c.type = value->type;
            c.longNumber = mayBeLong(*value);
            agg->output.push_back(c);
            SelectItem item;
            item.alias = Name{name, true};
            item.expr = std::move(value);
            agg->items.push_back(std::move(item));
        };
        for (const std::string& k : kept_) {
            const SqlType type = columnInfo(k) ? columnInfo(k)->type : SqlType::Unknown;
            output(columnOf(r_, k, type, r_->pos), k);
            agg->groupBy.push_back(columnOf(r_, k, type, r_->pos));
        }
        // Each group function once below; its places above read its column.
        std::vector<std::pair<const Expr*, std::string>> computed;
        for (ExprPtr* slot : aggregates_) {
            std::string name;
            // SUM(l.peso) in the select list and again in HAVING share _a1; a COUNT(*) after them
            // becomes _a2.
            for (const auto& [e, n] : computed)
                if (sameExpr(*e, **slot)) name = n;
            const SqlType type = (*slot)->type;
            const int pos = (*slot)->pos;
            if (name.empty()) {
                name = "_a" + std::to_string(computed.size() + 1);
                // Recorded before the move on the next line empties the slot. The node lives on in
                // agg, so the pointer stays good for later comparisons.
                computed.emplace_back(slot->get(), name);
                output(std::move(*slot), name);
            }
            *slot = columnOf(d, name, type, pos);
        }
        // An outer-join mark on R stands where a condition made R's join an inner one anyway;
        // above the join that condition may be gone (below it), so the mark goes too.
        for (Expr* e : refs_) {
            e->source = d;
            e->outerMarker = false;
        }

        std::vector<ExprPtr> conjuncts, below, above;
        takeConjuncts(std::move(sel_.where), conjuncts);
        for (ExprPtr& c : conjuncts)
            (inner_.count(c.get()) ? below : above).push_back(std::move(c));
        // Its group functions are plain columns by now, so it can join the WHERE clause; before
        // the loop over aggregates_ it could not.
        if (sel_.having) above.push_back(std::move(sel_.having));
        agg->where = conjunction(std::move(below));
        sel_.where = conjunction(std::move(above));
        // Destroys the nodes that groupBy_ and some of keptExprs_ point to; neither may be read
        // from here on.
        sel_.groupBy.clear();

        for (auto& src : sel_.from) {
            if (src.get() != r_) continue;
            // The table keeps its address inside the new select, so the references moved below
            // still point to it, while the derived table takes its position in the FROM list.
            agg->from.push_back(std::move(src));
            d->columns = agg->output;
            d->query = std::make_unique<QueryExpr>();
            d->query->output = agg->output;
            d->query->selects.push_back(std::move(agg));
            src = std::move(derived);
            break;
        }
    }
};

// Nested queries come before the block that holds them. The derived table a rewrite adds is not
// visited, and would not qualify: it has a single FROM item.
void rewriteQuery(QueryExpr& q, Catalog& catalog) {
    for (NamedQuery& n : q.with) rewriteQuery(*n.query, catalog);
    for (auto& sel : q.selects) {
        std::vector<QueryExpr*> nested;
        for (auto& src : sel->from) {
            if (src->query) nested.push_back(src->query.get());
            subqueriesOf(src->on.get(), nested);
        }
        for (auto& item : sel->items) subqueriesOf(item.expr.get(), nested);
        subqueriesOf(sel->where.get(), nested);
        for (auto& g : sel->groupBy) subqueriesOf(g.get(), nested);
        subqueriesOf(sel->having.get(), nested);
        for (QueryExpr* n : nested) rewriteQuery(*n, catalog);
        BlockRewrite(*sel, q, catalog).run();
    }
    for (auto& o : q.orderBy) {
        std::vector<QueryExpr*> nested;
        subqueriesOf(o.expr.get(), nested);
        for (QueryExpr* n : nested) rewriteQuery(*n, catalog);
    }
}

}  // namespace

void aggregateBeforeJoins(Statement& st, Catalog& catalog) {
    // Only st.query is walked. An INSERT of VALUES has none and is left as it is.
    if (st.query) rewriteQuery(*st.query, catalog);
}

}  // namespace platform::db::oracle
