/*
 * Refuses statements whose expressions stand where Oracle does not take them, and trims column
 * headings that end inside a character. Each clause sends its expressions either to the check for
 * conditions or to the one for values, and the two call each other as they descend, going back to
 * the query walk for sub-queries. Grouping rules run on a select block only after its clauses have
 * passed those checks. The tree must be resolved first, because columns are told apart by the FROM
 * item, routine and pseudo-column bound to them. The first breach throws, so later ones go
 * unreported.
 */
#include "platform/db/oracle/statement_checks.h"

#include <algorithm>

#include "platform/db/db_error.h"
#include "platform/db/oracle/functions.h"
#include "platform/db/oracle/resolver.h"

namespace platform::db::oracle {

namespace {

// The spelling must match exactly; a binary operator not listed here, other than AND and OR,
// counts as a value in isCondition.
bool isComparison(const std::string& op) {
    return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=" ||
           op == "LIKE";
}

// REGEXP_LIKE is a condition, not a function: it has no value.
bool isRegexpLike(const Expr& e) {
    // A call bound to a stored routine is left out, so a user's own function of that name still
    // counts as a value.
    if (e.kind != ExprKind::Func || e.routine) return false;
    const OracleFunction* f = builtin(e);
    return f && std::string_view(f->name) == "REGEXP_LIKE";
}

// Judges the top node alone: `a = 1` is a condition, while a column, a CASE or a scalar sub-query
// is a value whatever it holds.
bool isCondition(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Func:
            return isRegexpLike(e);
        case ExprKind::Binary:
            return isComparison(e.text) || e.text == "AND" || e.text == "OR";
        case ExprKind::Unary:
            return e.text == "NOT";
        case ExprKind::IsNull:
        case ExprKind::Between:
        case ExprKind::InList:
        case ExprKind::InQuery:
        case ExprKind::Exists:
            return true;
        default:
            return false;
    }
}

bool sameExpr(const Expr& a, const Expr& b) { return sameExpression(a, b); }

// Whether `e` calls GROUPING or GROUPING_ID, whose arguments are grouped expressions.
bool isGroupingCall(const Expr& e) {
    // This test must come first: the next line dereferences builtin(e) without a null check.
    if (!isAggregate(e)) return false;
    const std::string_view name = builtin(e)->name;
    return name == "GROUPING" || name == "GROUPING_ID";
}

}  // namespace

// Compares by structure and operand order, so `a + b` and `b + a` differ. An expression that holds
// a query equals nothing, not even itself, so it cannot match a GROUP BY item.
bool sameExpression(const Expr& a, const Expr& b) {
    if (a.kind != b.kind || a.text != b.text || a.negated != b.negated ||
        a.distinct != b.distinct || a.args.size() != b.args.size() || a.query || b.query ||
        a.keep != b.keep || a.ordering.size() != b.ordering.size())
        return false;
    // The sizes were found equal above, so k is valid in both lists.
    for (size_t k = 0; k < a.ordering.size(); ++k)
        if (a.ordering[k].desc != b.ordering[k].desc || a.ordering[k].nulls != b.ordering[k].nulls)
            return false;
    // The same spelling can be bound to different FROM items or routines, so the resolved targets
    // have to agree as well as the text.
    if (a.kind == ExprKind::Column || a.kind == ExprKind::Func) {
        if (a.source != b.source || a.column != b.column || a.pseudo != b.pseudo ||
            a.routine != b.routine)
            return false;
        // A call without a source is also compared by each part of its name, which keeps `p.f(x)`
        // and `q.f(x)` apart.
        if (!a.source && a.kind == ExprKind::Func) {
            if (a.parts.size() != b.parts.size()) return false;
            for (size_t k = 0; k < a.parts.size(); ++k)
                if (a.parts[k].text != b.parts[k].text) return false;
        }
    }
    for (size_t k = 0; k < a.args.size(); ++k)
        if (!sameExpression(*a.args[k], *b.args[k])) return false;
    return true;
}

