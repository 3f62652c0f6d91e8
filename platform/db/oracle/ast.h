#pragma once
// Syntax tree of the Oracle subset. Nodes are owned by their parent through unique_ptr; the
// resolver annotates them in place (resolved column, static type) before emission.

#include <memory>
#include <string>
#include <vector>

#include "platform/db/oracle/types.h"

namespace platform::db::oracle {

struct Select;
struct QueryExpr;

struct Name {
    std::string text;  // folded unless quoted
    bool quoted = false;
};

enum class ExprKind {
    Null,
    Number,
    String,
    Param,
    Column,
    Unary,
    Binary,
    IsNull,
    Between,
    InList,
    InQuery,
    Exists,
    Func,
    Case,
    Subquery,
    Star,
    Row  // (a, b, ...) compared with a sub-query's rows by IN
};

struct Source;
struct DictionaryView;
struct NamedQuery;
struct Window;

// One key of an aggregate's own ordering (LISTAGG's WITHIN GROUP, KEEP (DENSE_RANK ...)).
struct AggregateKey {
    bool desc = false;
    int nulls = 0;  // 0 default, 1 first, 2 last
};

// Which rows an aggregate's KEEP clause keeps: those ranked first or last by its keys.
enum class Keep { None, First, Last };

struct Expr {
    ExprKind kind;
    int pos = 0;
    std::string text;                         // literal text, operator, parameter name
    std::vector<Name> parts;                  // Column / Func: the dotted name
    std::vector<std::unique_ptr<Expr>> args;  // operands, function arguments, CASE pieces
    std::unique_ptr<QueryExpr> query;         // InQuery, Exists, Subquery
    std::unique_ptr<Window> over;             // Func: an analytic call's OVER (...)
    bool negated = false;                     // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    bool outerMarker = false;                 // column followed by (+)
    bool distinct = false;                    // COUNT(DISTINCT x)
    bool hasOperand = false;                  // CASE x WHEN ... (simple CASE)
    bool hasElse = false;
    int sourceEnd = 0;           // end offset in the statement text (for column naming)
    bool parenthesized = false;  // written inside its own parentheses
    int height = 1;              // levels of the tree below and including this node
    // An aggregate's own ordering: its keys are the last `ordering.size()` arguments, so that
    // every walk over the arguments (resolution, checks, ROWNUM) sees them too.
    std::vector<AggregateKey> ordering;
    Keep keep = Keep::None;  // MIN(x) KEEP (DENSE_RANK FIRST ORDER BY ...)

    // Filled by the resolver.
    SqlType type = SqlType::Unknown;
    Source* source = nullptr;          // Column: the FROM item it belongs to
    std::string column;                // Column: the column's name in that item ("ROWID" too)
    const Routine* routine = nullptr;  // a stored routine call (Func, or Column without parens)
    std::string pseudo;                // Column: "USER", "SYSDATE", "ROWNUM"

    explicit Expr(ExprKind k, int p = 0) : kind(k), pos(p) {}
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;       // null for a star
    bool star = false;  // * or qualifier.*
    std::vector<Name> qualifier;
    Name alias;         // empty text: none
    int textStart = 0;  // the item as written (names an unaliased expression)
    int textEnd = 0;
};

// How a FROM item joins the items written before it: a comma, or an ANSI join.
enum class JoinKind { Comma, Inner, Left, Right, Full, Cross };

struct Source {
    std::vector<Name> table;           // table name parts (schema.table); empty for a sub-query
    std::unique_ptr<QueryExpr> query;  // sub-query
    Name alias;
    int pos = 0;
    JoinKind join = JoinKind::Comma;
    bool natural = false;            // NATURAL JOIN: USING every column both sides have
    std::unique_ptr<Expr> on;        // ON condition; the resolver writes one for USING
    std::vector<Name> usingColumns;  // USING (a, b)

