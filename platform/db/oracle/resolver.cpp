/*
 * Checks a parsed statement against the catalog and writes what it finds into the tree: the FROM
 * item and column behind each name, the type of each expression and the output columns of each
 * query. A query block resolves its FROM items first, then joins, hierarchy, select list and
 * conditions, because names can be looked up only once the items have columns. resolveExpr settles
 * operands before the node that holds them, and names are sought outward through a chain of Scope
 * objects. Block-level flags are saved and restored around nested queries. A broken rule throws
 * DbError and leaves the tree partly annotated.
 */
#include "platform/db/oracle/resolver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/oracle/dictionary_views.h"
#include "platform/db/oracle/formats.h"
#include "platform/db/oracle/functions.h"
#include "platform/db/oracle/lexer.h"

namespace platform::db::oracle {

namespace {

// Starts at part `from`, so for HR.PKG.F and 1 it gives PKG.F; findRoutine uses this to try ever
// shorter names.
std::string dotted(const std::vector<Name>& parts, size_t from = 0) {
    std::string out;
    for (size_t k = from; k < parts.size(); ++k) out += (k > from ? "." : "") + parts[k].text;
    return out;
}

// Each part gets its own quotes, so T.C is reported as "T"."C": invalid identifier.
std::string invalidIdentifierText(const std::vector<Name>& parts) {
    std::string out;
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? "." : "") + ("\"" + parts[k].text + "\"");
    return out + ": invalid identifier";
}

// The characters of a UTF-8 text (its bytes less the continuation bytes).
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// A column a USING or NATURAL join shares between its two sides: named without a qualifier,
// it is the left side's (the right's after a RIGHT JOIN, either's after a FULL JOIN).
struct Shared {
    std::string name;
    Source* left = nullptr;
    Source* right = nullptr;
    JoinKind join = JoinKind::Inner;
};

// What a name can refer to at one query level. `outer` leads to the enclosing query and is null at
// the outermost level. The sources are owned by the statement's tree, and scopes live on the stack
// while their level is being resolved.
struct Scope {
    Scope* outer = nullptr;
    std::vector<Source*> sources;
    std::vector<Shared> shared;
};

// A table's NUMBER column without a precision of at most 15 digits: what is written to it
// is not rounded to fewer digits, so it may hold a long value.
bool mayHoldLong(const ColumnInfo& c) {
    // A precision of 0 means none was declared: NUMBER and NUMBER(20) count as possibly long,
    // NUMBER(12,2) does not.
    return c.type == SqlType::Number && (c.precision == 0 || c.precision > 15);
}

// An integer that fits in 64 bits is not long however many digits it has, so 1234567890123456789
// is not, while 0.1234567890123456 with its 16 decimals is.
bool literalIsLong(const std::string& text) {
    auto d = Decimal::parse(text);
    return d && !d->toInt64() && d->digitCount() > 15;
}

// Holds references to the SQL text, catalog, parameter types and traits, so it must not outlive
// them. It also keeps state for the one statement it resolves, such as the shared columns by node
// address, and is not meant to be used for a second.
class Resolver {
  public:
    Resolver(const std::string& sql, Catalog& catalog, const ParamTypes& types,
             const DialectTraits& traits)
        : sql_(sql), catalog_(catalog), paramTypes_(types), traits_(traits) {}

    // A block calls this again for each statement in its body. Kinds without a case have no names
    // to look up and pass unchanged.
    void resolve(Statement& st) {
        switch (st.kind) {
            case StmtKind::Select:
                resolveQuery(*st.query, nullptr);
                return;
            case StmtKind::Block:
                // Set and not put back: the statements of the block, nested blocks included, all
                // get the larger limit, and the resolver ends with the statement.
                literalLimit_ = kBlockLiteralLimit;
                for (auto& s : st.body) resolve(*s);
                return;
            case StmtKind::Call:
                resolveCall(*st.call);
                return;
            case StmtKind::Delete:
                resolveDelete(st);
                return;
            case StmtKind::Insert:
                resolveInsert(st);
                return;
            case StmtKind::Update:
                resolveUpdate(st);
                return;
            default:
                return;
        }
    }

  private:
    const std::string& sql_;
    Catalog& catalog_;
    const ParamTypes& paramTypes_;
    const DialectTraits& traits_;
    // Counts across the whole statement, not per query block, so the names given to unaliased
    // sub-queries differ at all levels.
    int subqueryCount_ = 0;
    std::vector<NamedQuery*> named_;      // WITH sub-queries in sight, outermost first
    std::vector<NamedQuery*> resolving_;  // WITH sub-queries being resolved
    // Filled by resolveJoins and kept afterwards, because the scope for ORDER BY is built again
    // after the select itself has been resolved.
    std::map<const Select*, std::vector<Shared>> shared_;  // by select, its USING columns
    bool grouped_ = false;  // the query block being resolved has a GROUP BY
    // Whether an analytic call may stand here: in a select list or a query's ORDER BY, outside
    // any group function's or analytic call's arguments.
    bool analyticsHere_ = false;
    // Null in a block without CONNECT BY. LEVEL, CONNECT_BY_ROOT and the like are refused when it
    // is null and record on it what they read when it is not.
    Select* hierarchy_ = nullptr;        // the hierarchical query block being resolved
    bool inHierarchyCondition_ = false;  // resolving its START WITH or CONNECT BY
    // The longest text literal in bytes: SQL's, or PL/SQL's inside a block.
    static constexpr size_t kSqlLiteralLimit = 4000, kBlockLiteralLimit = 32767;
    size_t literalLimit_ = kSqlLiteralLimit;

    // ---- statements ------------------------------------------------------------------
    void resolveCall(Expr& e) {
        // Runs before the routine is looked up, so a call that has a sub-query and an undeclared
        // name reports the sub-query.
        for (const auto& a : e.args)
            if (containsSubquery(*a))
                throw DbError::oracle(6550, "PLS-00405: subquery not allowed in this context",
                                      a->pos);
        const Routine* r = findRoutine(e.parts);
        if (!r)
            throw DbError::oracle(
                6550, "PLS-00201: identifier '" + dotted(e.parts) + "' must be declared", e.pos);
        checkRoutineArgs(*r, e);
        e.routine = r;
        // Arguments see no FROM items. A bare name in them can be a pseudo-column such as SYSDATE
        // or a function callable without arguments, but not a column.
        Scope empty;
        for (auto& a : e.args) resolveExpr(*a, empty);
    }

    // The target is looked up like a FROM item, which also fills the columns the callers check
    // against. Dictionary views can be read but not written, hence the refusal afterwards.
    void resolveTarget(Source& target) {
        resolveTableSource(target);
        if (target.dictionaryView)
            throw DbError::oracle(1031, "insufficient privileges", target.pos);
    }

    // The target is the one item in scope, so the condition may name its columns with or without a
    // qualifier, and a correlated sub-query reaches them through its outer scope.
    void resolveDelete(Statement& st) {
        resolveTarget(*st.target);
        Scope scope;
        scope.sources.push_back(st.target.get());
        if (st.where) resolveExpr(*st.where, scope);
    }

    // The reference points into target.columns, so that vector must stay unchanged while it is
    // used; both callers copy the column at once.
    const ColumnInfo& targetColumn(Source& target, const Name& col) {
        for (const ColumnInfo& c : target.columns)
            if (c.name == col.text) return c;
        throw DbError::oracle(904, "\"" + col.text + "\": invalid identifier", 0);
    }

    void resolveInsert(Statement& st) {
        resolveTarget(*st.target);
        std::vector<ColumnInfo>& cols = st.targetColumns;
        // Without a column list the values go to the table's columns in the order the catalog
        // gives them.
        if (st.columns.empty())
            cols = st.target->columns;
        else
            for (const Name& n : st.columns) cols.push_back(targetColumn(*st.target, n));
        const size_t given = st.query ? 0 : st.values.size();
        if (st.query) {
            // The query gets no outer scope, so it cannot read the target's columns. How many
            // columns it returns is known only once it is resolved, which is why the count is
            // checked after it.
            resolveQuery(*st.query, nullptr);
            countValues(st.query->output.size(), cols.size(), st.pos);
            return;
        }
        // Must come before the loop below, which uses the index of a value to reach into the
        // target columns.
        countValues(given, cols.size(), st.pos);
        Scope empty;
        for (size_t k = 0; k < st.values.size(); ++k) {
            resolveExpr(*st.values[k], empty);
            convertible(*st.values[k], cols[k].type);
        }
    }

    // Three values for two columns raise ORA-00913 and one value for two columns ORA-00947.
    static void countValues(size_t given, size_t columns, int pos) {
        if (given > columns) throw DbError::oracle(913, "too many values", pos);
        if (given < columns) throw DbError::oracle(947, "not enough values", pos);
    }

