/*
 * Turns a resolved select into a JoinPlan: the order of the tables, which joins stay outer, and
 * which conditions go to ON, WHERE and GROUP BY. Planner sorts the WHERE conjuncts by their
 * markers, places the tables, turns outer joins whose NULL row is discarded into inner ones,
 * places again and last shortens GROUP BY. The steps share the table list and the plan, so each
 * relies on those before it. The tests for NULL and for determined columns answer false when
 * unsure, which leaves the statement as written. A select with ANSI joins skips these steps.
 */
#include "platform/db/oracle/outer_join.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "platform/db/db_error.h"
#include "platform/db/oracle/catalog.h"
#include "platform/db/oracle/resolver.h"

namespace platform::db::oracle {

namespace {

using SourceSet = std::set<const Source*>;

// Column references of a condition (sub-queries excluded: they cannot carry markers for us).
void collectColumns(Expr* e, std::vector<Expr*>& out, bool underOr) {
    if (!e) return;
    if (e->kind == ExprKind::Column) {
        // The flag comes from an ancestor, so a marker at any depth below an OR or IN list is
        // refused: b.x(+) = 1 OR b.x(+) = 2 throws, while b.x(+) = 1 alone is collected.
        if (e->outerMarker && underOr)
            throw DbError::oracle(
                1719, "outer join operator (+) not allowed in operand of OR or IN", e->pos);
        out.push_back(e);
        return;
    }
    bool orHere =
        underOr || (e->kind == ExprKind::Binary && e->text == "OR") || e->kind == ExprKind::InList;
    for (auto& a : e->args) collectColumns(a.get(), out, orHere);
}

// Built-in functions that return NULL whenever their first argument is NULL, on the server.
bool keepsNullOfFirstArgument(const Expr& e) {
    // A resolved routine, a qualified name or a quoted one may be a user's own function with the
    // same name, about whose NULL handling nothing is known.
    if (e.routine || e.parts.size() != 1 || e.parts[0].quoted || e.args.empty()) return false;
    // Each name added here must give NULL for a NULL first argument whatever the others are. NVL
    // would break that: an outer join would be turned into an inner one and rows would be lost.
    static const std::set<std::string> kStrict = {
        "UPPER", "LOWER", "INITCAP", "TRIM",      "LTRIM",   "RTRIM",      "LENGTH",  "SUBSTR",
        "INSTR", "LPAD",  "RPAD",    "ABS",       "FLOOR",   "CEIL",       "SIGN",    "ROUND",
        "TRUNC", "MOD",   "TO_CHAR", "TO_NUMBER", "TO_DATE", "ADD_MONTHS", "LAST_DAY"};
    return kStrict.count(e.parts[0].text) > 0;
}

// The value is NULL whenever every column of the tables in `nulls` is NULL.
bool nullWhenNull(const Expr& e, const SourceSet& nulls) {
    // False means not proven, so a kind without a case here costs a missed optimisation but no
    // rows.
    switch (e.kind) {
        case ExprKind::Column:
            return e.source && nulls.count(e.source) > 0;
        case ExprKind::Unary:
            return e.text != "NOT" && nullWhenNull(*e.args[0], nulls);
        case ExprKind::Binary:
            // One NULL operand makes arithmetic NULL, so either side is enough. Concatenation is
            // left out because Oracle reads NULL as empty text there: 'a' || NULL is 'a'.
            if (e.text == "+" || e.text == "-" || e.text == "*" || e.text == "/")
                return nullWhenNull(*e.args[0], nulls) || nullWhenNull(*e.args[1], nulls);
            return false;
        case ExprKind::Func:
            return keepsNullOfFirstArgument(e) && nullWhenNull(*e.args[0], nulls);
        default:
            return false;
    }
}

// Judges a truth value where nullWhenNull judges a plain value. NULL and false both count as
// rejection, since WHERE keeps a row for true alone.
bool rejectsNulls(const Expr& e, const SourceSet& nulls) {
    switch (e.kind) {
        case ExprKind::Binary: {
            const std::string& op = e.text;
            // An AND fails as soon as one side cannot be true; an OR needs both sides to fail, so
            // b.x = 1 OR a.y = 2 does not reject b's NULL row.
            if (op == "AND")
                return rejectsNulls(*e.args[0], nulls) || rejectsNulls(*e.args[1], nulls);
            if (op == "OR")
                return rejectsNulls(*e.args[0], nulls) && rejectsNulls(*e.args[1], nulls);
            if (op == "=" || op == "<>" || op == "!=" || op == "^=" || op == "<" || op == ">" ||
                op == "<=" || op == ">=" || op == "LIKE")
                return nullWhenNull(*e.args[0], nulls) || nullWhenNull(*e.args[1], nulls);
            return false;
        }
        case ExprKind::Between:
            // A NULL bound leaves BETWEEN NULL or false, but NOT BETWEEN may then be true.
            if (e.negated) return nullWhenNull(*e.args[0], nulls);
            return std::any_of(e.args.begin(), e.args.end(),
                               [&](const auto& a) { return nullWhenNull(*a, nulls); });
        case ExprKind::InList:
            // A NULL on the left makes both IN and NOT IN NULL, so negated does not matter. NULLs
            // in the list are not counted, since 5 IN (NULL, 5) is true.
            return nullWhenNull(*e.args[0], nulls);
        case ExprKind::IsNull:
            return e.negated && nullWhenNull(*e.args[0], nulls);
        default:
            return false;
    }
}

// Holds raw pointers into the select's tree, and so does the plan it fills; the select must
// outlive both and keep its FROM items and conditions in place.
struct Planner {
    Select& select;
    Catalog& catalog;
    JoinPlan plan;