    // Filled by the resolver.
    std::string tableName;  // catalog name of the table
    std::string emitAlias;  // alias used in the emitted statement
    std::vector<ColumnInfo> columns;
    bool isDual = false;
    const DictionaryView* dictionaryView = nullptr;  // a data dictionary view of the server
    const NamedQuery* named = nullptr;               // a WITH clause's sub-query
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    int nulls = 0;  // 0 default, 1 first, 2 last
};

// One end of an analytic window's frame.
struct FrameBound {
    enum Kind { UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing };
    Kind kind = CurrentRow;
    ExprPtr offset;  // Preceding, Following: a number literal
};

// OVER (PARTITION BY ... ORDER BY ... [ROWS | RANGE frame]) of an analytic call.
struct Window {
    int pos = 0;
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    bool framed = false;  // a frame was written; else the default one
    bool rows = false;    // ROWS (else RANGE)
    FrameBound start, end;
};

// Calls f on every operand of `e`: its arguments, then the expressions of its window.
template <typename E, typename F>
void forEachOperand(E& e, F&& f) {
    for (auto& a : e.args) f(*a);
    if (!e.over) return;
    for (auto& p : e.over->partitionBy) f(*p);
    for (auto& o : e.over->orderBy) f(*o.expr);
}

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<Source>> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    // GROUP BY ROLLUP, CUBE, GROUPING SETS, composite columns or (): the grouping sets, each
    // the indexes of its expressions in groupBy (which holds each written expression once);
    // empty for a plain GROUP BY, which is the one set of every expression.
    std::vector<std::vector<size_t>> groupingSets;
    ExprPtr having;
    int pos = 0;
    // A hierarchical query: [START WITH startWith] CONNECT BY [NOCYCLE] connectBy, whose
    // condition reads the parent row through PRIOR; ORDER SIBLINGS BY orders each row's children.
    ExprPtr startWith, connectBy;
    bool nocycle = false;
    std::vector<OrderItem> siblingsOrder;

    // Filled by the resolver: the output columns, stars expanded.
    std::vector<ColumnInfo> output;
    // A hierarchical query's values carried from row to row (CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH,
    // rewritten as columns of the hierarchy named "_x1", "_x2", ...), and whether it reads
    // CONNECT_BY_ISLEAF or CONNECT_BY_ISCYCLE.
    std::vector<Expr*> carried;
    bool readsLeaf = false, readsCycle = false;
};

// A named sub-query of a WITH clause: WITH name [(columns)] AS (query).
struct NamedQuery {
    Name name;
    std::vector<Name> columns;
    std::unique_ptr<QueryExpr> query;
    int pos = 0;

    // Filled by the resolver.
    std::vector<ColumnInfo> output;  // named by `columns` where written
    bool recursive = false;          // reads itself
};

// A query expression: selects joined by set operators, with an optional ORDER BY.
struct QueryExpr {
    std::vector<NamedQuery> with;  // WITH clause, in written order
    std::vector<std::unique_ptr<Select>> selects;
    std::vector<std::string> setOps;  // between selects: "UNION", "UNION ALL", "MINUS", "INTERSECT"
    std::vector<OrderItem> orderBy;
    std::vector<ColumnInfo> output;  // resolver: names of the first select, merged types
};

enum class StmtKind {
    Select,
    Insert,
    Update,
    Delete,
    Block,
    Call,
    SetRole,
    Commit,
    Rollback,
    Null
};

struct Assignment {
    Name column;
    ExprPtr value;
    ColumnInfo target;  // resolver: the column written
};

struct Statement {
    StmtKind kind;
    int pos = 0;
    std::unique_ptr<QueryExpr> query;              // Select; Insert ... SELECT
    std::unique_ptr<Source> target;                // Insert, Update, Delete
    std::vector<Name> columns;                     // Insert column list
    std::vector<ColumnInfo> targetColumns;         // resolver: the columns an Insert writes
    std::vector<ExprPtr> values;                   // Insert VALUES
    std::vector<Assignment> assignments;           // Update
    ExprPtr where;                                 // Update, Delete
    ExprPtr call;                                  // Call: a Func or Column expression
    std::vector<std::unique_ptr<Statement>> body;  // Block
    std::string role, password;                    // SetRole

    explicit Statement(StmtKind k, int p = 0) : kind(k), pos(p) {}
};
using StatementPtr = std::unique_ptr<Statement>;

}  // namespace platform::db::oracle