    void resolveUpdate(Statement& st) {
        resolveTarget(*st.target);
        Scope scope;
        scope.sources.push_back(st.target.get());
        for (Assignment& a : st.assignments) {
            // The column is looked up before its value is resolved, so an unknown column is
            // reported ahead of a fault in the expression. The value sees the target's own
            // columns, as in SET n = n + 1.
            a.target = targetColumn(*st.target, a.column);
            resolveExpr(*a.value, scope);
            convertible(*a.value, a.target.type);
        }
        if (st.where) resolveExpr(*st.where, scope);
    }

    // Whether a value converts implicitly to `target` as the server converts (ORA-00932 when not).
    static void convertible(const Expr& e, SqlType target) {
        const SqlType from = e.type;
        // Unknown is the type of NULL and of a parameter whose type was not given; it passes for
        // each target. What falls through to the error is a number for a date, a date for a
        // number, and a BLOB on one side alone.
        if (from == target || from == SqlType::Unknown || target == SqlType::Unknown) return;
        if ((target == SqlType::Number || target == SqlType::Date) && from == SqlType::Text) return;
        if (target == SqlType::Text && (from == SqlType::Number || from == SqlType::Date)) return;
        inconsistent(target, from, e.pos);
    }

    // ---- queries and expressions -----------------------------------------------------
    // The WITH sub-query a one-part table name means, innermost first; a recursive one read
    // from inside itself gives its first branch's columns.
    NamedQuery* namedQuery(const Source& src) {
        // A name with a schema, such as HR.T, never means a WITH sub-query.
        if (src.table.size() != 1) return nullptr;
        for (auto it = named_.rbegin(); it != named_.rend(); ++it)
            if ((*it)->name.text == src.table[0].text) {
                NamedQuery* n = *it;
                // A sub-query still being resolved can be found only from inside itself, so this
                // read is the recursive one. Its output is empty until its first branch is done,
                // which is how a self-reference in the first branch is recognised.
                if (std::find(resolving_.begin(), resolving_.end(), n) != resolving_.end()) {
                    if (n->columns.empty())
                        throw DbError::oracle(
                            32039, "recursive WITH clause must have column alias list", src.pos);
                    if (n->output.empty())
                        throw DbError::oracle(
                            32040, "recursive WITH clause must use a UNION ALL operation", src.pos);
                    n->recursive = true;
                }
                return n;
            }
        return nullptr;
    }

    void resolveTableSource(Source& src) {
        // WITH names are tried before anything else, so one called DUAL or like a table hides it.
        if (NamedQuery* n = namedQuery(src)) {
            src.named = n;
            src.tableName = n->name.text;
            src.columns = n->output;
            src.emitAlias = src.alias.text.empty() ? src.tableName : src.alias.text;
            return;
        }
        // Only the last part is looked up; a schema written before it does not take part in the
        // search.
        const std::string name = src.table.back().text;
        if (name == "DUAL" && src.table.size() <= 2) {
            src.isDual = true;
            src.tableName = "DUAL";
            src.columns = {ColumnInfo{"DUMMY", SqlType::Text}};
        } else {
            const TableInfo* info = catalog_.table(name);
            // A catalog table hides a dictionary view of the same name, and views are considered
            // only where the dialect's traits offer them.
            const DictionaryView* view =
                info || !traits_.dictionaryViews ? nullptr : dictionaryView(name);
            if (view) {
                src.tableName = view->name;
                src.columns = view->columns;
                src.dictionaryView = view;
            } else {
                if (!info) throw DbError::oracle(942, "table or view does not exist", src.pos);
                src.tableName = info->name;
                src.columns = info->columns;
            }
        }
        src.emitAlias = src.alias.text.empty() ? src.tableName : src.alias.text;
    }

    // A WITH clause's sub-query. A recursive one (that reads itself) has its column names
    // written, its first branch reading no itself, and UNION ALL before the others: its
    // columns are the first branch's, known before the others read them.
    void resolveNamed(NamedQuery& n, Scope* outer) {
        QueryExpr& q = *n.query;
        // Marks the sub-query as open for namedQuery until all of its branches are resolved.
        resolving_.push_back(&n);
        for (size_t k = 0; k < q.selects.size(); ++k) {
            resolveSelect(*q.selects[k], outer);
            // From here on the later branches can read the sub-query by name. In WITH t(n) AS
            // (SELECT 1 ... UNION ALL SELECT n + 1 FROM t ...) the second branch finds the column
            // n, a number.
            if (k == 0) namedOutput(n, q.selects[0]->output);
            // Operator k - 1 joins select k to those before it. The test follows the resolving of
            // the branch because `recursive` is set only when a branch actually reads the name.
            if (k > 0 && n.recursive && q.setOps[k - 1] != "UNION ALL")
                throw DbError::oracle(32040, "recursive WITH clause must use a UNION ALL operation",
                                      n.pos);
        }
        resolving_.pop_back();
        if (n.recursive && q.selects.size() < 2)
            throw DbError::oracle(32040, "recursive WITH clause must use a UNION ALL operation",
                                  n.pos);
        // Its columns as a whole: the branches' types merged, as any compound query's.
        resolveCompoundOutput(q);
        // Replaces the provisional columns of the first branch: a type that was unknown there may
        // have come from a later branch. The written column names are put back over the merged
        // output.
        namedOutput(n, q.output);
        if (!q.orderBy.empty()) resolveOrderBy(q, outer);
    }

    void namedOutput(NamedQuery& n, const std::vector<ColumnInfo>& output) {
        if (!n.columns.empty() && n.columns.size() != output.size())
            throw DbError::oracle(32038,
                                  "number of WITH clause column names does not match number of "
                                  "elements in select list",
                                  n.pos);
        // The column list changes names only; types and the long-number mark stay those of the
        // query.
        n.output = output;
        for (size_t k = 0; k < n.columns.size(); ++k) n.output[k].name = n.columns[k].text;
    }

    void resolveQuery(QueryExpr& q, Scope* outer) {
        // The WITH clause's sub-queries, each seen by those after it, by itself (a recursive
        // one) and by the query.
        const size_t visible = named_.size();
        for (NamedQuery& n : q.with) {
            // The comparison starts at `visible`, so only names of this same clause clash. A name
            // also used by an enclosing WITH is allowed and hides the outer one.
            for (size_t k = visible; k < named_.size(); ++k)
                if (named_[k]->name.text == n.name.text)
                    throw DbError::oracle(32031, "illegal reference of a query name in WITH clause",
                                          n.pos);
            // Pushed before it is resolved, so that the sub-query can find itself and read those
            // defined earlier.
            named_.push_back(&n);
            resolveNamed(n, outer);
        }
        for (auto& sel : q.selects) resolveSelect(*sel, outer);
        resolveCompoundOutput(q);
        resolveOrderBy(q, outer);
        // The names go out of sight with the query that defined them; the sources that read them
        // keep their pointers.
        named_.resize(visible);
    }

    // The output of a query: the first select's names, the types of every select merged.
    static void resolveCompoundOutput(QueryExpr& q) {
        // Taking the first select's output settles the names; the loop then touches only types and
        // marks. SELECT NULL ... UNION SELECT 1 ... gives a number, while a number against a text
        // raises ORA-01790, as no conversion happens here.
        q.output = q.selects.front()->output;
        for (size_t k = 1; k < q.selects.size(); ++k) {
            const auto& out = q.selects[k]->output;
            if (out.size() != q.output.size())
                throw DbError::oracle(1789, "query block has incorrect number of result columns",
                                      q.selects[k]->pos);
            for (size_t c = 0; c < out.size(); ++c) {
                SqlType a = q.output[c].type, b = out[c].type;
                if (a == SqlType::Unknown)
                    q.output[c].type = b;
                else if (b != SqlType::Unknown && a != b)
                    throw DbError::oracle(
                        1790, "expression must have same datatype as corresponding expression",
                        q.selects[k]->pos);
                // One branch with a possibly long number is enough to mark the whole column.
                q.output[c].longNumber = q.output[c].longNumber || out[c].longNumber;
            }
        }
    }