    struct Table {
        Source* source = nullptr;
        bool outer = false;
        std::vector<Expr*> on;
        SourceSet needs;  // other tables its ON conditions name
    };
    // In FROM order. It must not grow after the constructor, because the later steps keep pointers
    // to its elements.
    std::vector<Table> tables;

    Planner(Select& s, Catalog& c) : select(s), catalog(c) {
        for (auto& src : select.from) tables.push_back(Table{src.get(), false, {}, {}});
    }

    Table* tableOf(const Source* s) {
        for (Table& t : tables)
            if (t.source == s) return &t;
        return nullptr;
    }

    // With a.id = b.id(+) AND a.x = 1, the first conjunct goes to b's on list, b becomes outer and
    // needs a; the second goes to plan.where.
    void splitMarkedConditions() {
        std::vector<Expr*> conjuncts;
        splitConjuncts(select.where.get(), conjuncts);
        for (Expr* c : conjuncts) {
            std::vector<Expr*> cols;
            collectColumns(c, cols, false);
            Source* marked = nullptr;
            for (Expr* col : cols) {
                if (!col->outerMarker) continue;
                // The same table may be marked several times in one conjunct; a second table may
                // not, as the condition could then belong to either ON clause.
                if (marked && col->source != marked)
                    throw DbError::oracle(
                        1468, "a predicate may reference only one outer-joined table", col->pos);
                marked = col->source;
            }
            Table* t = marked ? tableOf(marked) : nullptr;
            if (!t) {
                plan.where.push_back(c);
                continue;
            }
            t->outer = true;
            t->on.push_back(c);
            // Sources of an enclosing query are left out: they are not placed here, and a table
            // needing one would wait for ever.
            for (Expr* col : cols)
                if (col->source && col->source != marked && tableOf(col->source))
                    t->needs.insert(col->source);
        }
    }