namespace {

// Cuts an incomplete UTF-8 sequence off the end of a heading.
void dropPartialCharacter(std::string& s) {
    // Walks back over continuation bytes (10xxxxxx) until s[lead - 1] is the byte that should open
    // the last character. For 61 E2 82, lead stops at 2 with one continuation byte; E2 announces
    // three bytes, only two are there, so the string is cut to 61. With E2 82 AC the count fits
    // and nothing is cut.
    size_t lead = s.size();
    int continuation = 0;
    while (lead > 0 && continuation < 4 &&
           (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuation;
    }
    // The string is empty or holds only continuation bytes, so there is no opening byte to
    // measure.
    if (lead == 0) return;
    const unsigned char c = static_cast<unsigned char>(s[lead - 1]);
    // ASCII yields 1, and so does a stray continuation byte on which the capped walk stopped;
    // neither is cut.
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > 1 && continuation + 1 < length) s.erase(lead - 1);
}

class Checker {
  public:
    void statement(const Statement& st) {
        switch (st.kind) {
            case StmtKind::Select:
                query(*st.query);
                break;
            case StmtKind::Insert:
                // The numbers passed to value() are the error a bare condition raises in that
                // place: 907 inside a parenthesized list, 933 where the clause could already have
                // ended.
                if (st.query) query(*st.query);
                for (const auto& v : st.values) value(*v, 907);
                break;
            case StmtKind::Update:
                for (const Assignment& a : st.assignments) value(*a.value, 933);
                if (st.where) condition(*st.where);
                break;
            case StmtKind::Delete:
                if (st.where) condition(*st.where);
                break;
            case StmtKind::Call:
                for (const auto& a : st.call->args) value(*a, 907);
                break;
            case StmtKind::Block:
                for (const auto& s : st.body) statement(*s);
                break;
            default:
                break;
        }
    }

  private:
    void query(const QueryExpr& q) {
        // WITH queries go first, so an error in one is reported ahead of any in the blocks that
        // follow.
        for (const NamedQuery& n : q.with) query(*n.query);
        for (const auto& sel : q.selects) select(*sel);
        for (const OrderItem& item : q.orderBy) value(*item.expr, 933);
        // With several blocks joined by set operators there is no single select list or GROUP BY
        // to hold the ORDER BY against, so only its form is checked.
        if (q.selects.size() == 1) {
            const Select& sel = *q.selects.front();
            if (sel.distinct)
                for (const OrderItem& item : q.orderBy) selected(*item.expr, sel);
            if (isGrouped(sel))
                for (const OrderItem& item : q.orderBy) {
                    const Expr& e = *item.expr;
                    // A position or an output name is a select-list column, checked there.
                    if (e.kind == ExprKind::Number ||
                        (e.kind == ExprKind::Column && !e.source && !e.routine && e.pseudo.empty()))
                        continue;
                    grouped(e, sel);
                }
        }
    }

    // An ORDER BY item of a SELECT DISTINCT is one of its columns (ORA-01791).
    static void selected(const Expr& e, const Select& sel) {
        if (e.kind == ExprKind::Number ||
            (e.kind == ExprKind::Column && !e.source && !e.routine && e.pseudo.empty()))
            return;  // a position or an output name
        // The match is on the whole expression: `SELECT DISTINCT UPPER(name) ... ORDER BY name` is
        // refused, since `name` alone is not an item. A star covers plain columns of the FROM
        // items it names, not expressions built on them.
        for (const SelectItem& item : sel.items) {
            if (item.expr && sameExpr(e, *item.expr)) return;
            if (item.star && e.kind == ExprKind::Column && e.source &&
                (item.qualifier.empty() || item.qualifier.back().text == e.source->emitAlias))
                return;
        }
        throw DbError::oracle(1791, "not a SELECTed expression", e.pos);
    }

    void select(const Select& sel) {
        for (const auto& src : sel.from) {
            if (src->query) query(*src->query);
            if (src->on) condition(*src->on);
        }
        for (const SelectItem& item : sel.items)
            if (item.expr) value(*item.expr, 923);
        // WHERE picks rows before groups exist, so a group function has no value there. The form
        // is checked first, and its error wins over ORA-00934.
        if (sel.where) {
            condition(*sel.where);
            noAggregate(*sel.where);
        }
        for (const auto& g : sel.groupBy) {
            value(*g, 933);
            noAggregate(*g);
        }
        if (sel.having) condition(*sel.having);
        // Either clause may be absent, which leaves a null pointer here.
        for (const Expr* c : {sel.startWith.get(), sel.connectBy.get()}) {
            if (!c) continue;
            condition(*c);
            noAggregate(*c);
        }
        for (const OrderItem& item : sel.siblingsOrder) {
            value(*item.expr, 933);
            noAggregate(*item.expr);
        }
        // Everything below assumes one output row per group, which does not hold for an ungrouped
        // block.
        if (!isGrouped(sel)) return;
        for (const SelectItem& item : sel.items) {
            if (item.expr)
                grouped(*item.expr, sel);
            else
                starGrouped(item, sel);
        }
        if (sel.having) grouped(*sel.having, sel);
    }