    // ORDER BY: output names and positions first; a single select may also order by any
    // expression over its FROM items.
    void resolveOrderBy(QueryExpr& q, Scope* outer) {
        for (OrderItem& item : q.orderBy) {
            Expr& e = *item.expr;
            if (e.kind == ExprKind::Number) {
                // Positions count from 1, so ORDER BY 3 over two output columns raises ORA-01785.
                int k = std::atoi(e.text.c_str());
                if (k < 1 || k > static_cast<int>(q.output.size()))
                    throw DbError::oracle(
                        1785, "ORDER BY item must be the number of a SELECT-list expression",
                        e.pos);
                // An item accepted by position or by output name is left as it was written,
                // without a source or a type set on it.
                continue;
            }
            if (e.kind == ExprKind::Column && e.parts.size() == 1 &&
                outputIndex(q, e.parts[0].text) >= 0)
                continue;
            // Set operators leave no single FROM list to look into, so nothing but a name or a
            // position can order their result.
            if (q.selects.size() > 1)
                throw DbError::oracle(
                    1785, "ORDER BY item must be the number of a SELECT-list expression", e.pos);
            // The scope used while the select was resolved is gone, so it is built again. The
            // hierarchy is set again for the same reason; without it LEVEL in ORDER BY would be
            // refused.
            Scope scope = scopeOf(*q.selects.front(), outer);
            const bool outerAnalytics = analyticsHere_;
            Select* const outerHierarchy = hierarchy_;
            analyticsHere_ = true;
            hierarchy_ = q.selects.front()->connectBy ? q.selects.front().get() : nullptr;
            resolveExpr(e, scope);
            analyticsHere_ = outerAnalytics;
            hierarchy_ = outerHierarchy;
        }
    }

    // Copies the shared columns recorded for this select, so resolveJoins must have run first
    // wherever the block has joins.
    Scope scopeOf(Select& sel, Scope* outer) {
        Scope s;
        s.outer = outer;
        for (auto& src : sel.from) s.sources.push_back(src.get());
        auto it = shared_.find(&sel);
        if (it != shared_.end()) s.shared = it->second;
        return s;
    }

    // ---- ANSI joins ------------------------------------------------------------------
    // The columns USING and NATURAL joins share, each join's ON condition written for them,
    // then every ON condition resolved.
    void resolveJoins(Select& sel, Scope* outer) {
        // Resolving the ON conditions below may add entries for nested selects while this
        // reference is in use; a std::map keeps references to its elements valid when others are
        // inserted.
        std::vector<Shared>& shared = shared_[&sel];
        size_t groupStart = 0;
        for (size_t k = 0; k < sel.from.size(); ++k) {
            Source& right = *sel.from[k];
            // A comma ends one join and starts the next: in FROM a, b JOIN c USING (id) the column
            // is sought in b and not in a.
            if (right.join == JoinKind::Comma) groupStart = k;
            if (!right.natural && right.usingColumns.empty()) continue;
            // A NATURAL join has no written list, so one is collected in the order of the right
            // item's columns. A name that several earlier items have is added once.
            std::vector<Name> names = right.usingColumns;
            if (right.natural)
                for (const ColumnInfo& c : right.columns)
                    for (size_t j = groupStart; j < k; ++j)
                        if (hasColumn(*sel.from[j], c.name) &&
                            std::none_of(names.begin(), names.end(),
                                         [&](const Name& n) { return n.text == c.name; }))
                            names.push_back(Name{c.name, true});
            // Stays null when a NATURAL join finds no column in common, and the item then carries
            // no join condition.
            ExprPtr on;
            for (const Name& n : names) {
                Source* left = nullptr;
                for (size_t j = groupStart; j < k; ++j) {
                    if (!hasColumn(*sel.from[j], n.text)) continue;
                    if (left) throw DbError::oracle(918, "column ambiguously defined", right.pos);
                    left = sel.from[j].get();
                }
                if (!left || !hasColumn(right, n.text))
                    throw DbError::oracle(904, "\"" + n.text + "\": invalid identifier", right.pos);
                // Built already resolved, with its sources and types filled in, because the second
                // pass over the items skips USING and NATURAL joins. The call to meet is there for
                // its error on types that cannot be compared.
                auto eq = std::make_unique<Expr>(ExprKind::Binary, right.pos);
                eq->text = "=";
                eq->type = SqlType::Number;
                eq->args.push_back(columnOf(*left, n.text, right.pos));
                eq->args.push_back(columnOf(right, n.text, right.pos));
                meet(eq->args[0]->type, eq->args[1]->type, right.pos);
                // Several shared columns grow a chain to the left: for three of them the result is
                // ((c1 AND c2) AND c3).
                if (on) {
                    auto both = std::make_unique<Expr>(ExprKind::Binary, right.pos);
                    both->text = "AND";
                    both->type = SqlType::Number;
                    both->args.push_back(std::move(on));
                    both->args.push_back(std::move(eq));
                    on = std::move(both);
                } else {
                    on = std::move(eq);
                }
                shared.push_back(Shared{n.text, left, &right, right.join});
            }
            right.on = std::move(on);
        }
        // An ON condition sees the items of its own join so far, not those after it or before
        // the comma that starts the join.
        size_t start = 0;
        for (size_t k = 0; k < sel.from.size(); ++k) {
            Source& src = *sel.from[k];
            if (src.join == JoinKind::Comma) start = k;
            if (!src.on || !src.usingColumns.empty() || src.natural) continue;
            Scope scope;
            scope.outer = outer;
            for (size_t j = start; j <= k; ++j) scope.sources.push_back(sel.from[j].get());
            // A shared column is offered only when the join that shares it lies within reach,
            // judged by whether its right item is in this scope. One from a later join would
            // otherwise refer to an item not yet joined.
            for (const Shared& sh : shared)
                if (std::find(scope.sources.begin(), scope.sources.end(), sh.right) !=
                    scope.sources.end())
                    scope.shared.push_back(sh);
            resolveExpr(*src.on, scope);
        }
    }

    static bool hasColumn(const Source& s, const std::string& name) {
        return std::any_of(s.columns.begin(), s.columns.end(),
                           [&](const ColumnInfo& c) { return c.name == name; });
    }

    // A resolved reference to a column of a FROM item.
    static ExprPtr columnOf(Source& s, const std::string& name, int pos) {
        auto e = std::make_unique<Expr>(ExprKind::Column, pos);
        e->parts.push_back(Name{name, true});
        e->source = &s;
        e->column = name;
        for (const ColumnInfo& c : s.columns)
            if (c.name == name) e->type = c.type;
        return e;
    }

    // `e`, a shared column named without a qualifier, as the join gives it.
    static void sharedColumn(Expr& e, const Shared& sh) {
        if (sh.join != JoinKind::Full) {
            // Except after a RIGHT or FULL join the value is the left side's. In a LEFT JOIN
            // without a match the right side is NULL, so reading that side would lose the key.
            Source& side = *(sh.join == JoinKind::Right ? sh.right : sh.left);
            ExprPtr c = columnOf(side, sh.name, e.pos);
            e.source = c->source;
            e.column = c->column;
            e.type = c->type;
            return;
        }
        // In a FULL JOIN either side may be missing, so the node itself turns into COALESCE(left,
        // right). It does not pass through resolveFunction, so its type is set here, and mayBeLong
        // later expects to find COALESCE among the built-in functions.
        e.kind = ExprKind::Func;
        e.parts = {Name{"COALESCE", false}};
        e.args.push_back(columnOf(*sh.left, sh.name, e.pos));
        e.args.push_back(columnOf(*sh.right, sh.name, e.pos));
        e.type = meet(e.args[0]->type, e.args[1]->type, e.pos);
    }

    // An unqualified star over joins that share columns: each shared column once, first, then
    // every other column of each item.
    void expandSharedStar(Select& sel) {
        auto it = shared_.find(&sel);
        // Without shared columns the star is left for resolveSelect, which lists the columns of
        // the items directly.
        if (it == shared_.end() || it->second.empty()) return;
        std::vector<SelectItem> items;
        for (SelectItem& item : sel.items) {
            // A qualified star such as a.* keeps all of that item's columns, the shared ones
            // included.
            if (!item.star || !item.qualifier.empty()) {
                items.push_back(std::move(item));
                continue;
            }
            auto add = [&](ExprPtr e, const std::string& name) {
                SelectItem col;
                col.expr = std::move(e);
                col.alias = Name{name, true};
                items.push_back(std::move(col));
            };
            // With a(id, x) JOIN b(id, y) USING (id), SELECT * becomes id, x, y.
            for (const Shared& sh : it->second) {
                auto e = std::make_unique<Expr>(ExprKind::Column, sel.pos);
                e->parts.push_back(Name{sh.name, true});
                sharedColumn(*e, sh);
                add(std::move(e), sh.name);
            }
            for (auto& src : sel.from)
                for (const ColumnInfo& c : src->columns)
                    if (std::none_of(it->second.begin(), it->second.end(), [&](const Shared& sh) {
                            // The source is compared as well as the name: an item outside the join
                            // that happens to have a column of the same name still contributes it.
                            return sh.name == c.name &&
                                   (sh.left == src.get() || sh.right == src.get());
                        }))
                        add(columnOf(*src, c.name, sel.pos), c.name);
        }
        sel.items = std::move(items);
    }