    // The tables whose rows are all NULL whenever `t`'s row is: itself and the outer joins
    // whose ON clause rejects the NULL row of one of those.
    SourceSet nullRowFollowers(const Table& t) {
        // Grows the set until a pass adds nothing. With a.id = b.id(+) AND b.k = c.k(+), a NULL
        // row of b makes b.k = c.k NULL, so c finds no match and joins b in the set.
        SourceSet nulls{t.source};
        for (bool grew = true; grew;) {
            grew = false;
            for (const Table& u : tables) {
                if (!u.outer || nulls.count(u.source)) continue;
                if (std::any_of(u.on.begin(), u.on.end(),
                                [&](Expr* c) { return rejectsNulls(*c, nulls); })) {
                    nulls.insert(u.source);
                    grew = true;
                }
            }
        }
        return nulls;
    }

    // An outer join whose NULL row a WHERE condition throws away anyway is an inner join.
    void demoteRejectedOuterJoins() {
        // Decisions are collected before any is applied, so that each table is judged against the
        // WHERE list and the outer joins as they stood before the first change.
        std::vector<Table*> demoted;
        for (Table& t : tables) {
            if (!t.outer) continue;
            SourceSet nulls = nullRowFollowers(t);
            if (std::any_of(plan.where.begin(), plan.where.end(),
                            [&](Expr* c) { return rejectsNulls(*c, nulls); }))
                demoted.push_back(&t);
        }
        for (Table* t : demoted) {
            t->outer = false;
            // For an inner join, ON and WHERE filter alike, so the conjuncts just move; on is
            // emptied to keep them from being emitted twice.
            plan.where.insert(plan.where.end(), t->on.begin(), t->on.end());
            t->on.clear();
            t->needs.clear();
        }
    }

    // Inner tables keep their FROM order, and after each one the outer joins that have become
    // ready are put in. FROM a, c, b with a.id = b.id(+) gives a, b, c.
    void placeTables() {
        plan.items.clear();
        std::set<const Source*> placed;
        std::vector<Table*> waiting;
        auto ready = [&](const Table& t) {
            return std::all_of(t.needs.begin(), t.needs.end(),
                               [&](const Source* s) { return placed.count(s) > 0; });
        };
        auto place = [&](Table& t) {
            plan.items.push_back(JoinPlan::Item{t.source, t.outer, t.on});
            placed.insert(t.source);
        };
        auto placeReadyOuterJoins = [&] {
            // Starts over after each placement: erase invalidates the iterator, and the new table
            // may have freed one that was passed over earlier.
            for (bool progress = true; progress;) {
                progress = false;
                for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                    if (!ready(**it)) continue;
                    place(**it);
                    waiting.erase(it);
                    progress = true;
                    break;
                }
            }
        };
        for (Table& t : tables)
            if (t.outer) waiting.push_back(&t);
        for (Table& t : tables) {
            if (t.outer) continue;
            place(t);
            placeReadyOuterJoins();
        }
        // Every table marked: the first one that names no other has nothing to be joined to,
        // and its marked conditions filter it as the server does.
        if (plan.items.empty()) {
            auto first =
                std::find_if(waiting.begin(), waiting.end(), [&](Table* t) { return ready(*t); });
            if (first != waiting.end()) {
                Table& t = **first;
                waiting.erase(first);
                // It opens the FROM list, which must begin with an inner item. The change lasts in
                // tables, so the second placement treats it as inner from the start.
                t.outer = false;
                plan.where.insert(plan.where.end(), t.on.begin(), t.on.end());
                t.on.clear();
                place(t);
                placeReadyOuterJoins();
            }
        }
        // What is left waits in a circle, as in a.x(+) = b.x AND b.y(+) = a.y, or behind such a
        // circle.
        if (!waiting.empty())
            throw DbError::oracle(1416, "two tables cannot be outer-joined to each other",
                                  waiting.front()->source->pos);
    }

    // ---- GROUP BY ----------------------------------------------------------------------------
    using ColumnKey = std::pair<const Source*, std::string>;

    bool ownColumn(const Expr& e) const {
        return e.kind == ExprKind::Column && e.source && e.column != "ROWID" &&
               std::any_of(select.from.begin(), select.from.end(),
                           [&](const auto& s) { return s.get() == e.source; });
    }