    // ---- conditions and values ---------------------------------------------------------
    void condition(const Expr& e) {
        // AND, OR and NOT recurse through here, so `a = 1 AND b` fails at the position of `b`, not
        // at that of the AND.
        if (!isCondition(e)) throw DbError::oracle(920, "invalid relational operator", e.pos);
        switch (e.kind) {
            case ExprKind::Binary:
                if (e.text == "AND" || e.text == "OR") {
                    condition(*e.args[0]);
                    condition(*e.args[1]);
                    return;
                }
                // Operands of a comparison must be values, so `(a = 1) = 2` is refused with 907.
                for (const auto& a : e.args) value(*a, 907);
                return;
            case ExprKind::Unary:
                condition(*e.args[0]);
                return;
            case ExprKind::InQuery:
                value(*e.args[0], 907);
                query(*e.query);
                return;
            case ExprKind::Exists:
                query(*e.query);
                return;
            // IS NULL, BETWEEN, IN lists and REGEXP_LIKE arrive here; their arguments are plain
            // values.
            default:
                for (const auto& a : e.args) value(*a, 907);
                return;
        }
    }

    // `code` is the server's error for a bare condition in this place; in parentheses it is
    // always a missing right parenthesis.
    void value(const Expr& e, int code) {
        // The server knows no function of that name.
        if (isRegexpLike(e))
            throw DbError::oracle(904, "\"REGEXP_LIKE\": invalid identifier", e.pos);
        if (isCondition(e)) {
            // In a select list, `a = 1` gives 923 but `(a = 1)` gives 907.
            if (e.parenthesized) code = 907;
            static const std::pair<int, const char*> texts[] = {
                {905, "missing keyword"},
                {907, "missing right parenthesis"},
                {923, "FROM keyword not found where expected"},
                {933, "SQL command not properly ended"},
            };
            const char* text = "missing right parenthesis";
            for (auto& [c, t] : texts)
                if (c == code) text = t;
            throw DbError::oracle(code, text, e.pos);
        }
        switch (e.kind) {
            case ExprKind::Case: {
                // args holds the operand if there is one, then WHEN/THEN pairs, then the ELSE.
                // `CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' ELSE 'c' END` has six: k starts at 1,
                // end is 5, the pairs are (1,2) and (3,4), and the ELSE is args[5].
                size_t k = 0;
                if (e.hasOperand) value(*e.args[k++], 907);
                const size_t end = e.hasElse ? e.args.size() - 1 : e.args.size();
                for (; k + 1 < end + 1 && k < end; k += 2) {
                    // With an operand, each WHEN is a value to compare with it; without one, it is
                    // a condition of its own.
                    if (e.hasOperand)
                        value(*e.args[k], 905);
                    else
                        condition(*e.args[k]);
                    value(*e.args[k + 1], 905);
                }
                if (e.hasElse) value(*e.args.back(), 905);
                return;
            }
            case ExprKind::Subquery:
                query(*e.query);
                return;
            default:
                // The star of a call such as COUNT(*) is no value and is passed over.
                for (const auto& a : e.args)
                    if (a->kind != ExprKind::Star) value(*a, 907);
                return;
        }
    }

    // ---- grouping ----------------------------------------------------------------------
    static bool isGrouped(const Select& sel) {
        // `SELECT MAX(sal) FROM emp` is grouped without a GROUP BY, because of the group function
        // in its list.
        if (!sel.groupBy.empty() || !sel.groupingSets.empty()) return true;
        for (const SelectItem& item : sel.items)
            if (item.expr && containsAggregate(*item.expr)) return true;
        // HAVING alone makes the whole block one group, as in the standard.
        return sel.having != nullptr;
    }