    void resolveSelect(Select& sel, Scope* outer) {
        for (auto& src : sel.from) {
            if (src->query) {
                // A sub-query in FROM gets no outer scope, so it sees neither its neighbours in
                // the list nor the enclosing query.
                resolveQuery(*src->query, nullptr);
                src->columns = src->query->output;
                src->emitAlias = src->alias.text.empty() ? "_sq" + std::to_string(++subqueryCount_)
                                                         : src->alias.text;
            } else {
                resolveTableSource(*src);
            }
        }
        // Each item its own name in the written statement, though two may share one here.
        for (size_t k = 0; k < sel.from.size(); ++k)
            for (size_t j = 0; j < k; ++j)
                if (sel.from[j]->emitAlias == sel.from[k]->emitAlias)
                    sel.from[k]->emitAlias += "_" + std::to_string(k + 1);
        if (std::any_of(sel.from.begin(), sel.from.end(),
                        [](const auto& s) { return s->join != JoinKind::Comma; })) {
            // Comes before the scope is built, since scopeOf copies the shared columns recorded
            // here, and before the select list is read, since a star may be replaced by single
            // columns.
            resolveJoins(sel, outer);
            expandSharedStar(sel);
        }
        Scope scope = scopeOf(sel, outer);
        const bool outerGrouped = grouped_;
        const bool outerAnalytics = analyticsHere_;
        Select* const outerHierarchy = hierarchy_;
        // Saved above and set for this block alone: a sub-query without its own CONNECT BY gets
        // null and cannot use the LEVEL of the query around it.
        hierarchy_ = sel.connectBy ? &sel : nullptr;
        if (sel.connectBy) resolveHierarchy(sel, scope);
        grouped_ = !sel.groupBy.empty() || !sel.groupingSets.empty();
        for (SelectItem& item : sel.items) {
            analyticsHere_ = true;
            if (item.star) {
                // A star adds the columns of each matching item to the output in FROM order. A
                // qualifier that matches no item is an error rather than an empty list.
                bool any = false;
                for (Source* s : scope.sources) {
                    if (!item.qualifier.empty() && !sourceMatches(*s, item.qualifier)) continue;
                    any = true;
                    for (const ColumnInfo& c : s->columns) sel.output.push_back(c);
                }
                if (!any)
                    throw DbError::oracle(904, invalidIdentifierText(item.qualifier), sel.pos);
                continue;
            }
            // A star's columns come resolved.
            if (!item.expr->source && item.expr->type == SqlType::Unknown)
                resolveExpr(*item.expr, scope);
            ColumnInfo out;
            out.type = item.expr->type;
            out.longNumber = mayBeLong(*item.expr);
            // An alias wins, then a plain column gives its name, and anything else is named by its
            // text. LEVEL is named by what was written, as its column field holds an internal
            // name. CONNECT_BY_ROOT x is a column node too, but it keeps its operand and so takes
            // the heading from its text.
            if (!item.alias.text.empty())
                out.name = item.alias.text;
            else if (item.expr->kind == ExprKind::Column && item.expr->args.empty())
                out.name = item.expr->column.empty() || !item.expr->pseudo.empty()
                               ? item.expr->parts.back().text
                               : item.expr->column;
            else
                out.name = headingOf(item.textStart, item.textEnd);
            sel.output.push_back(out);
        }
        // Analytic calls are accepted in the select list above but not in WHERE, GROUP BY or
        // HAVING.
        analyticsHere_ = false;
        if (sel.where) resolveExpr(*sel.where, scope);
        for (auto& g : sel.groupBy) resolveExpr(*g, scope);
        if (sel.having) resolveExpr(*sel.having, scope);
        // The enclosing block goes on being resolved after this one, so it needs its own three
        // values back.
        grouped_ = outerGrouped;
        analyticsHere_ = outerAnalytics;
        hierarchy_ = outerHierarchy;
    }

    // ---- hierarchical queries ------------------------------------------------------------
    // START WITH, CONNECT BY and ORDER SIBLINGS BY over the block's one FROM item.
    void resolveHierarchy(Select& sel, Scope& scope) {
        // The hierarchy's columns are attached to the one FROM item, which is why a join is
        // refused here.
        if (sel.from.size() != 1)
            throw DbError::oracle(3001, "unimplemented feature: CONNECT BY over a join", sel.pos);
        analyticsHere_ = false;
        inHierarchyCondition_ = true;
        if (sel.startWith) resolveExpr(*sel.startWith, scope);
        resolveExpr(*sel.connectBy, scope);
        inHierarchyCondition_ = false;
        // The condition flag is already off, so ORDER SIBLINGS BY may use values that START WITH
        // and CONNECT BY may not, such as CONNECT_BY_ISLEAF.
        for (OrderItem& item : sel.siblingsOrder) resolveExpr(*item.expr, scope);
    }

    // LEVEL, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE: columns of the hierarchy the block reads.
    void hierarchyPseudoColumn(Expr& e, const std::string& name) {
        if (!hierarchy_)
            throw DbError::oracle(1788, "CONNECT BY clause required in this query block", e.pos);
        if (name == "CONNECT_BY_ISCYCLE" && !hierarchy_->nocycle)
            throw DbError::oracle(
                30930, "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudo column", e.pos);
        // LEVEL is accepted within the conditions; the other two pseudo-columns are refused there
        // by name.
        if (name != "LEVEL" && inHierarchyCondition_)
            throw DbError::oracle(3001, "unimplemented feature: " + name + " in CONNECT BY", e.pos);
        // The node then reads like a column of the hierarchy's FROM item, under an internal name,
        // while `pseudo` keeps the written one. The marks set below record on the select that the
        // leaf or cycle column is read.
        e.pseudo = name;
        e.source = hierarchy_->from.front().get();
        e.column = name == "LEVEL" ? "_lvl" : name == "CONNECT_BY_ISLEAF" ? "_leaf" : "_cycle";
        e.type = SqlType::Number;
        if (name == "CONNECT_BY_ISLEAF") hierarchy_->readsLeaf = true;
        if (name == "CONNECT_BY_ISCYCLE") hierarchy_->readsCycle = true;
    }

    // CONNECT_BY_ROOT x and SYS_CONNECT_BY_PATH(x, separator), their operands resolved: a value
    // carried down the hierarchy, read as one of its columns.
    void carriedValue(Expr& e, const std::string& name, int outsideCode, const char* outsideText) {
        // The caller supplies the error for use outside a hierarchy, because the operator and the
        // function report different codes.
        if (!hierarchy_) throw DbError::oracle(outsideCode, outsideText, e.pos);
        if (inHierarchyCondition_) {
            if (name == "CONNECT_BY_ROOT")
                throw DbError::oracle(30007,
                                      "CONNECT BY ROOT operator is not supported in the START WITH "
                                      "or in the CONNECT BY condition",
                                      e.pos);
            throw DbError::oracle(outsideCode, outsideText, e.pos);
        }
        e.type = name == "CONNECT_BY_ROOT" ? e.args[0]->type : SqlType::Text;
        if (e.type == SqlType::Blob) inconsistent(SqlType::Unknown, SqlType::Blob, e.pos);
        // Only the kind changes and the operands stay in `args`, which is where the value to carry
        // is found and what keeps the select list from naming it like a plain column.
        e.kind = ExprKind::Column;
        e.pseudo = name;
        e.source = hierarchy_->from.front().get();
        // The select keeps a pointer to this node, so the node must stay at its address. The name
        // comes from the size after adding: the first carried value is _x1, the second _x2.
        hierarchy_->carried.push_back(&e);
        e.column = "_x" + std::to_string(hierarchy_->carried.size());
    }

    // The column name the server gives an unaliased expression: its text, upper-cased, blanks
    // outside string literals removed.
    std::string headingOf(int start, int end) const {
        // a + 'b c' gives A+'b c': blanks go and letters rise outside the literal, while its
        // inside is kept. Double quotes are dropped and the text between them is kept as written.
        std::string out;
        bool inString = false, inQuoted = false;
        for (int k = start; k < end && k < static_cast<int>(sql_.size()); ++k) {
            char c = sql_[static_cast<size_t>(k)];
            // q'x...x' as written: its quotes inside are text.
            if (!inString && !inQuoted && (c == 'q' || c == 'Q') && k + 2 < end &&
                sql_[static_cast<size_t>(k) + 1] == '\'') {
                const char open = sql_[static_cast<size_t>(k) + 2];
                const char close = quoteClosing(open);
                const size_t stop = sql_.find(std::string{close, '\''}, static_cast<size_t>(k) + 3);
                // If the closing pair is not found before `end`, the q is handled as an ordinary
                // character by the code below.
                if (stop != std::string::npos && stop + 2 <= static_cast<size_t>(end)) {
                    out += 'Q';
                    out += sql_.substr(static_cast<size_t>(k) + 1,
                                       stop + 2 - static_cast<size_t>(k) - 1);
                    // The loop's own increment then steps past the closing quote.
                    k = static_cast<int>(stop) + 1;
                    continue;
                }
            }
            if (c == '\'' && !inQuoted)
                inString = !inString;
            else if (c == '"' && !inString) {
                inQuoted = !inQuoted;
                continue;
            }
            if (!inString && !inQuoted && std::isspace(static_cast<unsigned char>(c))) continue;
            out += (inQuoted || inString)
                       ? c
                       : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // The cut is by bytes, so it can fall inside a multi-byte character; only dialects with
        // the trait below remove the broken piece.
        out = out.substr(0, 30);
        if (traits_.wholeCharacterNames) {
            // Back to the start of the last character; drop it unless it is complete.
            size_t lead = out.size();
            while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) --lead;
            // `lead` is one past the last byte that starts a character, and the bytes from there
            // to the end are compared with the length that byte announces. If byte 30 starts a
            // two-byte character, 1 is less than 2 and it is dropped.
            if (lead > 0) {
                const unsigned char c = static_cast<unsigned char>(out[lead - 1]);
                const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (out.size() - (lead - 1) < length) out.erase(lead - 1);
            }
        }
        return out;
    }