    // Types whose equality is plain value equality in the emitted statement (text may compare
    // blank-padded, so it does not count).
    static bool exactType(SqlType t) { return t == SqlType::Number || t == SqlType::Date; }

    static bool constant(const Expr& e) {
        return e.kind == ExprKind::Number || e.kind == ExprKind::Param ||
               (e.kind == ExprKind::Column && !e.source && !e.routine);
    }

    // Columns (and rows) whose value is the same on every row of a group that agrees on `kept`.
    Determined determined(const std::vector<Expr*>& kept) {
        // Both sets only grow and are bounded by the columns of the select, so the loop below
        // ends. Example: a.id kept and a.id = b.id in WHERE make b.id known; if that is b's key,
        // b's row and its other columns follow in the same pass.
        std::set<ColumnKey> known;
        std::set<const Source*> rows;
        for (Expr* g : kept)
            if (ownColumn(*g)) known.insert({g->source, g->column});
        auto isKnown = [&](const Expr& e) {
            return constant(e) || (ownColumn(e) && known.count({e.source, e.column}) > 0);
        };
        auto equality = [&](const Expr& c, Expr*& a, Expr*& b) {
            if (c.kind != ExprKind::Binary || c.text != "=") return false;
            a = c.args[0].get();
            b = c.args[1].get();
            return exactType(a->type) && a->type == b->type;
        };
        for (bool grew = true; grew;) {
            const size_t before = known.size() + rows.size();
            // A WHERE equality holds on every row that survives it, both ways.
            for (Expr* c : plan.where) {
                Expr *a, *b;
                if (!equality(*c, a, b)) continue;
                if (ownColumn(*a) && isKnown(*b)) known.insert({a->source, a->column});
                if (ownColumn(*b) && isKnown(*a)) known.insert({b->source, b->column});
            }
            for (const Table& t : tables) {
                if (rows.count(t.source) || t.source->query || t.source->isDual || t.source->named)
                    continue;
                const TableInfo* info = catalog.table(t.source->tableName);
                if (!info || info->primaryKey.empty()) continue;
                bool fixed;
                if (!t.outer) {
                    fixed = std::all_of(info->primaryKey.begin(), info->primaryKey.end(),
                                        [&](const std::string& k) {
                                            return known.count({t.source, k}) > 0;
                                        });
                } else {
                    // An outer join fixes its row (or its NULL row) when the ON clause pins the
                    // whole key to known values and every other value it reads is known.
                    fixed = outerRowFixed(t, *info, isKnown);
                }
                if (!fixed) continue;
                rows.insert(t.source);
                for (const ColumnInfo& c : t.source->columns) known.insert({t.source, c.name});
            }
            grew = known.size() + rows.size() != before;
        }
        return Determined{std::move(known), std::move(rows)};
    }

    template <typename IsKnown>
    bool outerRowFixed(const Table& t, const TableInfo& info, IsKnown isKnown) {
        // With key (id, kind), b.id(+) = a.id AND b.kind(+) = 3 pins both columns once a.id is
        // known.
        std::set<std::string> pinned;
        for (Expr* c : t.on) {
            if (containsSubquery(*c)) return false;
            std::vector<Expr*> cols;
            collectColumns(c, cols, false);
            for (Expr* col : cols)
                if (col->source != t.source && !isKnown(*col)) return false;
            if (c->kind != ExprKind::Binary || c->text != "=") continue;
            Expr* a = c->args[0].get();
            Expr* b = c->args[1].get();
            if (!exactType(a->type) || a->type != b->type) continue;
            if (a->source != t.source) std::swap(a, b);
            if (a->kind == ExprKind::Column && a->source == t.source && b->source != t.source &&
                isKnown(*b))
                pinned.insert(a->column);
        }
        return std::all_of(info.primaryKey.begin(), info.primaryKey.end(),
                           [&](const std::string& k) { return pinned.count(k) > 0; });
    }