    static void noAggregate(const Expr& e) {
        // The position reported is that of the group function itself, however deep it sits in the
        // clause.
        if (isAggregate(e)) throw DbError::oracle(934, "group function is not allowed here", e.pos);
        forEachOperand(e, [](const Expr& a) { noAggregate(a); });
    }

    static bool ownSource(const Select& sel, const Source* s) {
        // Compares by identity, not by name. A column of an enclosing or an inner query fails this
        // test, so it is not held against this block's GROUP BY.
        return s && std::any_of(sel.from.begin(), sel.from.end(),
                                [&](const auto& src) { return src.get() == s; });
    }

    [[noreturn]] static void notGrouped(const Select& sel, int pos) {
        // `SELECT sal, MAX(sal) FROM emp` gets 937; with `GROUP BY deptno` added it gets 979.
        if (sel.groupBy.empty() && sel.groupingSets.empty())
            throw DbError::oracle(937, "not a single-group group function", pos);
        throw DbError::oracle(979, "not a GROUP BY expression", pos);
    }

    // Every column of the select's own FROM items in `e` is grouped or inside a group function;
    // sub-queries may only use grouped columns of the select too.
    // `own`: `e` is an expression of the select itself, whose row number it may name.
    void grouped(const Expr& e, const Select& sel, bool own = true) {
        // The whole expression is tried before its parts: under `GROUP BY a + b`, `a + b + 1`
        // passes because its left operand matches, while `a` alone is refused.
        for (const auto& g : sel.groupBy)
            if (sameExpr(e, *g)) return;
        // Must precede the isAggregate test below, which would accept GROUPING with any argument.
        if (isGroupingCall(e)) {
            for (const auto& a : e.args)
                if (std::none_of(sel.groupBy.begin(), sel.groupBy.end(),
                                 [&](const ExprPtr& g) { return sameExpr(*a, *g); }))
                    notGrouped(sel, a->pos);
            return;
        }
        // The arguments of a group function range over the rows of the group, so they need not be
        // grouped.
        if (isAggregate(e)) return;
        if (e.kind == ExprKind::Column && ownSource(sel, e.source)) notGrouped(sel, e.pos);
        // Within a sub-query ROWNUM numbers that query's own rows, hence the `own` flag.
        if (own && e.kind == ExprKind::Column && e.pseudo == "ROWNUM") notGrouped(sel, e.pos);
        forEachOperand(e, [&](const Expr& a) { grouped(a, sel, own); });
        if (e.query) groupedIn(*e.query, sel);
    }

    void groupedIn(const QueryExpr& q, const Select& sel) {
        // Holds the sub-query against the outer select: with `GROUP BY e.id`, an inner `WHERE d.id
        // = e.sal` is refused for `e.sal`, while `d.id` passes as a column of another block.
        for (const auto& inner : q.selects) {
            for (const SelectItem& item : inner->items)
                if (item.expr) grouped(*item.expr, sel, false);
            if (inner->where) grouped(*inner->where, sel, false);
            if (inner->having) grouped(*inner->having, sel, false);
        }
    }

    void starGrouped(const SelectItem& item, const Select& sel) {
        for (const auto& src : sel.from) {
            // An unqualified star takes in each FROM item; a qualified one only those whose alias
            // matches.
            if (!item.qualifier.empty() && item.qualifier.back().text != src->emitAlias) continue;
            for (const ColumnInfo& c : src->columns) {
                const bool found =
                    std::any_of(sel.groupBy.begin(), sel.groupBy.end(), [&](const ExprPtr& g) {
                        // A star's columns have no expression to compare, so source and name are
                        // matched instead. Only a bare column counts: `GROUP BY UPPER(x)` does not
                        // cover `x`.
                        return g->kind == ExprKind::Column && g->source == src.get() &&
                               g->column == c.name;
                    });
                if (!found) notGrouped(sel, sel.pos);
            }
        }
    }
};

}  // namespace

// Headings are changed in place, and only once the statement has passed; if a check throws, they
// stay as they were.
void checkStatement(const Statement& st, std::vector<ColumnInfo>& headings) {
    Checker().statement(st);
    for (ColumnInfo& c : headings) dropPartialCharacter(c.name);
}

}  // namespace platform::db::oracle