    // Tries the full name first and then drops parts from the left: HR.PKG.F, PKG.F, F. The first
    // one the catalog knows is taken, and null means none is.
    const Routine* findRoutine(const std::vector<Name>& parts) const {
        for (size_t from = 0; from < parts.size(); ++from)
            if (const Routine* r = catalog_.routine(dotted(parts, from))) return r;
        return nullptr;
    }

    static void checkRoutineArgs(const Routine& r, const Expr& e) {
        int n = static_cast<int>(e.args.size());
        if (n < r.minArgs || n > r.maxArgs)
            throw DbError::oracle(
                6550, "PLS-00306: wrong number or types of arguments in call to '" + r.name + "'",
                e.pos);
    }

    // Leaves `e` untouched when nothing matches. ROWID exists without being in the column list,
    // but only for an actual table, not for DUAL, a sub-query or a WITH name; a listed column of
    // that name comes first.
    bool findColumn(Source& s, const std::string& name, Expr& e) {
        for (const ColumnInfo& c : s.columns) {
            if (c.name == name) {
                e.source = &s;
                e.column = c.name;
                e.type = c.type;
                return true;
            }
        }
        if (name == "ROWID" && !s.isDual && !s.query && !s.named) {
            e.source = &s;
            e.column = "ROWID";
            e.type = SqlType::Text;
            return true;
        }
        return false;
    }

    void resolveColumn(Expr& e, Scope& scope) {
        const auto& parts = e.parts;
        if (parts.size() == 1) {
            const std::string& name = parts[0].text;
            // The nearest query level that knows the name wins, so an inner column hides an outer
            // one. Pseudo-columns and routines are tried only after all levels, so a column called
            // USER or LEVEL comes before them.
            for (Scope* s = &scope; s; s = s->outer) {
                // Must precede the search of the items, where a shared column would be found on
                // both sides and reported as ambiguous.
                for (const Shared& sh : s->shared)
                    if (sh.name == name) {
                        sharedColumn(e, sh);
                        return;
                    }
                int found = 0;
                // The match is kept aside until the whole level has been searched, so a second
                // item with the same column raises ORA-00918 instead of being overlooked.
                Expr probe(ExprKind::Column);
                for (Source* src : s->sources) {
                    if (name == "ROWID" && !parts[0].quoted) continue;
                    Expr tmp(ExprKind::Column);
                    if (findColumn(*src, name, tmp)) {
                        if (++found > 1)
                            throw DbError::oracle(918, "column ambiguously defined", e.pos);
                        probe.source = tmp.source;
                        probe.column = tmp.column;
                        probe.type = tmp.type;
                    }
                }
                if (found) {
                    e.source = probe.source;
                    e.column = probe.column;
                    e.type = probe.type;
                    return;
                }
                // Each table has a ROWID, so the bare word is taken only where the level has a
                // single item; otherwise the search moves outward.
                if (name == "ROWID" && !parts[0].quoted && s->sources.size() == 1 &&
                    findColumn(*s->sources[0], name, e))
                    return;
            }
            // A quoted name is never a pseudo-column: "SYSDATE" in double quotes can be only a
            // column or a routine.
            if (!parts[0].quoted) {
                if (name == "USER") {
                    e.pseudo = name;
                    e.type = SqlType::Text;
                    return;
                }
                if (name == "SYSDATE") {
                    e.pseudo = name;
                    e.type = SqlType::Date;
                    return;
                }
                if (name == "LEVEL" || name == "CONNECT_BY_ISLEAF" ||
                    name == "CONNECT_BY_ISCYCLE") {
                    hierarchyPseudoColumn(e, name);
                    return;
                }
                if (name == "ROWNUM") {
                    if (hierarchy_)
                        throw DbError::oracle(
                            3001, "unimplemented feature: ROWNUM in a hierarchical query", e.pos);
                    e.pseudo = name;
                    e.type = SqlType::Number;
                    return;
                }
                if (isUnsupportedPseudoColumn(name))
                    throw DbError::oracle(3001, "unimplemented feature: " + name, e.pos);
            }
        } else {
            // The last part is the column and those before it name the item, as T or HR.T.
            std::vector<Name> qualifier(parts.begin(), parts.end() - 1);
            for (Scope* s = &scope; s; s = s->outer) {
                for (Source* src : s->sources) {
                    if (!sourceMatches(*src, qualifier)) continue;
                    // Two items of one name (a table written twice without an alias).
                    for (Source* other : s->sources)
                        if (other != src && sourceMatches(*other, qualifier))
                            throw DbError::oracle(918, "column ambiguously defined", e.pos);
                    for (const Shared& sh : s->shared)
                        if (sh.name == parts.back().text && (sh.left == src || sh.right == src))
                            throw DbError::oracle(
                                25154, "column part of USING clause cannot have qualifier", e.pos);
                    if (findColumn(*src, parts.back().text, e)) return;
                    // Once the qualifier has matched an item, a missing column is final: an outer
                    // item of the same name is not tried.
                    throw DbError::oracle(904, invalidIdentifierText(parts), e.pos);
                }
            }
        }
        // No column fits, so the name may be a function called without parentheses. A procedure,
        // or a function that needs arguments, is reported like an unknown name.
        if (const Routine* r = findRoutine(parts)) {
            if (r->procedure || r->minArgs > 0)
                throw DbError::oracle(904, invalidIdentifierText(parts), e.pos);
            e.routine = r;
            e.type = r->result;
            return;
        }
        throw DbError::oracle(904, invalidIdentifierText(parts), e.pos);
    }