    // Drops, from the last to the first, each GROUP BY column the others determine; at least
    // one expression stays (an empty GROUP BY would return a row for no rows at all).
    void reduceGroupBy() {
        std::vector<Expr*> kept;
        for (auto& g : select.groupBy) kept.push_back(g.get());
        // GROUP BY a.id, a.name with key a.id: at k = 1 the kept a.id determines a.name, which
        // goes; a.id is then the last one and stays. Going backwards keeps the lower indexes valid
        // after a removal.
        for (size_t k = kept.size(); k-- > 0;) {
            if (kept.size() == 1 || !ownColumn(*kept[k])) continue;
            std::vector<Expr*> others = kept;
            others.erase(others.begin() + static_cast<long>(k));
            if (determined(others).columns.count({kept[k]->source, kept[k]->column}))
                kept = std::move(others);
        }
        plan.groupBy = std::move(kept);
    }
};

}  // namespace

// Keeps the written order. Parentheses are just a flag on the node, so a AND (b AND c) gives three
// conjuncts, while an OR stays whole.
void splitConjuncts(Expr* e, std::vector<Expr*>& out) {
    if (!e) return;
    if (e->kind == ExprKind::Binary && e->text == "AND") {
        splitConjuncts(e->args[0].get(), out);
        splitConjuncts(e->args[1].get(), out);
    } else {
        out.push_back(e);
    }
}

bool rejectsNullRow(const Expr& condition, const Source& table) {
    return rejectsNulls(condition, SourceSet{&table});
}

// Whether `e` marks a column with "(+)" outside its sub-queries.
bool hasMarker(const Expr* e) {
    if (!e) return false;
    if (e->kind == ExprKind::Column && e->outerMarker) return true;
    return std::any_of(e->args.begin(), e->args.end(),
                       [](const auto& a) { return hasMarker(a.get()); });
}

JoinPlan planJoins(Select& select, Catalog& catalog) {
    const bool ansi = std::any_of(select.from.begin(), select.from.end(),
                                  [](const auto& s) { return s->join != JoinKind::Comma; });
    if (ansi) {
        JoinPlan plan;
        for (auto& src : select.from) {
            if (hasMarker(src->on.get()))
                throw DbError::oracle(
                    25156, "old style outer join (+) cannot be used with ANSI joins", src->pos);
            JoinPlan::Item item{src.get(), false, {}, src->join};
            if (src->on) item.on.push_back(src->on.get());
            plan.items.push_back(std::move(item));
        }
        if (hasMarker(select.where.get()))
            throw DbError::oracle(25156, "old style outer join (+) cannot be used with ANSI joins",
                                  select.where->pos);
        splitConjuncts(select.where.get(), plan.where);
        for (auto& g : select.groupBy) plan.groupBy.push_back(g.get());
        return plan;
    }
    Planner p(select, catalog);
    p.splitMarkedConditions();
    p.placeTables();  // the written joins must be placeable (ORA-01416) before any is demoted
    p.demoteRejectedOuterJoins();
    p.placeTables();
    // Comes last because it reads the final WHERE list and outer flags.
    p.reduceGroupBy();
    return std::move(p.plan);
}

// Repeats the planning of planJoins on a fresh Planner, with the same errors, but leaves GROUP BY
// alone; the plan is dropped once the question is answered.
Determined determinedBy(Select& select, Catalog& catalog, const std::vector<Expr*>& columns) {
    Planner p(select, catalog);
    const bool ansi = std::any_of(select.from.begin(), select.from.end(),
                                  [](const auto& s) { return s->join != JoinKind::Comma; });
    if (ansi) {
        Determined d;
        for (Expr* c : columns)
            if (p.ownColumn(*c)) d.columns.insert({c->source, c->column});
        return d;
    }
    p.splitMarkedConditions();
    p.placeTables();
    p.demoteRejectedOuterJoins();
    p.placeTables();
    return p.determined(columns);
}

}  // namespace platform::db::oracle