    // Operands are resolved in the first switch and the node is typed from them in the second,
    // except for the kinds that return early. Conditions get the type Number, as SqlType is used
    // here without a type for truth values. The node may be rewritten in place, so a caller must
    // not rely on the kind it passed in.
    void resolveExpr(Expr& e, Scope& scope) {
        switch (e.kind) {
            case ExprKind::Null:
                e.type = SqlType::Unknown;
                return;
            case ExprKind::Number:
                e.type = SqlType::Number;
                return;
            case ExprKind::String:
                e.type = SqlType::Text;
                if (e.text.size() > literalLimit_)
                    throw DbError::oracle(1704, "string literal too long", e.pos);
                return;
            case ExprKind::Star:
                return;
            // The name is folded before the lookup, so :id and :ID have the same type. Without a
            // lookup function the type stays unknown, which fits wherever types are compared.
            case ExprKind::Param: {
                std::string name = foldParam(e.text);
                e.type = paramTypes_ ? paramTypes_(name) : SqlType::Unknown;
                return;
            }
            case ExprKind::Column:
                resolveColumn(e, scope);
                // The "(+)" mark belongs on a column of a FROM item; on a name that has none, such
                // as SYSDATE, it is refused.
                if (e.outerMarker && !e.source)
                    throw DbError::oracle(936, "missing expression", e.pos);
                return;
            case ExprKind::Row:
                // A row reaches this point only outside the left side of IN (SELECT ...), which
                // resolveRowIn handles without passing the row itself here.
                throw DbError::oracle(907, "missing right parenthesis", e.pos);
            case ExprKind::InQuery:
                if (e.args[0]->kind == ExprKind::Row) return resolveRowIn(e, scope);
                [[fallthrough]];
            case ExprKind::Subquery:
            case ExprKind::Exists:
                for (auto& a : e.args) resolveExpr(*a, scope);
                // The current scope becomes the query's outer one, which is what lets a correlated
                // sub-query read this level's columns.
                resolveQuery(*e.query, &scope);
                if (e.kind == ExprKind::Subquery) {
                    if (e.query->output.size() != 1)
                        throw DbError::oracle(913, "too many values", e.pos);
                    e.type = e.query->output[0].type;
                } else {
                    e.type = SqlType::Number;
                }
                return;
            case ExprKind::Func:
                resolveCallOperands(e, scope);
                break;
            default:
                for (auto& a : e.args) resolveExpr(*a, scope);
                break;
        }
        switch (e.kind) {
            case ExprKind::Unary:
                // PRIOR reads its operand from the parent row, so the type is the operand's own.
                if (e.text == "PRIOR") {
                    e.type = e.args[0]->type;
                    return;
                }
                if (e.text == "CONNECT_BY_ROOT")
                    return carriedValue(e, e.text, 1788,
                                        "CONNECT BY clause required in this query block");
                e.type = SqlType::Number;
                if (e.text != "NOT" && e.args[0]->type == SqlType::Date)
                    inconsistent(SqlType::Number, SqlType::Date, e.pos);
                if (e.text != "NOT") notRowid(*e.args[0], "NUMBER");
                return;
            case ExprKind::Binary: {
                SqlType a = e.args[0]->type, b = e.args[1]->type;
                if (e.text == "||")
                    e.type = SqlType::Text;
                else if (e.text == "+" || e.text == "-") {
                    // DATE - DATE is a number, DATE + 1 and 1 + DATE are dates, and 1 - DATE and
                    // DATE + DATE are refused. An operand of unknown type next to a date goes by
                    // the same rules as a number.
                    if (a == SqlType::Date && b == SqlType::Date) {
                        if (e.text == "+") inconsistent(SqlType::Number, SqlType::Date, e.pos);
                        e.type = SqlType::Number;
                    } else if (a == SqlType::Date || (b == SqlType::Date && e.text == "+")) {
                        e.type = SqlType::Date;
                    } else if (b == SqlType::Date) {
                        inconsistent(SqlType::Number, SqlType::Date, e.pos);
                    } else {
                        e.type = SqlType::Number;
                    }
                } else if (e.text == "*" || e.text == "/") {
                    if (a == SqlType::Date || b == SqlType::Date)
                        inconsistent(SqlType::Number, SqlType::Date, e.pos);
                    e.type = SqlType::Number;
                } else {
                    e.type = SqlType::Number;  // conditions
                    // A BLOB is compared by no operator; the others meet at one type.
                    if (e.text != "AND" && e.text != "OR") {
                        if (a == SqlType::Blob || b == SqlType::Blob)
                            inconsistent(SqlType::Unknown, SqlType::Blob, e.pos);
                        if (e.text != "LIKE") meet(a, b, e.pos);
                    }
                }
                if (e.text == "+" || e.text == "-" || e.text == "*" || e.text == "/")
                    for (const auto& arg : e.args)
                        if (arg->type != SqlType::Date) notRowid(*arg, "NUMBER");
                if (e.text == "LIKE" && e.args.size() > 2 && e.args[2]->kind == ExprKind::String &&
                    characters(e.args[2]->text) != 1)
                    throw DbError::oracle(1425,
                                          "escape character must be character string of length 1",
                                          e.args[2]->pos);
                return;
            }
            case ExprKind::Case: {
                // With an operand the arguments are operand, value, result, value, result, ..., so
                // results start at 2; without one they start at 1. A final ELSE is not reached by
                // steps of two and is looked at last. The first result with a known type gives the
                // type of the whole, so CASE WHEN ... THEN NULL ELSE 1 END is a number.
                size_t first = e.hasOperand ? 2 : 1;
                for (size_t k = first; k < e.args.size(); k += 2)
                    if (e.type == SqlType::Unknown) e.type = e.args[k]->type;
                if (e.hasElse && e.type == SqlType::Unknown) e.type = e.args.back()->type;
                return;
            }
            case ExprKind::Func:
                resolveFunction(e);
                return;
            default:
                e.type = SqlType::Number;
                return;
        }
    }

    // (a, b) IN (SELECT x, y ...): as many columns as values, each pair of one type (the
    // engines compare rows without converting).
    void resolveRowIn(Expr& e, Scope& scope) {
        // The row is taken apart here and its values are resolved one by one, since resolveExpr
        // refuses a row as such.
        Expr& row = *e.args[0];
        for (auto& a : row.args) resolveExpr(*a, scope);
        resolveQuery(*e.query, &scope);
        const size_t n = e.query->output.size();
        if (n != row.args.size())
            throw DbError::oracle(n > row.args.size() ? 913 : 947,
                                  n > row.args.size() ? "too many values" : "not enough values",
                                  e.pos);
        for (size_t k = 0; k < n; ++k) {
            const SqlType a = row.args[k]->type, b = e.query->output[k].type;
            // Two refusals in turn: meet reports types that never compare, such as a date with a
            // number, and the test after it refuses pairs that would need a conversion, such as a
            // number with a text.
            meet(a, b, row.args[k]->pos);
            if (a != b && a != SqlType::Unknown && b != SqlType::Unknown)
                throw DbError::oracle(
                    3001, "unimplemented feature: a row compared with columns of other types",
                    row.args[k]->pos);
        }
        e.type = SqlType::Number;
    }

    // CAST(x AS type): NUMBER, NUMBER(p[, s]), INTEGER, VARCHAR2(n), DATE.
    void resolveCast(Expr& e) {
        const SqlType from = e.args[0]->type;
        const std::string& to = e.text;
        // INTEGER and NUMBER are both numbers here; `text` still tells them apart for the size
        // checks below.
        e.type = to == "DATE" ? SqlType::Date : to == "VARCHAR2" ? SqlType::Text : SqlType::Number;
        if (from == SqlType::Blob) inconsistent(e.type, from, e.pos);
        if ((e.type == SqlType::Number && from == SqlType::Date) ||
            (e.type == SqlType::Date && from == SqlType::Number))
            inconsistent(e.type, from, e.pos);
        // The first argument is the value and the rest are the sizes. NUMBER(10, 2) gives 2 sizes,
        // with 10 at index 1 and 2 at index 2, and VARCHAR2 must have exactly one.
        const size_t sizes = e.args.size() - 1;
        auto size = [&](size_t k) { return std::atoi(e.args[k]->text.c_str()); };
        if ((to == "VARCHAR2" && sizes != 1) || (to == "NUMBER" && sizes > 2) ||
            ((to == "DATE" || to == "INTEGER") && sizes > 0))
            throw DbError::oracle(907, "missing right parenthesis", e.pos);
        if (to == "VARCHAR2" && (size(1) < 1 || size(1) > 4000))
            throw DbError::oracle(910, "specified length too long for its datatype", e.pos);
        if (to == "NUMBER" && sizes > 0 && (size(1) < 1 || size(1) > 38))
            throw DbError::oracle(1727, "numeric precision specifier is out of range (1 to 38)",
                                  e.pos);
        if (to == "NUMBER" && sizes > 1 && (size(2) < -84 || size(2) > 127))
            throw DbError::oracle(1728, "numeric scale specifier is out of range (-84 to 127)",
                                  e.pos);
    }

    // A call's arguments and window: no analytic call inside a group function's or another
    // analytic call's arguments, nor outside a select list or ORDER BY (ORA-30483).
    void resolveCallOperands(Expr& e, Scope& scope) {
        const OracleFunction* f = builtin(e);
        if (e.over && !analyticsHere_)
            throw DbError::oracle(30483, "window functions are not allowed here", e.pos);
        const bool outer = analyticsHere_;
        // Switched off before the operands are visited, so an analytic call inside SUM(...) or
        // inside another analytic call meets the refusal above. The old value is put back for the
        // siblings that follow.
        if (e.over || (f && f->aggregate)) analyticsHere_ = false;
        forEachOperand(e, [&](Expr& a) { resolveExpr(a, scope); });
        analyticsHere_ = outer;
    }

    // What an analytic call's function allows of its window.
    static void checkWindow(const OracleFunction& f, const Expr& e) {
        // Without an OVER clause a function passes unless it exists only as an analytic one. A
        // function that is neither a group function nor analytic may not have the clause at all.
        const Window* w = e.over.get();
        if (!w) {
            if (f.window != WindowUse::None)
                throw DbError::oracle(30484, "missing OVER clause for this function", e.sourceEnd);
            return;
        }
        if (!f.aggregate && f.window == WindowUse::None)
            throw DbError::oracle(923, "FROM keyword not found where expected", w->pos);
        // An order makes no sense to functions that look at their whole partition, nor together
        // with DISTINCT.
        if (!w->orderBy.empty() && (f.window == WindowUse::Partition || e.distinct))
            throw DbError::oracle(30487, "ORDER BY not allowed here", w->pos);
        // A frame is counted along an order, so it needs one even where the function by itself
        // does not.
        if ((f.window == WindowUse::Ordered || w->framed) && w->orderBy.empty())
            throw DbError::oracle(30485, "missing ORDER BY expression in the OVER clause", w->pos);
        if (w->framed && (f.window == WindowUse::Ordered || f.window == WindowUse::Partition))
            throw DbError::oracle(907, "missing right parenthesis", w->pos);
        if (e.distinct)
            throw DbError::oracle(3001, "unimplemented feature: DISTINCT in an analytic function",
                                  e.pos);
        if (!w->framed) return;
        using B = FrameBound;
        if (w->start.kind == B::UnboundedFollowing || w->end.kind == B::UnboundedPreceding)
            throw DbError::oracle(30486, "invalid window aggregation group in the OVER clause",
                                  w->pos);
        // The frame's ends in order along the partition.
        auto rank = [](const B& b) {
            return b.kind == B::UnboundedPreceding || b.kind == B::Preceding ? 0
                   : b.kind == B::CurrentRow                                 ? 1
                                                                             : 2;
        };
        // Only the kinds of the bounds are ranked, not their offsets: CURRENT ROW to 1 PRECEDING
        // ranks 1 against 0 and is refused.
        if (rank(w->start) > rank(w->end))
            throw DbError::oracle(3001,
                                  "unimplemented feature: a window frame that ends before it "
                                  "starts",
                                  w->pos);
        for (const B* b : {&w->start, &w->end}) {
            if (!b->offset) continue;
            if (b->offset->kind != ExprKind::Number)
                throw DbError::oracle(
                    3001, "unimplemented feature: a window offset that is not a number literal",
                    b->offset->pos);
            // A RANGE offset is added to the ordering value itself, so there must be exactly one
            // and it must be a number. ROWS counts rows and has neither need.
            if (!w->rows && w->orderBy.size() != 1)
                throw DbError::oracle(30486, "invalid window aggregation group in the OVER clause",
                                      w->pos);
            if (!w->rows && w->orderBy[0].expr->type != SqlType::Number)
                throw DbError::oracle(
                    3001, "unimplemented feature: a RANGE offset over a value that is no number",
                    b->offset->pos);
        }
    }

    // SYS_CONTEXT('USERENV', 'SESSION_USER' | 'CURRENT_USER' | 'CURRENT_SCHEMA' |
    // 'SESSION_SCHEMA'): the session's user, whose schema is its own (the layer sets no other
    // current schema). Other namespaces and parameters are refused by name.
    void resolveSysContext(Expr& e) {
        if (e.args.size() < 2 || e.args.size() > 3)
            throw DbError::oracle(909, "invalid number of arguments", e.pos);
        if (e.args[0]->kind != ExprKind::String || e.args[1]->kind != ExprKind::String)
            throw DbError::oracle(
                3001, "unimplemented feature: SYS_CONTEXT of an argument that is not a literal",
                e.pos);
        auto upper = [](std::string s) {
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return s;
        };
        const std::string space = upper(e.args[0]->text), parameter = upper(e.args[1]->text);
        if (space != "USERENV")
            throw DbError::oracle(3001, "unimplemented feature: SYS_CONTEXT of namespace " + space,
                                  e.pos);
        if (parameter != "SESSION_USER" && parameter != "CURRENT_USER" &&
            parameter != "CURRENT_SCHEMA" && parameter != "SESSION_SCHEMA")
            throw DbError::oracle(
                3001, "unimplemented feature: SYS_CONTEXT('USERENV', '" + parameter + "')", e.pos);
        // The call is turned into the USER pseudo-column, so later stages have one case for both.
        // Its arguments stay in place, which makes the select list name it by its text rather than
        // as USER.
        e.kind = ExprKind::Column;
        e.pseudo = "USER";
        e.type = SqlType::Text;
    }

    void resolveFunction(Expr& e) {
        // CAST and the two hierarchy and context functions below have rules of their own and leave
        // before the table of built-in functions is consulted.
        if (e.pseudo == "CAST") return resolveCast(e);
        if (e.parts.size() == 1 && !e.parts[0].quoted && e.parts[0].text == "SYS_CONTEXT" &&
            !e.over)
            return resolveSysContext(e);
        if (e.parts.size() == 1 && !e.parts[0].quoted && e.parts[0].text == "SYS_CONNECT_BY_PATH") {
            if (e.args.size() != 2 || e.distinct || e.over)
                throw DbError::oracle(909, "invalid number of arguments", e.pos);
            return carriedValue(e, "SYS_CONNECT_BY_PATH", 30002,
                                "SYS_CONNECT_BY_PATH function is not allowed here");
        }
        const OracleFunction* f = builtin(e);
        if (e.over && !f)
            throw DbError::oracle(923, "FROM keyword not found where expected", e.over->pos);
        // A supported built-in wins over a routine of the same name. One that is listed as
        // unsupported gives way to a routine of the schema, and is refused by name only if there
        // is none.
        if (!f || f->unsupported) {
            const Routine* r = findRoutine(e.parts);
            if (r && !r->procedure) {
                if (e.distinct) distinctRefused(e);
                if (e.keep != Keep::None)
                    throw DbError::oracle(923, "FROM keyword not found where expected", e.pos);
                checkRoutineArgs(*r, e);
                e.routine = r;
                e.type = r->result;
                return;
            }
            if (f)
                throw DbError::oracle(
                    3001, "unimplemented feature: function " + std::string(f->name), e.pos);
            throw DbError::oracle(904, invalidIdentifierText(e.parts), e.pos);
        }
        if (e.distinct && (!f->distinct || e.keep != Keep::None)) distinctRefused(e);
        // The ordering expressions are counted in `args` as well, after the call's own arguments,
        // so they are taken off before the number is checked.
        int n = static_cast<int>(e.args.size() - e.ordering.size());
        // A function of any number of arguments given too few says so; a fixed count, 909.
        if (n < f->minArgs && f->maxArgs < 0)
            throw DbError::oracle(938, "not enough arguments for function", e.pos);
        if (n < f->minArgs || (f->maxArgs >= 0 && n > f->maxArgs))
            throw DbError::oracle(909, "invalid number of arguments", e.pos);
        // Follows the argument resolving done in resolveCallOperands, as a RANGE offset is checked
        // against the type of the ordering value.
        checkWindow(*f, e);
        if (f->aggregate && !e.over)
            for (const auto& a : e.args)
                if (containsAggregate(*a)) {
                    // Oracle nests one group function in another only over a GROUP BY, which
                    // this layer does not carry out.
                    if (!grouped_)
                        throw DbError::oracle(978, "nested group function without GROUP BY", e.pos);
                    throw DbError::oracle(3001, "unimplemented feature: nested group functions",
                                          e.pos);
                }
        if (!e.args.empty() && e.args[0]->kind == ExprKind::Star && std::string(f->name) != "COUNT")
            throw DbError::oracle(936, "missing expression", e.pos);
        // The result type has to be set before the arguments are checked, because two of the rules
        // compare an argument with it.
        e.type = f->resultType(e);
        checkArgumentTypes(*f, e, static_cast<size_t>(n));
        if (e.keep != Keep::None) checkKeep(*f, e);
        const std::string_view name = f->name;
        if (name == "LISTAGG" && n > 1 && !isConstant(*e.args[1]))
            throw DbError::oracle(30496, "Argument should be a constant.", e.args[1]->pos);
        // Dates cannot be added up, so the numeric group functions refuse them. SUM and AVG are
        // left out of this check by name.
        if (f->aggregate && f->width == Width::Long && name != "SUM" && name != "AVG" &&
            e.args[0]->type == SqlType::Date) {
            if (name == "MEDIAN")
                throw DbError::oracle(3001, "unimplemented feature: MEDIAN of dates", e.pos);
            inconsistent(SqlType::Number, SqlType::Date, e.args[0]->pos);
        }
    }

    [[noreturn]] static void distinctRefused(const Expr& e) {
        throw DbError::oracle(30482, "DISTINCT option not allowed for this function", e.pos);
    }

    // KEEP (DENSE_RANK FIRST|LAST ORDER BY ...) follows MIN, MAX, SUM, AVG and COUNT here; it
    // reads as an alias after a function that is no group function.
    static void checkKeep(const OracleFunction& f, const Expr& e) {
        const std::string_view name = f.name;
        if (!f.aggregate)
            throw DbError::oracle(923, "FROM keyword not found where expected", e.pos);
        if (name != "MIN" && name != "MAX" && name != "SUM" && name != "AVG" && name != "COUNT")
            throw DbError::oracle(3001, "unimplemented feature: KEEP with " + std::string(name),
                                  e.pos);
    }

    // A value that is the same in every row: literals and bound values, and what is made of
    // them by operators and functions of no column.
    static bool isConstant(const Expr& e) {
        // Used for the separator of LISTAGG. Columns, sub-queries, pseudo-columns such as SYSDATE
        // and calls of catalog routines or group functions all count as not constant, and an
        // operator is constant when its operands are.
        switch (e.kind) {
            case ExprKind::Null:
            case ExprKind::Number:
            case ExprKind::String:
            case ExprKind::Param:
                return true;
            case ExprKind::Unary:
            case ExprKind::Binary:
            case ExprKind::Case:
                break;
            case ExprKind::Func:
                if (e.routine || isAggregate(e)) return false;
                break;
            default:
                return false;
        }
        return std::all_of(e.args.begin(), e.args.end(),
                           [](const auto& a) { return isConstant(*a); });
    }

    // The types a function's row allows its arguments, as the server checks them before it runs
    // anything: no BLOB where the function reads values, no ROWID where it reads numbers, and
    // no conversion at all where it takes its result's type only.
    static void checkArgumentTypes(const OracleFunction& f, const Expr& e, size_t count) {
        // Looks at the first `count` arguments only, so ordering expressions are not held to the
        // function's rules.
        for (size_t k = 0; k < count; ++k) {
            const Expr* a = e.args[k].get();
            if (a->type == SqlType::Blob && !f.lobs)
                inconsistent(SqlType::Unknown, SqlType::Blob, a->pos);
            if (f.args == ArgRule::Numbers) notRowid(*a, "NUMBER");
            if (f.args == ArgRule::Same && a->type != SqlType::Unknown &&
                e.type != SqlType::Unknown && a->type != e.type)
                inconsistent(e.type, a->type, a->pos);
        }
        // NVL converts its second argument in every row: a literal that is no number fails
        // wherever the call is.
        if (f.args == ArgRule::ToResult && e.type == SqlType::Number)
            for (const auto& a : e.args)
                if (a->kind == ExprKind::String && !a->text.empty() && !ora::parseNumber(a->text))
                    throw DbError::oracle(1722, "invalid number", a->pos);
    }

    // A ROWID read as a number or a date: the server has no implicit conversion for it.
    static void notRowid(const Expr& e, const char* expected) {
        // A sub-query's column that merely bears the name ROWID is an ordinary value and passes;
        // the check is for the one findColumn supplies for a table.
        if (e.kind == ExprKind::Column && e.column == "ROWID" && e.source && !e.source->query &&
            !e.source->isDual)
            throw DbError::oracle(
                932, std::string("inconsistent datatypes: expected ") + expected + " got ROWID",
                e.pos);
    }
};

}  // namespace

// Annotates `st` in place. `sql` must be the text it was parsed from, because unaliased columns
// are named from positions in that text.
void resolveStatement(Statement& st, const std::string& sql, Catalog& catalog,
                      const ParamTypes& paramTypes, const DialectTraits& traits) {
    Resolver(sql, catalog, paramTypes, traits).resolve(st);
}

// Null for a quoted or qualified name: PKG.NVL and "NVL" do not mean the built-in function.
const OracleFunction* builtin(const Expr& e) {
    if (e.parts.size() != 1 || e.parts[0].quoted) return nullptr;
    return findFunction(e.parts[0].text);
}

// False for a call with OVER, which computes a value per row and groups nothing, so SUM(x) OVER ()
// does not count. A node already bound to a catalog routine is not one either, even under a
// built-in's name.
bool isAggregate(const Expr& e) {
    if (e.kind != ExprKind::Func || e.routine || e.over) return false;
    const OracleFunction* f = builtin(e);
    return f && f->aggregate;
}

// Needs no resolved tree, as it looks only at the query a node holds and at its operands;
// resolveCall depends on that.
bool containsSubquery(const Expr& e) {
    if (e.query) return true;
    bool found = false;
    forEachOperand(e, [&](const Expr& a) { found = found || containsSubquery(a); });
    return found;
}

bool containsAggregate(const Expr& e) {
    if (isAggregate(e)) return true;
    bool found = false;
    forEachOperand(e, [&](const Expr& a) { found = found || containsAggregate(a); });
    return found;
}

// Returns -1 when no column has the name. Two columns of that name raise ORA-00960, so a caller
// cannot end up ordering by the wrong one.
int outputIndex(const QueryExpr& q, const std::string& name) {
    int found = -1;
    for (size_t k = 0; k < q.output.size(); ++k) {
        if (q.output[k].name == name) {
            if (found >= 0) throw DbError::oracle(960, "ambiguous column naming in select list");
            found = static_cast<int>(k);
        }
    }
    return found;
}

// An alias replaces the table name: after FROM emp e, only e.c is accepted and emp.c is not. A
// sub-query without an alias cannot be named. HR.EMP.c needs the schema to have been written in
// FROM as well.
bool sourceMatches(const Source& s, const std::vector<Name>& qualifier) {
    if (!s.alias.text.empty()) return qualifier.size() == 1 && qualifier[0].text == s.alias.text;
    if (s.query) return false;
    // Unaliased table: "TABLE" or "SCHEMA.TABLE".
    if (qualifier.back().text != s.tableName) return false;
    if (qualifier.size() == 1) return true;
    return qualifier.size() == 2 && s.table.size() == 2 && s.table[0].text == qualifier[0].text;
}

// An estimate on the cautious side, for a resolved expression: true means the value may have more
// digits than the short form keeps, not that it does.
bool mayBeLong(const Expr& e) {
    if (e.type != SqlType::Number) return false;
    switch (e.kind) {
        case ExprKind::Number:
            return literalIsLong(e.text);
        case ExprKind::Column: {
            if (!e.source || e.source->isDual) return false;
            // Columns of a sub-query or WITH name carry the mark computed for their expression,
            // while a table's column is judged by its declared precision. LEVEL and the other
            // internal names are not in the list and give false.
            for (const ColumnInfo& c : e.source->columns)
                if (c.name == e.column)
                    return e.source->query || e.source->named ? c.longNumber : mayHoldLong(c);
            return false;
        }
        case ExprKind::Unary:
            return e.text != "NOT" && mayBeLong(*e.args[0]);
        case ExprKind::Binary:
            // Arithmetic counts as long whatever its operands are; comparisons, AND and OR do not.
            return e.text == "+" || e.text == "-" || e.text == "*" || e.text == "/";
        case ExprKind::Subquery:
            return e.query->output[0].longNumber;
        case ExprKind::Case: {
            // Goes through all arguments, conditions included, so a long number in a WHEN part
            // alone also gives true.
            for (const auto& a : e.args)
                if (mayBeLong(*a)) return true;
            return false;
        }
        case ExprKind::Func: {
            if (e.routine) return false;
            // A CAST with a precision gives false, and so does one to INTEGER; a plain NUMBER
            // keeps whatever its operand may hold.
            if (e.pseudo == "CAST")
                return e.text == "NUMBER" && e.args.size() == 1 && mayBeLong(*e.args[0]);
            const OracleFunction* f = builtin(e);
            // The function's own entry decides first; only those marked as following their
            // arguments have the arguments examined. A call reaching this line must name a
            // built-in, which resolveFunction makes sure of for the calls it accepts.
            if (f->width != Width::AsArgs) return f->width == Width::Long;
            for (const auto& a : e.args)
                if (mayBeLong(*a)) return true;
            return false;
        }
        default:
            return false;
    }
}

// Text is called CHAR in the message, and an unknown type a dash. Callers pass Unknown as `want`
// where no single type was expected, as with a BLOB in a comparison.
[[noreturn]] void inconsistent(SqlType want, SqlType got, int pos) {
    auto name = [](SqlType t) {
        switch (t) {
            case SqlType::Number:
                return "NUMBER";
            case SqlType::Text:
                return "CHAR";
            case SqlType::Date:
                return "DATE";
            case SqlType::Blob:
                return "BLOB";
            default:
                return "-";
        }
    };
    throw DbError::oracle(
        932, std::string("inconsistent datatypes: expected ") + name(want) + " got " + name(got),
        pos);
}

// The type at which two values are compared. An unknown side takes the other's type, and a text
// gives way to the number or date beside it, so '5' = 5 compares numbers. A number with a date, or
// a BLOB with another known type, raises ORA-00932.
SqlType meet(SqlType a, SqlType b, int pos) {
    if (a == SqlType::Unknown) return b;
    if (b == SqlType::Unknown || a == b) return a;
    if ((a == SqlType::Number && b == SqlType::Text) ||
        (a == SqlType::Text && b == SqlType::Number))
        return SqlType::Number;
    if ((a == SqlType::Date && b == SqlType::Text) || (a == SqlType::Text && b == SqlType::Date))
        return SqlType::Date;
    inconsistent(a, b, pos);
}

// The character goes through unsigned char because toupper is undefined for negative values, which
// bytes from 0x80 up may be.
std::string foldParam(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace platform::db::oracle
