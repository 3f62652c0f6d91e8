/*
 * Turns the text of a statement into a syntax tree by recursive descent. The constructor cuts the
 * whole text into tokens; a cursor then moves forwards over them, with lookahead where one token
 * cannot decide. Statements call query() and expr(), which call each other for sub-queries, and
 * expr() goes down one method per precedence level, from OR to a single operand. Some forms are
 * rewritten on the way, such as row lists and ANY or ALL into plain comparisons. Two limits guard
 * the depth, one on open productions and one on tree height. The first error ends the parse with
 * an exception.
 */
#include "platform/db/oracle/parser.h"

#include <algorithm>
#include <regex>
#include <set>

#include "platform/db/db_error.h"
#include "platform/db/oracle/lexer.h"

namespace platform::db::oracle {

namespace {

// Words that end an expression or cannot be an alias.
const std::set<std::string> kReserved = {
    "ALL",      "AND",       "AS",     "ASC",    "BETWEEN",   "BY",      "CONNECT",   "DESC",
    "DISTINCT", "ELSE",      "END",    "EXISTS", "FOR",       "FROM",    "GROUP",     "HAVING",
    "IN",       "INTERSECT", "INTO",   "IS",     "LIKE",      "MINUS",   "NOT",       "NULL",
    "ON",       "OR",        "ORDER",  "PRIOR",  "SELECT",    "SET",     "START",     "THEN",
    "UNION",    "UNIQUE",    "UPDATE", "VALUES", "WHEN",      "WHERE",   "WITH",      "JOIN",
    "LEFT",     "RIGHT",     "INNER",  "FULL",   "CROSS",     "NATURAL", "MODEL",     "PIVOT",
    "UNPIVOT",  "FETCH",     "OFFSET", "LIMIT",  "RETURNING", "USING",   "PARTITION", "SAMPLE",
    "ESCAPE"};

// Constructs recognised only to be refused by name.
const std::set<std::string> kUnsupportedClauses = {
    "MODEL", "PIVOT", "UNPIVOT", "FETCH", "OFFSET", "LIMIT", "RETURNING", "PARTITION", "SAMPLE"};

// For syntax that is recognised but not handled, so that the caller reads the name of the
// construct instead of a general syntax error from fail().
[[noreturn]] void unsupported(const std::string& what, int pos) {
    throw DbError::oracle(3001, "unimplemented feature: " + what, pos);
}

[[noreturn]] void tooDeep(int limit, const char* what, int pos) {
    unsupported(std::string(what) + " deeper than " + std::to_string(limit) + " levels", pos);
}

// Made for a single statement: the cursor does not go back, and an exception leaves the object
// half way through, so a new text needs a new Parser.
class Parser {
  public:
    explicit Parser(const std::string& sql) : toks_(tokenize(sql)) {}

    // A PL/SQL block must end in ";" while a plain SQL statement must not have one, hence the two
    // separate endings. Both then require that no token is left over.
    StatementPtr statement() {
        const Token& t = peek();
        StatementPtr st;
        if (t.kw("BEGIN")) {
            st = block();
            if (!accept(";"))
                throw DbError::oracle(
                    6550, "PL/SQL: encountered end of input; expected \";\" after END", peek().pos);
            expectEnd();
            return st;
        }
        if (t.kw("DECLARE")) unsupported("PL/SQL DECLARE section", t.pos);
        st = sqlStatement();
        // Tested before expectEnd(), which would report the semicolon as ORA-00933 instead.
        if (peek().is(";")) throw DbError::oracle(911, "invalid character", peek().pos);
        expectEnd();
        return st;
    }

  private:
    // Does not change after the constructor, so the token references handed out by peek() and
    // next() stay valid while the cursor moves on; many methods keep one across later calls.
    std::vector<Token> toks_;
    // Index of the current token. next() stops at the last token, so the index stays in range.
    size_t i_ = 0;
    int nesting_ = 0;          // recursive productions currently open
    int queryHeight_ = 0;      // tallest expression of the query being parsed, sub-queries included
    int lastQueryHeight_ = 0;  // height of the query parsed last
    bool priorAllowed_ = false;  // parsing a CONNECT BY condition

    // Counts one level of recursion for as long as it lives.
    class Nest {
      public:
        // Protects the call stack. The productions that can contain themselves (blocks, queries,
        // expressions, NOT chains, sign chains) hold one of these, so a text with thousands of
        // parentheses ends in an error and not in a stack overflow.
        Nest(Parser& p) : p_(p) {
            if (++p_.nesting_ > kMaxNesting)
                tooDeep(kMaxNesting, "statement nested", p_.peek().pos);
        }
        ~Nest() { --p_.nesting_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

      private:
        Parser& p_;
    };

    // Records a finished node's height: one more than its tallest operand or sub-query.
    Expr& grown(Expr& e, int queryHeight = 0) {
        // Call it after the operands are attached. A column without arguments gets 1 and a.x = b.y
        // gets 2. A chain such as a + b + c also grows by one per operator though the parser does
        // not recurse for it, which is why height has a limit apart from nesting_: code that walks
        // the tree recurses that deep.
        int h = queryHeight;
        for (const auto& a : e.args) h = std::max(h, a->height);
        e.height = h + 1;
        if (e.height > kMaxExpressionHeight)
            tooDeep(kMaxExpressionHeight, "expression nested", e.pos);
        // Keeps the running maximum that query() reads when its body is finished.
        queryHeight_ = std::max(queryHeight_, e.height);
        return e;
    }

    const Token& peek(size_t ahead = 0) const {
        // Looking past the end gives the last token again, so lookahead loops need no bounds check
        // of their own as long as they stop at Tok::End.
        size_t k = std::min(i_ + ahead, toks_.size() - 1);
        return toks_[k];
    }
    const Token& next() {
        const Token& t = toks_[i_];
        // At the last token the cursor stays put, so repeated calls keep returning it.
        if (i_ + 1 < toks_.size()) ++i_;
        return t;
    }
    // A quoted identifier does not match, so "FROM" in double quotes remains a name.
    bool acceptKw(const char* w) {
        if (peek().kw(w)) {
            next();
            return true;
        }
        return false;
    }
    bool accept(const char* sym) {
        if (peek().is(sym)) {
            next();
            return true;
        }
        return false;
    }
    // Reports the position of the current token, so it has to be called before the offending token
    // is consumed. A code without an entry in the table is thrown with the text "syntax error".
    [[noreturn]] void fail(int code) const {
        static const std::pair<int, const char*> texts[] = {
            {900, "invalid SQL statement"},
            {902, "invalid datatype"},
            {920, "invalid relational operator"},
            {1727, "numeric precision specifier is out of range (1 to 38)"},
            {903, "invalid table name"},
            {904, "invalid identifier"},
            {905, "missing keyword"},
            {906, "missing left parenthesis"},
            {907, "missing right parenthesis"},
            {917, "missing comma"},
            {923, "FROM keyword not found where expected"},
            {924, "missing BY keyword"},
            {925, "missing INTO keyword"},
            {926, "missing VALUES keyword"},
            {927, "missing equal sign"},
            {928, "missing SELECT keyword"},
            {933, "SQL command not properly ended"},
            {936, "missing expression"},
            {988, "missing or invalid password(s)"},
            {6550, "PL/SQL: syntax error"},
        };
        std::string text = "syntax error";
        for (auto& [c, s] : texts)
            if (c == code) text = s;
        throw DbError::oracle(code, text, peek().pos);
    }
    void expect(const char* sym, int code) {
        if (!accept(sym)) fail(code);
    }
    void expectKw(const char* w, int code) {
        if (!acceptKw(w)) fail(code);
    }
    void expectEnd() {
        // Leftover words that begin a known but unhandled clause are named first; anything else is
        // ORA-00933. This is also where a second comparison operator, left behind by comparison(),
        // is refused at the end of a statement.
        if (peek().kind != Tok::End) {
            const Token& t = peek();
            if (t.kind == Tok::Ident && !t.quoted && kUnsupportedClauses.count(t.text))
                unsupported(t.text, t.pos);
            if (t.kw("FOR")) unsupported("FOR UPDATE", t.pos);
            fail(933);
        }
    }

    Name identifier(int code = 904) {
        const Token& t = peek();
        // A reserved word is refused as a bare name but accepted in double quotes. The code lets
        // the caller choose the error, for example 903 where a table name is due.
        if (t.kind != Tok::Ident || (!t.quoted && kReserved.count(t.text))) fail(code);
        next();
        return Name{t.text, t.quoted};
    }

    // ---- statements ------------------------------------------------------------------
    StatementPtr sqlStatement() {
        const Token& t = peek();
        // An opening parenthesis can start a query too, as in (SELECT ...) UNION (SELECT ...).
        if (t.kw("SELECT") || t.kw("WITH") || t.is("(")) {
            auto st = std::make_unique<Statement>(StmtKind::Select, t.pos);
            st->query = query();
            return st;
        }
        if (t.kw("DELETE")) return deleteStmt();
        if (t.kw("INSERT")) return insertStmt();
        if (t.kw("UPDATE")) return updateStmt();
        if (t.kw("COMMIT") || t.kw("ROLLBACK")) {
            auto st = std::make_unique<Statement>(
                t.kw("COMMIT") ? StmtKind::Commit : StmtKind::Rollback, t.pos);
            next();
            acceptKw("WORK");
            if (peek().kw("TO")) unsupported("ROLLBACK TO SAVEPOINT", peek().pos);
            return st;
        }
        if (t.kw("SET")) return setRole();
        // These are refused by name; a word that is not listed gets the general ORA-00900 below.
        if (t.kw("MERGE") || t.kw("CREATE") || t.kw("ALTER") || t.kw("DROP") || t.kw("TRUNCATE") ||
            t.kw("GRANT") || t.kw("REVOKE") || t.kw("LOCK") || t.kw("SAVEPOINT") || t.kw("CALL") ||
            t.kw("EXPLAIN"))
            unsupported(t.text + " statement", t.pos);
        fail(900);
    }

    StatementPtr setRole() {
        int pos = next().pos;
        if (!acceptKw("ROLE")) unsupported("SET " + peek().text, pos);
        auto st = std::make_unique<Statement>(StmtKind::SetRole, pos);
        Name role = identifier();
        st->role = role.text;
        if (acceptKw("IDENTIFIED")) {
            expectKw("BY", 924);
            // The password is one word as written: an identifier, a quoted name, or digits and
            // letters run together ("7ABC" lexes as a number and a name). Anything after a
            // blank is left for the end-of-statement check.
            if (peek().kind != Tok::Ident && peek().kind != Tok::Number) fail(988);
            const Token* piece = &next();
            std::string pw = piece->text;
            // A following piece belongs to the word if it starts exactly where the last one ends.
            // For 7ABC the number 7 at position p has one byte and ABC starts at p + 1, so they
            // join; with a blank between them ABC starts at p + 2 and the loop stops. A quoted
            // name stands alone and is not extended.
            while (!piece->quoted && (peek().kind == Tok::Ident || peek().kind == Tok::Number) &&
                   !peek().quoted &&
                   peek().pos == piece->pos + static_cast<int>(piece->text.size())) {
                piece = &next();
                pw += piece->text;
            }
            st->password = pw;
        }
        if (peek().is(",")) unsupported("SET ROLE with several roles", peek().pos);
        return st;
    }

    std::unique_ptr<Source> dmlTarget() {
        auto src = std::make_unique<Source>();
        src->pos = peek().pos;
        src->table.push_back(identifier(903));
        while (accept(".")) src->table.push_back(identifier(903));
        if (peek().is("@")) unsupported("database link", peek().pos);
        // A bare reserved word is not taken as an alias; otherwise the SET of UPDATE t SET or the
        // WHERE of DELETE t WHERE would be swallowed here.
        if (peek().kind == Tok::Ident && (peek().quoted || !kReserved.count(peek().text)))
            src->alias = identifier();
        return src;
    }

    StatementPtr deleteStmt() {
        auto st = std::make_unique<Statement>(StmtKind::Delete, next().pos);
        // FROM is optional after DELETE, so its absence is no error.
        acceptKw("FROM");
        st->target = dmlTarget();
        if (acceptKw("WHERE")) st->where = expr();
        return st;
    }

    StatementPtr insertStmt() {
        auto st = std::make_unique<Statement>(StmtKind::Insert, next().pos);
        expectKw("INTO", 925);
        st->target = std::make_unique<Source>();
        st->target->table.push_back(identifier(903));
        while (accept(".")) st->target->table.push_back(identifier(903));
        // One token of lookahead tells a column list from a parenthesised query: INSERT INTO t (a,
        // b) against INSERT INTO t (SELECT ...).
        if (peek().is("(") && !(peek(1).kw("SELECT"))) {
            next();
            do st->columns.push_back(identifier());
            while (accept(","));
            expect(")", 907);
        }
        if (acceptKw("VALUES")) {
            expect("(", 906);
            do st->values.push_back(expr());
            while (accept(","));
            expect(")", 907);
        } else if (peek().kw("SELECT") || peek().is("(")) {
            st->query = query();
        } else {
            fail(926);
        }
        return st;
    }

    StatementPtr updateStmt() {
        auto st = std::make_unique<Statement>(StmtKind::Update, next().pos);
        st->target = dmlTarget();
        expectKw("SET", 971);
        do {
            Assignment a;
            a.column = identifier();
            // The first name was a qualifier if a dot follows; it is overwritten and not compared
            // with the target's alias.
            if (accept(".")) a.column = identifier();  // alias.column
            if (peek().is("(")) unsupported("UPDATE SET with a column list", peek().pos);
            expect("=", 927);
            a.value = expr();
            st->assignments.push_back(std::move(a));
        } while (accept(","));
        if (acceptKw("WHERE")) st->where = expr();
        return st;
    }

    // Reads from BEGIN through END and its optional label. The closing ";" is left to the caller:
    // statement() for the outermost block, the loop below for a nested one.
    StatementPtr block() {
        Nest nest(*this);
        auto st = std::make_unique<Statement>(StmtKind::Block, next().pos);
        // A block needs at least one statement, so BEGIN END is refused; BEGIN NULL; END; is the
        // smallest form accepted.
        if (peek().kw("END"))
            throw DbError::oracle(
                6550,
                "PLS-00103: Encountered the symbol \"END\" when expecting one of the following: "
                "begin case declare exit for goto if loop mod null raise return select update "
                "while with <an identifier>",
                peek().pos);
        while (!peek().kw("END")) {
            const Token& t = peek();
            // Without this test a block that lacks its END would reach the final branch and be
            // reported as a plain syntax error.
            if (t.kind == Tok::End)
                throw DbError::oracle(6550, "PL/SQL: encountered end of input; expected END",
                                      t.pos);
            if (t.kw("EXCEPTION")) unsupported("PL/SQL EXCEPTION section", t.pos);
            if (t.kw("IF") || t.kw("LOOP") || t.kw("FOR") || t.kw("WHILE") || t.kw("DECLARE") ||
                t.kw("RAISE") || t.kw("RETURN") || t.kw("EXECUTE") || t.kw("OPEN") ||
                t.kw("CLOSE") || t.kw("FETCH") || t.kw("GOTO") || t.kw("CASE"))
                unsupported("PL/SQL " + t.text, t.pos);
            if (t.kw("BEGIN")) {
                st->body.push_back(block());
            } else if (t.kw("NULL")) {
                next();
                st->body.push_back(std::make_unique<Statement>(StmtKind::Null, t.pos));
            } else if (t.kw("SELECT")) {
                unsupported("SELECT INTO in PL/SQL", t.pos);
            } else if (t.kw("DELETE") || t.kw("INSERT") || t.kw("UPDATE") || t.kw("COMMIT") ||
                       t.kw("ROLLBACK")) {
                // Goes through the same method as a top-level statement; the ";" after it is
                // consumed at the bottom of this loop.
                st->body.push_back(sqlStatement());
            } else if (t.kind == Tok::Ident) {
                // Any other name is a procedure call. Without parentheses the callee stays a
                // Column node, with them it becomes a Func, so p; and p(); differ in kind while
                // both have no arguments.
                auto call = std::make_unique<Statement>(StmtKind::Call, t.pos);
                auto e = std::make_unique<Expr>(ExprKind::Column, t.pos);
                e->parts.push_back(identifier());
                while (accept(".")) e->parts.push_back(identifier());
                if (peek().is(":=")) unsupported("PL/SQL assignment", peek().pos);
                if (accept("(")) {
                    e->kind = ExprKind::Func;
                    if (!peek().is(")")) {
                        do {
                            if (peek(1).is("=>")) unsupported("named arguments", peek().pos);
                            e->args.push_back(expr());
                        } while (accept(","));
                    }
                    expect(")", 907);
                }
                call->call = std::move(e);
                st->body.push_back(std::move(call));
            } else {
                throw DbError::oracle(6550, "PL/SQL: syntax error", t.pos);
            }
            if (!accept(";"))
                throw DbError::oracle(6550, "PL/SQL: encountered a symbol when expecting \";\"",
                                      peek().pos);
        }
        next();  // END
        // The label is skipped without being compared with anything.
        if (peek().kind == Tok::Ident && !peek().quoted && !kReserved.count(peek().text))
            next();  // END label
        return st;
    }

    // ---- queries ----------------------------------------------------------------------
    // The query's height (its tallest expression plus two for the select around it) is left in
    // lastQueryHeight_ for the caller's node.
    std::unique_ptr<QueryExpr> query() {
        Nest nest(*this);
        // The outer query's maximum is set aside so that the inner one is measured from zero, then
        // merged back. If the tallest inner expression is 3, lastQueryHeight_ becomes 5, and an
        // outer maximum of 4 rises to 5.
        const int outerHeight = queryHeight_;
        queryHeight_ = 0;
        auto q = queryBody();
        // The next query parsed overwrites this, so a caller must use it directly after query()
        // returns, as the sub-query nodes do in their call of grown().
        lastQueryHeight_ = queryHeight_ + 2;
        queryHeight_ = std::max(outerHeight, lastQueryHeight_);
        // grown() checks expression nodes only; this covers queries nested through FROM or WITH,
        // which no expression node contains.
        if (queryHeight_ > kMaxExpressionHeight)
            tooDeep(kMaxExpressionHeight, "expression nested", peek().pos);
        return q;
    }

    std::unique_ptr<QueryExpr> queryBody() {
        auto q = std::make_unique<QueryExpr>();
        if (acceptKw("WITH")) {
            // name [(columns)] AS (query), ...
            do {
                NamedQuery named;
                named.pos = peek().pos;
                named.name = identifier();
                if (accept("(")) {
                    do named.columns.push_back(identifier());
                    while (accept(","));
                    expect(")", 907);
                }
                expectKw("AS", 905);
                expect("(", 906);
                // Each named query is a full query() of its own and may therefore have its own
                // WITH, set operations and ORDER BY.
                named.query = query();
                expect(")", 907);
                if (peek().kw("SEARCH") || peek().kw("CYCLE"))
                    unsupported("recursive WITH " + peek().text, peek().pos);
                q->with.push_back(std::move(named));
            } while (accept(","));
            if (!peek().kw("SELECT") && !peek().is("(")) fail(928);
        }
        // Branches and operators form one flat list: setOps[k] stands between selects[k] and
        // selects[k + 1], so setOps is one shorter than selects.
        q->selects.push_back(queryTerm());
        for (;;) {
            std::string op;
            if (acceptKw("UNION"))
                op = acceptKw("ALL") ? "UNION ALL" : "UNION";
            else if (acceptKw("MINUS"))
                op = "EXCEPT";
            else if (acceptKw("INTERSECT"))
                op = "INTERSECT";
            else
                break;
            q->setOps.push_back(op);
            q->selects.push_back(queryTerm());
        }
        // Read after the last branch, so the ordering belongs to the whole set operation. A branch
        // with an ordering of its own has to be parenthesised, which makes it a separate query in
        // queryTerm().
        if (peek().kw("ORDER")) {
            next();
            if (acceptKw("SIBLINGS")) {
                const int pos = peek().pos;
                expectKw("BY", 924);
                Select& sel = *q->selects.back();
                // Sibling order needs a hierarchy to apply to: a single select that has a CONNECT
                // BY. The keys are stored on that select and not on the query.
                if (q->selects.size() > 1 || !sel.connectBy)
                    throw DbError::oracle(30929, "ORDER SIBLINGS BY clause not allowed here", pos);
                orderItems(sel.siblingsOrder, false);
            } else {
                expectKw("BY", 924);
                orderItems(q->orderBy, true);
            }
        }
        return q;
    }

    // [ASC | DESC] [NULLS FIRST | LAST] after a sort key; nulls 1 first, 2 last.
    void direction(bool& desc, int& nulls) {
        // Both results are written only when the words are present, so the caller's initial values
        // stand for an omitted direction or NULLS clause.
        if (acceptKw("DESC"))
            desc = true;
        else
            acceptKw("ASC");
        if (acceptKw("NULLS")) {
            if (acceptKw("FIRST"))
                nulls = 1;
            else if (acceptKw("LAST"))
                nulls = 2;
            else
                fail(905);
        }
    }

    // expr [ASC | DESC] [NULLS FIRST | LAST], ...; `positions`: a number names a select-list
    // column (in a query's ORDER BY; in a window's it is a constant).
    void orderItems(std::vector<OrderItem>& items, bool positions) {
        do {
            OrderItem item;
            item.expr = expr();
            // Looks at a bare number only: ORDER BY 2 is a position, while ORDER BY 1 + 1 is a
            // Binary node and stays an expression.
            if (positions && item.expr->kind == ExprKind::Number) checkPosition(*item.expr);
            direction(item.desc, item.nulls);
            items.push_back(std::move(item));
        } while (accept(","));
    }

    // OVER ([PARTITION BY expr, ...] [ORDER BY items [ROWS | RANGE frame]]), after the call.
    std::unique_ptr<Window> window() {
        auto w = std::make_unique<Window>();
        // The caller has already seen OVER with "(" behind it; this next() consumes the OVER.
        w->pos = next().pos;
        expect("(", 906);
        if (acceptKw("PARTITION")) {
            expectKw("BY", 924);
            do w->partitionBy.push_back(expr());
            while (accept(","));
        }
        if (acceptKw("ORDER")) {
            if (peek().kw("SIBLINGS")) fail(907);
            expectKw("BY", 924);
            orderItems(w->orderBy, false);
        }
        // A frame with one bound ends at the current row: ROWS 2 PRECEDING means ROWS BETWEEN 2
        // PRECEDING AND CURRENT ROW. framed tells a written frame from an omitted one.
        if (peek().kw("ROWS") || peek().kw("RANGE")) {
            w->framed = true;
            w->rows = next().text == "ROWS";
            if (acceptKw("BETWEEN")) {
                w->start = frameBound();
                expectKw("AND", 905);
                w->end = frameBound();
            } else {
                w->start = frameBound();
                w->end.kind = FrameBound::CurrentRow;
            }
        }
        expect(")", 907);
        // The window keys are not arguments of the call, so its own height leaves them out; they
        // are counted towards the query's height here.
        for (const auto& p : w->partitionBy) queryHeight_ = std::max(queryHeight_, p->height);
        for (const auto& o : w->orderBy) queryHeight_ = std::max(queryHeight_, o.expr->height);
        return w;
    }

    // UNBOUNDED PRECEDING | UNBOUNDED FOLLOWING | CURRENT ROW | n PRECEDING | n FOLLOWING
    FrameBound frameBound() {
        FrameBound b;
        if (acceptKw("UNBOUNDED")) {
            if (acceptKw("PRECEDING"))
                b.kind = FrameBound::UnboundedPreceding;
            else if (acceptKw("FOLLOWING"))
                b.kind = FrameBound::UnboundedFollowing;
            else
                fail(905);
            return b;
        }
        if (acceptKw("CURRENT")) {
            expectKw("ROW", 905);
            b.kind = FrameBound::CurrentRow;
            return b;
        }
        // additive() and not expr(), because expr() would treat the AND of BETWEEN 2 PRECEDING AND
        // CURRENT ROW as an operator if one followed the offset.
        b.offset = additive();
        if (acceptKw("PRECEDING"))
            b.kind = FrameBound::Preceding;
        else if (acceptKw("FOLLOWING"))
            b.kind = FrameBound::Following;
        else
            fail(905);
        return b;
    }

    // ORDER BY n names the n-th select-list column: a whole number, never 0, a fraction or
    // more columns than a select can have.
    static void checkPosition(const Expr& e) {
        // At most four digits also keeps std::stoi from overflowing, and the digit test runs
        // before it. "12" passes; "0", "1.5" and "12345" are refused.
        bool digits = !e.text.empty() && e.text.size() <= 4;
        for (char c : e.text) digits = digits && c >= '0' && c <= '9';
        if (!digits || std::stoi(e.text) == 0)
            throw DbError::oracle(
                1785, "ORDER BY item must be the number of a SELECT-list expression", e.pos);
    }

    std::unique_ptr<Select> queryTerm() {
        // The wrapping lets the rest of the code see every branch as a Select, while the branch
        // keeps its own set operations and ORDER BY inside the sub-query.
        if (peek().is("(")) {
            // A parenthesised branch becomes SELECT * FROM (branch).
            int pos = next().pos;
            auto inner = query();
            expect(")", 907);
            auto sel = std::make_unique<Select>();
            sel->pos = pos;
            SelectItem star;
            star.star = true;
            sel->items.push_back(std::move(star));
            auto src = std::make_unique<Source>();
            src->pos = pos;
            src->query = std::move(inner);
            sel->from.push_back(std::move(src));
            return sel;
        }
        return select();
    }

    std::unique_ptr<Select> select() {
        auto sel = std::make_unique<Select>();
        sel->pos = peek().pos;
        expectKw("SELECT", 928);
        if (acceptKw("DISTINCT") || acceptKw("UNIQUE"))
            sel->distinct = true;
        else
            acceptKw("ALL");
        // The argument tells selectItem() whether this is the first item, the one place where a
        // bare star is accepted.
        do sel->items.push_back(selectItem(sel->items.empty()));
        while (accept(","));
        if (peek().kw("INTO")) unsupported("SELECT INTO", peek().pos);
        // FROM is required. This is also where a select item that stopped early ends up: in SELECT
        // a = b = c FROM t the second "=" gives ORA-00923.
        if (!acceptKw("FROM")) fail(923);
        do {
            sel->from.push_back(source());
            // Each call of joins() appends one joined table and returns false when no join
            // follows, after which a comma may start the next independent item.
            while (joins(*sel)) {
            }
        } while (accept(","));
        if (acceptKw("WHERE")) sel->where = expr();
        hierarchy(*sel);
        if (acceptKw("GROUP")) {
            expectKw("BY", 924);
            groupByClause(*sel);
        }
        if (acceptKw("HAVING")) sel->having = expr();
        if (peek().kw("FOR")) unsupported("FOR UPDATE", peek().pos);
        return sel;
    }

    // [START WITH condition] CONNECT BY [NOCYCLE] condition, in either order.
    void hierarchy(Select& sel) {
        // Two rounds are enough for both orders, and the tests for an unset clause let each be
        // read once. A second CONNECT BY is left in the token stream and fails later.
        for (int k = 0; k < 2; ++k) {
            if (!sel.startWith && peek().kw("START") && peek(1).kw("WITH")) {
                next();
                next();
                sel.startWith = expr();
            } else if (!sel.connectBy && peek().kw("CONNECT") && peek(1).kw("BY")) {
                next();
                next();
                sel.nocycle = acceptKw("NOCYCLE");
                // unary() accepts PRIOR only while this is set; elsewhere it reports PRIOR as
                // unsupported.
                priorAllowed_ = true;
                sel.connectBy = expr();
                priorAllowed_ = false;
            }
        }
        if (sel.startWith && !sel.connectBy) {
            // CONNECT still ahead here means that BY is missing after it, which deserves its own
            // error; otherwise START WITH stands alone.
            if (peek().kw("CONNECT")) fail(924);
            throw DbError::oracle(1788, "CONNECT BY clause required in this query block",
                                  peek().pos);
        }
    }

    // ---- GROUP BY --------------------------------------------------------------------
    // A list of grouping sets, each the indexes of its expressions in Select::groupBy.
    using Sets = std::vector<std::vector<size_t>>;
    // Beyond this many grouping sets a statement is refused rather than expanded.
    static constexpr size_t kMaxGroupingSets = 4096;

    // GROUP BY element, ...: a plain list stays groupBy alone; ROLLUP, CUBE, GROUPING SETS,
    // composite columns and () make the sets, the elements' sets crossed with each other.
    void groupByClause(Select& sel) {
        // Starts with one empty set, the neutral element of the crossing; an empty list would make
        // every product empty. GROUP BY a, ROLLUP(b, c) gives {0}, then {0, 1, 2}, {0, 1}, {0}, as
        // indexes into groupBy.
        Sets sets{{}};
        bool extended = false;
        do {
            const Sets element = groupingElement(sel, true, extended);
            Sets crossed;
            for (const auto& a : sets)
                for (const auto& b : element) {
                    auto joined = a;
                    joined.insert(joined.end(), b.begin(), b.end());
                    crossed.push_back(std::move(joined));
                    // Tested inside the loop, so a product of several CUBEs is stopped one set
                    // past the limit and not after it has been built in full.
                    if (crossed.size() > kMaxGroupingSets)
                        unsupported(
                            "more than " + std::to_string(kMaxGroupingSets) + " grouping sets",
                            peek().pos);
                }
            sets = std::move(crossed);
        } while (accept(","));
        // For a plain list the one crossed set would just repeat groupBy, so it is dropped and
        // groupingSets stays empty.
        if (extended) sel.groupingSets = std::move(sets);
    }

    // One element of a GROUP BY (`top`) or of GROUPING SETS: ROLLUP(...), CUBE(...), GROUPING
    // SETS(...) (at the top only), (), a composite column (a, b) or an expression.
    Sets groupingElement(Select& sel, bool top, bool& extended) {
        const Token& t = peek();
        // A quoted name, or ROLLUP and CUBE without a parenthesis behind them, is an ordinary
        // column or expression.
        const bool call = peek(1).is("(") && !t.quoted;
        if (call && (t.kw("ROLLUP") || t.kw("CUBE"))) {
            extended = true;
            const bool cube = t.kw("CUBE");
            next();
            expect("(", 906);
            std::vector<std::vector<size_t>> parts;
            // Each part is one column or one composite; "()" is refused inside ROLLUP and CUBE,
            // hence the false.
            do parts.push_back(groupingColumns(sel, false));
            while (accept(","));
            expect(")", 907);
            return cube ? cubeSets(parts) : rollupSets(parts);
        }
        if (top && t.kw("GROUPING") && peek(1).kw("SETS")) {
            extended = true;
            next();
            next();
            expect("(", 906);
            Sets sets;
            do {
                // Inside GROUPING SETS the sets are put one after the other and not crossed:
                // GROUPING SETS (a, ROLLUP(b)) gives {0}, {1}, {}. The false for top keeps
                // GROUPING SETS from nesting.
                Sets element = groupingElement(sel, false, extended);
                sets.insert(sets.end(), element.begin(), element.end());
                if (sets.size() > kMaxGroupingSets)
                    unsupported("more than " + std::to_string(kMaxGroupingSets) + " grouping sets",
                                peek().pos);
            } while (accept(","));
            expect(")", 907);
            return sets;
        }
        // Has to be decided before groupingColumns() consumes the parenthesis. A parenthesised
        // single expression such as (a) does not count as an extension.
        if (t.is("(") && (peek(1).is(")") || compositeAhead())) extended = true;
        return {groupingColumns(sel, true)};
    }

    // An expression, or a parenthesised list of them (a composite column; () when `empty`).
    std::vector<size_t> groupingColumns(Select& sel, bool empty) {
        std::vector<size_t> out;
        if (peek().is("(") && (peek(1).is(")") || compositeAhead())) {
            next();
            if (peek().is(")")) {
                // "()" is the grand total, a set without columns, and makes sense only where a
                // whole set may stand.
                if (!empty) fail(936);
                next();
                return out;
            }
            do out.push_back(groupExpr(sel));
            while (accept(","));
            expect(")", 907);
            return out;
        }
        out.push_back(groupExpr(sel));
        return out;
    }

    size_t groupExpr(Select& sel) {
        // Each occurrence is added, even a repeated one, so GROUP BY a, ROLLUP(a) uses indexes 0
        // and 1. The list only grows during parsing, so indexes already handed out stay right.
        sel.groupBy.push_back(expr());
        return sel.groupBy.size() - 1;
    }

    // Whether the parenthesis ahead opens a list of expressions, (a, b), rather than an
    // expression that starts with one, (a + b) * 2: a comma at its own depth before it closes.
    bool compositeAhead() const {
        // Needs the cursor on the "(". In (f(a, b)) the comma is at depth 2 and is ignored, the
        // last parenthesis brings the depth to 0, and the answer is false; in (a, b) the comma at
        // depth 1 gives true.
        int depth = 0;
        for (size_t k = 0;; ++k) {
            const Token& t = peek(k);
            if (t.kind == Tok::End) return false;
            if (t.is("(")) ++depth;
            if (t.is(")") && --depth == 0) return false;
            if (t.is(",") && depth == 1) return true;
        }
    }

    // ROLLUP(a, b, c): (a, b, c), (a, b), (a), ().
    static Sets rollupSets(const std::vector<std::vector<size_t>>& parts) {
        Sets sets;
        // n is the number of leading parts kept, from all of them down to none, so two parts give
        // three sets. A composite part goes in or out as a whole: ROLLUP((a, b), c) gives {0, 1,
        // 2}, {0, 1}, {}.
        for (size_t n = parts.size() + 1; n-- > 0;) {
            std::vector<size_t> set;
            for (size_t k = 0; k < n; ++k) set.insert(set.end(), parts[k].begin(), parts[k].end());
            sets.push_back(std::move(set));
        }
        return sets;
    }

    // CUBE(a, b): every combination of its parts, (a, b), (a), (b), ().
    Sets cubeSets(const std::vector<std::vector<size_t>>& parts) const {
        // Twelve parts give 2^12 = 4096 sets, exactly kMaxGroupingSets; the limit also keeps the
        // shift below in range.
        if (parts.size() > 12) unsupported("CUBE of more than 12 columns", peek().pos);
        Sets sets;
        const size_t n = parts.size();
        // Counts down over bit masks in which the highest bit stands for the first part. With two
        // parts, 3 is (a, b), 2 is (a), 1 is (b) and 0 is ().
        for (size_t mask = (size_t{1} << n); mask-- > 0;) {
            std::vector<size_t> set;
            for (size_t k = 0; k < n; ++k)
                if (mask & (size_t{1} << (n - 1 - k)))
                    set.insert(set.end(), parts[k].begin(), parts[k].end());
            sets.push_back(std::move(set));
        }
        return sets;
    }

    // ---- an aggregate's own ordering --------------------------------------------------
    // LISTAGG(...) WITHIN GROUP (ORDER BY ...), and agg(...) KEEP (DENSE_RANK FIRST|LAST ORDER
    // BY ...): the keys become the call's last arguments.
    void aggregateOrdering(Expr& e) {
        // Called after each function call's closing parenthesis, so it has to return without
        // consuming anything when no such clause follows. A quoted or qualified LISTAGG is not the
        // built-in one.
        const bool listagg =
            e.parts.size() == 1 && !e.parts[0].quoted && e.parts[0].text == "LISTAGG";
        if (peek().kw("WITHIN")) {
            if (!listagg) unsupported("WITHIN GROUP", peek().pos);
            next();
            expectKw("GROUP", 905);
            expect("(", 906);
            orderKeys(e);
            expect(")", 907);
            return;
        }
        // Reached when no WITHIN follows; LISTAGG is refused without its ordering.
        if (listagg) throw DbError::oracle(2000, "missing WITHIN keyword", peek().pos);
        if (!peek().kw("KEEP") || !peek(1).is("(")) return;  // else an alias named KEEP
        next();
        expect("(", 906);
        if (!acceptKw("DENSE_RANK")) fail(905);
        if (acceptKw("FIRST"))
            e.keep = Keep::First;
        else if (acceptKw("LAST"))
            e.keep = Keep::Last;
        else
            fail(905);
        orderKeys(e);
        expect(")", 907);
    }

    void orderKeys(Expr& e) {
        expectKw("ORDER", 905);
        expectKw("BY", 924);
        do {
            // The keys follow the real arguments, and ordering has one entry per key, so its size
            // tells how many trailing arguments are keys. LISTAGG(x, ',') WITHIN GROUP (ORDER BY y
            // DESC) has the arguments x, ',' and y, and one entry in ordering.
            e.args.push_back(expr());
            AggregateKey key;
            direction(key.desc, key.nulls);
            e.ordering.push_back(key);
        } while (accept(","));
    }

    SelectItem selectItem(bool first) {
        SelectItem item;
        const int start = peek().pos;
        if (peek().is("*")) {
            // A bare star stands alone in its select list.
            if (!first) fail(936);
            next();
            if (peek().is(",")) fail(923);
            item.star = true;
            return item;
        }
        // qualifier.* ?
        size_t k = 0;
        while (peek(k).kind == Tok::Ident && peek(k + 1).is(".")) k += 2;
        // The loop above only looks ahead, since a.b may also begin a column. For s.emp.* it stops
        // at k = 4 with the star there; the names are at 0 and 2, and k + 1 = 5 tokens are
        // consumed. In a.b * 2 it stops at b, which is no star.
        if (k > 0 && peek(k).is("*")) {
            for (size_t j = 0; j < k; j += 2)
                item.qualifier.push_back(Name{peek(j).text, peek(j).quoted});
            for (size_t j = 0; j <= k; ++j) next();
            item.star = true;
            return item;
        }
        item.expr = expr();
        // textStart and textEnd mark the item's own text in the statement, without the alias; this
        // is what the sourceEnd kept by the expression methods is for.
        item.textStart = start;
        item.textEnd = item.expr->sourceEnd;
        if (acceptKw("AS")) {
            // After AS a name is required. Without AS a name is optional, and reserved words are
            // passed over so that FROM is not read as an alias.
            item.alias = identifier();
        } else if (peek().kind == Tok::Ident && (peek().quoted || !kReserved.count(peek().text))) {
            item.alias = identifier();
        }
        return item;
    }

    // One ANSI join onto the items before it, when one is written next:
    //   [INNER] JOIN t ON c | {LEFT|RIGHT|FULL} [OUTER] JOIN t {ON c | USING (cols)}
    //   CROSS JOIN t | NATURAL [INNER|LEFT|RIGHT|FULL [OUTER]] JOIN t
    bool joins(Select& sel) {
        JoinKind kind = JoinKind::Inner;
        bool natural = false;
        const int pos = peek().pos;
        if (acceptKw("CROSS")) {
            kind = JoinKind::Cross;
        } else {
            // Nothing has been consumed if this method returns false, so the caller can go on at
            // the same token. After NATURAL there is no way back: JOIN must follow.
            natural = acceptKw("NATURAL");
            if (acceptKw("LEFT"))
                kind = JoinKind::Left;
            else if (acceptKw("RIGHT"))
                kind = JoinKind::Right;
            else if (acceptKw("FULL"))
                kind = JoinKind::Full;
            else if (!acceptKw("INNER") && !peek().kw("JOIN") && !natural)
                return false;
            if (kind != JoinKind::Inner) acceptKw("OUTER");
        }
        expectKw("JOIN", 905);
        if (peek().is("(") && !peek(1).kw("SELECT") && !peek(1).is("("))
            unsupported("parenthesized join", peek().pos);
        auto src = source();
        src->join = kind;
        src->natural = natural;
        // Replaces the table's position with that of the first word of the join, so errors about
        // the join point there.
        src->pos = pos;
        // CROSS and NATURAL joins take no condition; for the other kinds ON or USING is mandatory.
        if (kind != JoinKind::Cross && !natural) {
            if (acceptKw("ON")) {
                src->on = expr();
            } else if (acceptKw("USING")) {
                expect("(", 906);
                do src->usingColumns.push_back(identifier());
                while (accept(","));
                expect(")", 907);
            } else {
                fail(905);
            }
        }
        sel.from.push_back(std::move(src));
        return true;
    }

    std::unique_ptr<Source> source() {
        auto src = std::make_unique<Source>();
        src->pos = peek().pos;
        if (accept("(")) {
            // A parenthesis in FROM must hold a query; any other content is reported as a wrong
            // table name.
            if (!peek().kw("SELECT") && !peek().kw("WITH") && !peek().is("(")) fail(903);
            src->query = query();
            expect(")", 907);
        } else {
            if (peek().kw("TABLE") && peek(1).is("("))
                unsupported("TABLE() collection expression", peek().pos);
            if (peek().kw("LATERAL")) unsupported("LATERAL", peek().pos);
            src->table.push_back(identifier(903));
            while (accept(".")) src->table.push_back(identifier(903));
            if (peek().is("@")) unsupported("database link", peek().pos);
        }
        if (peek().kw("AS")) fail(933);  // Oracle takes no AS before a table alias
        // The join words and the clause words are in kReserved for this test: in FROM a LEFT JOIN
        // b, LEFT must not become the alias of a.
        if (peek().kind == Tok::Ident && (peek().quoted || !kReserved.count(peek().text)))
            src->alias = identifier();
        return src;
    }

    // ---- expressions ------------------------------------------------------------------
    ExprPtr make(ExprKind k, int pos) { return std::make_unique<Expr>(k, pos); }

    ExprPtr binary(const std::string& op, ExprPtr a, ExprPtr b) {
        // Positions are read from the operands before they are moved into the new node, which
        // spans from the start of a to the end of b.
        auto e = make(ExprKind::Binary, a->pos);
        e->text = op;
        e->sourceEnd = b->sourceEnd;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        grown(*e);
        return e;
    }

    ExprPtr expr() {
        // Parentheses, arguments, list items and conditions come through here, so this one guard
        // covers most nested expressions.
        Nest nest(*this);
        return orExpr();
    }

    ExprPtr orExpr() {
        // OR binds loosest, so a OR b AND c becomes OR(a, AND(b, c)); each level asks the next
        // tighter one for its operands.
        auto e = andExpr();
        while (acceptKw("OR")) e = binary("OR", std::move(e), andExpr());
        return e;
    }
    ExprPtr andExpr() {
        auto e = notExpr();
        while (acceptKw("AND")) e = binary("AND", std::move(e), notExpr());
        return e;
    }
    ExprPtr notExpr() {
        // NOT takes a whole comparison: NOT a = b is NOT (a = b). It calls itself for NOT NOT x,
        // hence the guard.
        if (peek().kw("NOT")) {
            Nest nest(*this);
            int pos = next().pos;
            auto inner = notExpr();
            auto e = make(ExprKind::Unary, pos);
            e->text = "NOT";
            e->sourceEnd = inner->sourceEnd;
            e->args.push_back(std::move(inner));
            grown(*e);
            return e;
        }
        return comparison();
    }

    // One comparison at most: "a = b = c", "x LIKE y LIKE z" and "x IS NULL IS NULL" leave the
    // second operator to the caller, which refuses it as the server does (ORA-00933 at the end
    // of the statement, ORA-00907 inside parentheses, ORA-00923 in a select list).
    ExprPtr comparison() {
        auto left = additive();
        // Stays the token after the left operand for the rest of the method, also when the cursor
        // has moved.
        const Token& t = peek();
        static const char* ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char* op : ops) {
            if (!t.is(op)) continue;
            std::string name = next().text;
            // One spelling for "not equal" spares later tests the other two; quantified() compares
            // with "<>" alone.
            if (name == "!=" || name == "^=") name = "<>";
            if (left->kind == ExprKind::Row) fail(920);
            if (peek().kw("ANY") || peek().kw("ALL") || peek().kw("SOME"))
                return quantified(name, std::move(left));
            return binary(name, std::move(left), additive());
        }
        bool negated = false;
        // NOT is consumed only with one of these words behind it; any other NOT here is left to
        // the caller, which will refuse it.
        if (t.kw("NOT") && (peek(1).kw("LIKE") || peek(1).kw("BETWEEN") || peek(1).kw("IN"))) {
            next();
            negated = true;
        }
        if (acceptKw("LIKE")) {
            auto e = binary("LIKE", std::move(left), additive());
            e->negated = negated;
            if (acceptKw("ESCAPE")) {
                auto esc = additive();
                e->sourceEnd = esc->sourceEnd;
                // The escape character becomes a third operand of the LIKE node, so its height is
                // computed again.
                e->args.push_back(std::move(esc));
                grown(*e);
            }
            return e;
        }
        if (peek().kw("LIKEC") || peek().kw("LIKE2") || peek().kw("LIKE4") ||
            peek().kw("REGEXP_LIKE"))
            unsupported(peek().text, peek().pos);
        if (acceptKw("BETWEEN")) {
            auto e = make(ExprKind::Between, left->pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            // The bounds are read by additive(), which stops at AND. In x BETWEEN 1 AND 5 AND y =
            // 2 the first AND is taken here and the second is left to andExpr().
            e->args.push_back(additive());
            expectKw("AND", 905);
            e->args.push_back(additive());
            e->sourceEnd = e->args.back()->sourceEnd;
            grown(*e);
            return e;
        }
        // A row such as (a, b) is valid only before IN; standing alone or before another operator,
        // it ends here or in the operator loop above.
        if (left->kind == ExprKind::Row && !peek().kw("IN")) fail(920);
        if (acceptKw("IN")) {
            expect("(", 906);
            if (left->kind == ExprKind::Row && !peek().kw("SELECT") && !peek().kw("WITH"))
                return rowInList(std::move(left), negated);
            // A row tested against a sub-query also comes this way, with the Row node as the first
            // operand.
            if (peek().kw("SELECT") || peek().kw("WITH")) {
                auto e = make(ExprKind::InQuery, left->pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->query = query();
                // The ")" is the current token at this point, so its position plus one is the end
                // of the expression; this must be read before expect() moves on.
                e->sourceEnd = peek().pos + 1;
                expect(")", 907);
                grown(*e, lastQueryHeight_);
                return e;
            }
            auto e = make(ExprKind::InList, left->pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            do e->args.push_back(expr());
            while (accept(","));
            e->sourceEnd = peek().pos + 1;
            expect(")", 907);
            grown(*e);
            return e;
        }
        if (negated) fail(905);
        if (t.kw("IS")) {
            next();
            auto e = make(ExprKind::IsNull, left->pos);
            e->negated = acceptKw("NOT");
            if (!peek().kw("NULL")) unsupported("IS " + peek().text, peek().pos);
            // The word NULL has four characters.
            e->sourceEnd = peek().pos + 4;
            next();
            e->args.push_back(std::move(left));
            grown(*e);
            return e;
        }
        return left;
    }

    ExprPtr additive() {
        auto e = multiplicative();
        for (;;) {
            if (peek().is("+") || peek().is("-") || peek().is("||")) {
                std::string op = next().text;
                // The result so far becomes the left operand, which makes the operators
                // left-associative: 10 - 4 - 3 is (10 - 4) - 3 = 3. Concatenation has the same
                // rank as plus and minus.
                e = binary(op, std::move(e), multiplicative());
            } else {
                return e;
            }
        }
    }
    ExprPtr multiplicative() {
        auto e = unary();
        for (;;) {
            if (peek().is("*") || peek().is("/")) {
                std::string op = next().text;
                e = binary(op, std::move(e), unary());
            } else {
                return e;
            }
        }
    }
    // A sign, or PRIOR (the parent row's value, in CONNECT BY) or CONNECT_BY_ROOT (the root's,
    // in a hierarchical query's select list), before an operand.
    ExprPtr unary() {
        if (peek().is("-") || peek().is("+") || (peek().kw("PRIOR") && priorAllowed_) ||
            peek().kw("CONNECT_BY_ROOT")) {
            // Signs can be stacked, as in - - 5, and each one is a recursive call. They bind
            // tighter than "*", so -a * b is (-a) * b.
            Nest nest(*this);
            const Token& t = next();
            auto inner = unary();
            auto e = make(ExprKind::Unary, t.pos);
            e->text = t.text;
            e->sourceEnd = inner->sourceEnd;
            e->args.push_back(std::move(inner));
            grown(*e);
            return e;
        }
        if (peek().kw("PRIOR")) unsupported("PRIOR outside CONNECT BY", peek().pos);
        return primary();
    }

    static int endOfToken(const Token& t) {
        switch (t.kind) {
            case Tok::String: {
                size_t quotes = 0;
                // Undoing '' shortened the text, so one byte per quote is added again, and two for
                // the outer quotes. 'it''s' has a body of 4 characters with one quote: 4 + 1 + 2 =
                // 7 bytes as written.
                for (char c : t.text) quotes += c == '\'';
                return t.pos + static_cast<int>(t.text.size() + quotes) + 2;
            }
            case Tok::Ident:
                return t.pos + static_cast<int>(t.text.size()) + (t.quoted ? 2 : 0);
            case Tok::Param:
                return t.pos + static_cast<int>(t.text.size()) + 1;
            default:
                return t.pos + static_cast<int>(t.text.size());
        }
    }

    // A literal token as it stands: a number, a parameter, a text ('' is NULL).
    ExprPtr literal(ExprKind kind) { return literal(next(), kind); }
    ExprPtr literal(const Token& t, ExprKind kind) {
        // The kind is decided here, so '' and the keyword NULL both arrive as Null nodes and later
        // code need not test for empty texts.
        auto e = make(kind == ExprKind::String && t.text.empty() ? ExprKind::Null : kind, t.pos);
        e->text = t.text;
        e->sourceEnd = endOfToken(t);
        return e;
    }

    // An expression that a keyword starts, when it is followed as `needs` says ("" anything,
    // "(" an opening parenthesis, "'" a text literal); a refused one names what it is.
    struct KeywordExpr {
        const char* word;
        const char* needs;
        ExprPtr (Parser::*parse)();
        const char* refused;  // parse is null: refused by this name
    };

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Number:
                return literal(ExprKind::Number);
            case Tok::String:
                return literal(ExprKind::String);
            case Tok::Param:
                return literal(ExprKind::Param);
            case Tok::Symbol:
                if (t.is("(")) return parenthesized();
                fail(936);
            case Tok::End:
                fail(936);
            case Tok::Ident:
                break;
        }
        static constexpr KeywordExpr kKeywordExprs[] = {
            {"NULL", "", &Parser::nullLiteral, nullptr},
            {"CASE", "", &Parser::caseExpr, nullptr},
            {"EXTRACT", "(", &Parser::extractExpr, nullptr},
            {"EXISTS", "", &Parser::existsExpr, nullptr},
            {"DATE", "'", &Parser::dateLiteral, nullptr},
            {"TIMESTAMP", "'", nullptr, "TIMESTAMP literal"},
            {"INTERVAL", "", nullptr, "INTERVAL"},
            {"CAST", "(", &Parser::castExpr, nullptr},
        };
        // A quoted "NULL" or "DATE" is a plain name and skips the table. NULL and EXISTS are
        // themselves in kReserved, so the table must be searched before the reserved-word test
        // below.
        if (!t.quoted) {
            for (const KeywordExpr& k : kKeywordExprs) {
                if (t.text != k.word) continue;
                const Token& after = peek(1);
                const std::string_view needs = k.needs;
                // A word that is not followed as required is no keyword here: DATE without a text
                // literal, or CAST without a parenthesis, goes on to nameOrCall() as a name.
                if ((needs == "(" && !after.is("(")) || (needs == "'" && after.kind != Tok::String))
                    continue;
                if (!k.parse) unsupported(k.refused, t.pos);
                return (this->*k.parse)();
            }
            if (kReserved.count(t.text)) fail(936);
        }
        return nameOrCall();
    }

    ExprPtr nullLiteral() {
        const Token& t = next();
        auto e = make(ExprKind::Null, t.pos);
        e->sourceEnd = endOfToken(t);
        return e;
    }

    // DATE 'YYYY-MM-DD': the day, read as TO_DATE reads it in that model; any other shape of
    // the text is ORA-01861 where it stands.
    ExprPtr dateLiteral() {
        const Token& keyword = next();
        const Token& text = next();
        static const std::regex shape("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}");
        // Checks the shape only: 2024-13-45 passes here, and its month and day are left to the
        // TO_DATE call that is built below.
        if (!std::regex_match(text.text, shape))
            throw DbError::oracle(1861, "literal does not match format string", text.pos);
        auto e = make(ExprKind::Func, keyword.pos);
        e->parts.push_back(Name{"TO_DATE", false});
        e->args.push_back(literal(text, ExprKind::String));
        auto model = make(ExprKind::String, text.pos);
        model->text = "YYYY-MM-DD";
        e->args.push_back(std::move(model));
        e->sourceEnd = endOfToken(text);
        grown(*e);
        return e;
    }

    ExprPtr existsExpr() {
        const Token& t = next();
        auto e = make(ExprKind::Exists, t.pos);
        expect("(", 906);
        e->query = query();
        e->sourceEnd = peek().pos + 1;
        expect(")", 907);
        grown(*e, lastQueryHeight_);
        return e;
    }

    // A copy of an expression that holds no sub-query (what a rewrite repeats).
    ExprPtr copy(const Expr& e) {
        // A repeated sub-query or window would be a second one in the statement, so it is refused.
        // The arguments are copied by the same method, so one hidden deeper is found as well.
        if (e.query || e.over) unsupported("a sub-query or window repeated by a rewrite", e.pos);
        auto c = make(e.kind, e.pos);
        c->text = e.text;
        c->parts = e.parts;
        for (const auto& a : e.args) c->args.push_back(copy(*a));
        c->negated = e.negated;
        c->outerMarker = e.outerMarker;
        c->distinct = e.distinct;
        c->hasOperand = e.hasOperand;
        c->hasElse = e.hasElse;
        c->sourceEnd = e.sourceEnd;
        c->parenthesized = e.parenthesized;
        c->height = e.height;
        return c;
    }

    ExprPtr joined(const char* op, std::vector<ExprPtr> terms) {
        // Needs at least one term. Three terms become ((t0 op t1) op t2), and the flag marks the
        // result as one parenthesised unit; a single term is returned unchanged.
        ExprPtr e = std::move(terms[0]);
        for (size_t k = 1; k < terms.size(); ++k) e = binary(op, std::move(e), std::move(terms[k]));
        if (terms.size() > 1) e->parenthesized = true;
        return e;
    }

    // (a, b) [NOT] IN ((1, 2), (3, 4)): (a = 1 AND b = 2) OR (a = 3 AND b = 4), which is how
    // rows compare, NULLs included. After "IN (".
    ExprPtr rowInList(ExprPtr row, bool negated) {
        std::vector<ExprPtr> alternatives;
        do {
            const int pos = peek().pos;
            // primary() returns a Row for (1, 2). A bare value, or one in its own parentheses, is
            // no Row and cannot be compared with several columns.
            auto values = primary();
            if (values->kind != ExprKind::Row) {
                if (row->args.size() > 1)
                    throw DbError::oracle(920, "invalid relational operator", pos);
            }
            const size_t n = values->kind == ExprKind::Row ? values->args.size() : 1;
            // Example: (a, b) IN ((1, 2, 3)) has 3 values for 2 columns and gives ORA-00913; (a,
            // b, c) IN ((1, 2)) gives ORA-00947.
            if (n != row->args.size())
                throw DbError::oracle(
                    n > row->args.size() ? 913 : 947,
                    n > row->args.size() ? "too many values" : "not enough values", pos);
            std::vector<ExprPtr> equal;
            // The left side is needed once per alternative, so it is copied each time, while each
            // value is used once and can be moved. The copying is why the row may not hold a
            // sub-query here.
            for (size_t k = 0; k < n; ++k)
                equal.push_back(binary("=", copy(*row->args[k]), std::move(values->args[k])));
            alternatives.push_back(joined("AND", std::move(equal)));
        } while (accept(","));
        expect(")", 907);
        auto e = joined("OR", std::move(alternatives));
        if (!negated) return e;
        // One NOT goes around the whole OR, so a row whose comparison is NULL stays NULL under NOT
        // IN too.
        auto no = make(ExprKind::Unary, row->pos);
        no->text = "NOT";
        no->sourceEnd = e->sourceEnd;
        no->args.push_back(std::move(e));
        grown(*no);
        return no;
    }

    // x op ANY | SOME | ALL (list or sub-query), after the operator: over a list, the
    // comparisons joined by OR (ANY) or AND (ALL); = ANY of a sub-query is IN, <> ALL NOT IN.
    ExprPtr quantified(const std::string& op, ExprPtr left) {
        // ANY and SOME mean the same, so one flag for ALL is enough.
        const bool all = next().text == "ALL";
        expect("(", 906);
        if (peek().kw("SELECT") || peek().kw("WITH")) {
            // Only these two pairs can be written as IN or NOT IN; > ANY of a sub-query, for
            // example, is refused.
            if (op != (all ? "<>" : "="))
                unsupported(op + (all ? " ALL" : " ANY") + " of a sub-query", peek().pos);
            auto e = make(ExprKind::InQuery, left->pos);
            e->negated = all;
            e->args.push_back(std::move(left));
            e->query = query();
            e->sourceEnd = peek().pos + 1;
            expect(")", 907);
            grown(*e, lastQueryHeight_);
            return e;
        }
        std::vector<ExprPtr> terms;
        // x > ALL (1, 2) becomes x > 1 AND x > 2, and x = ANY (1, 2) becomes x = 1 OR x = 2. The
        // left side is copied for each term, so it may not contain a sub-query.
        do terms.push_back(binary(op, copy(*left), expr()));
        while (accept(","));
        expect(")", 907);
        return joined(all ? "AND" : "OR", std::move(terms));
    }

    // "(" a sub-query ")" or "(" an expression ")".
    ExprPtr parenthesized() {
        const Token& t = next();
        if (peek().kw("SELECT") || peek().kw("WITH") || (peek().is("(") && startsQuery())) {
            auto e = make(ExprKind::Subquery, t.pos);
            e->query = query();
            e->sourceEnd = peek().pos + 1;
            expect(")", 907);
            grown(*e, lastQueryHeight_);
            return e;
        }
        auto e = expr();
        if (peek().is(",")) {
            // (a, b, ...): a row, only before IN.
            auto row = make(ExprKind::Row, t.pos);
            row->args.push_back(std::move(e));
            while (accept(",")) row->args.push_back(expr());
            row->sourceEnd = peek().pos + 1;
            expect(")", 907);
            grown(*row);
            return row;
        }
        // No node is made for the parentheses: the inner expression gets the flag and an end past
        // the ")", while its pos stays at its own start.
        e->sourceEnd = peek().pos + 1;
        e->parenthesized = true;
        expect(")", 907);
        return e;
    }

    // A dotted name: a column, a pseudo-column or a routine without arguments, a function call
    // with its arguments, or a column marked "(+)".
    ExprPtr nameOrCall() {
        const Token& t = peek();
        auto e = make(ExprKind::Column, t.pos);
        e->parts.push_back(identifier());
        // The token just consumed is at i_ - 1; identifier() accepts nothing but a name, so the
        // cursor has certainly moved.
        int end = endOfToken(toks_[i_ - 1]);
        while (peek().is(".")) {
            next();
            e->parts.push_back(identifier());
            end = endOfToken(toks_[i_ - 1]);
            if (peek().is("@")) unsupported("database link", peek().pos);
        }
        if (peek().is("(")) {
            next();
            e->kind = ExprKind::Func;
            if (accept("*")) {
                // COUNT(*) gets a Star node as its argument, which keeps it apart from a call with
                // empty parentheses.
                auto star = make(ExprKind::Star, peek().pos);
                e->args.push_back(std::move(star));
            } else if (!peek().is(")")) {
                if (acceptKw("DISTINCT") || acceptKw("UNIQUE"))
                    e->distinct = true;
                else
                    acceptKw("ALL");
                do {
                    if (peek(1).is("=>")) unsupported("named arguments", peek().pos);
                    e->args.push_back(expr());
                    if (peek().kw("IGNORE") || peek().kw("RESPECT"))
                        unsupported(peek().text + " NULLS", peek().pos);
                    // Forms such as TRIM(x FROM y) are caught after their first argument and
                    // refused with the function's name, instead of as a missing parenthesis.
                    if (peek().kw("FROM") || peek().kw("USING"))
                        unsupported(e->parts.back().text + " with " + peek().text, peek().pos);
                } while (accept(","));
            }
            end = peek().pos + 1;
            expect(")", 907);
            // Without a parenthesis behind it OVER is left alone, so it can still serve as an
            // alias.
            if (peek().kw("OVER") && peek(1).is("(")) {
                e->over = window();
                end = toks_[i_ - 1].pos + 1;
            }
            const size_t beforeOrdering = i_;
            aggregateOrdering(*e);
            // The end moves only if an ordering clause was really consumed; its last token is a
            // ")" of one byte.
            if (i_ != beforeOrdering) end = toks_[i_ - 1].pos + 1;
        } else if (peek().is("(+)")) {
            // The lexer delivers "(+)" as one token of three characters, so the test for "(" above
            // does not see it. The marker is accepted only after a plain name, not after a call.
            next();
            e->outerMarker = true;
            end = toks_[i_ - 1].pos + 3;
        }
        e->sourceEnd = end;
        grown(*e);
        return e;
    }

    bool startsQuery() const {
        // Skips any number of opening parentheses without consuming them, so ((SELECT ...)) is
        // recognised from the outside.
        size_t k = 0;
        while (peek(k).is("(")) ++k;
        return peek(k).kw("SELECT") || peek(k).kw("WITH");
    }

    // EXTRACT(field FROM expr): a call of EXTRACT with the field as a text argument.
    ExprPtr extractExpr() {
        const Token& t = next();
        expect("(", 906);
        const Token& field = next();
        static const char* fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        bool known = false;
        // The field must be one of these words without quotes; it is passed on as a text argument,
        // so EXTRACT(YEAR FROM d) has the arguments 'YEAR' and d.
        for (const char* f : fields) known = known || field.kw(f);
        if (!known) fail(907);
        expectKw("FROM", 905);
        auto e = make(ExprKind::Func, t.pos);
        e->parts.push_back(Name{"EXTRACT", false});
        auto name = make(ExprKind::String, field.pos);
        name->text = field.text;
        e->args.push_back(std::move(name));
        e->args.push_back(expr());
        e->sourceEnd = peek().pos + 1;
        expect(")", 907);
        return e;
    }

    // CAST(expr AS type): a call of CAST whose text is the type (NUMBER, VARCHAR2, DATE) with
    // its precision and scale, or length, as number arguments after the value.
    ExprPtr castExpr() {
        const Token& t = next();
        expect("(", 906);
        auto e = make(ExprKind::Func, t.pos);
        e->parts.push_back(Name{"CAST", false});
        e->pseudo = "CAST";
        e->args.push_back(expr());
        expectKw("AS", 905);
        const Token& type = next();
        if (type.kind != Tok::Ident) fail(902);
        static const std::pair<const char*, const char*> kTypes[] = {
            {"NUMBER", "NUMBER"},     {"NUMERIC", "NUMBER"},   {"DECIMAL", "NUMBER"},
            {"INTEGER", "INTEGER"},   {"INT", "INTEGER"},      {"SMALLINT", "INTEGER"},
            {"VARCHAR2", "VARCHAR2"}, {"VARCHAR", "VARCHAR2"}, {"NVARCHAR2", "VARCHAR2"},
            {"DATE", "DATE"}};
        // Several spellings share one type name: CAST(x AS NUMERIC(10, 2)) gets the text NUMBER
        // and the arguments x, 10 and 2. An empty text afterwards means that the type is not in
        // the table.
        for (const auto& [written, as] : kTypes)
            if (type.kw(written)) e->text = as;
        if (e->text.empty()) unsupported("CAST AS " + type.text, type.pos);
        if (accept("(")) {
            do {
                if (peek().kind != Tok::Number) fail(1727);
                e->args.push_back(literal(ExprKind::Number));
            } while (accept(","));
            // The length unit is read and dropped, so VARCHAR2(20 CHAR) gives the same node as
            // VARCHAR2(20).
            if (peek().kw("BYTE") || peek().kw("CHAR")) next();
            expect(")", 907);
        }
        e->sourceEnd = peek().pos + 1;
        expect(")", 907);
        grown(*e);
        return e;
    }

    ExprPtr caseExpr() {
        auto e = make(ExprKind::Case, next().pos);
        // The arguments are one flat list: the operand if there is one, then WHEN and THEN pairs,
        // then the ELSE value. CASE x WHEN 1 THEN 'a' ELSE 'b' END has x, 1, 'a', 'b'; hasOperand
        // and hasElse tell how to read the first and the last.
        if (!peek().kw("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(expr());
        }
        // At least one WHEN is required, with or without an operand before it.
        if (!peek().kw("WHEN")) fail(905);
        while (acceptKw("WHEN")) {
            e->args.push_back(expr());
            expectKw("THEN", 905);
            e->args.push_back(expr());
        }
        if (acceptKw("ELSE")) {
            e->hasElse = true;
            e->args.push_back(expr());
        }
        // END is the current token and has three characters; this is read before it is consumed.
        e->sourceEnd = peek().pos + 3;
        expectKw("END", 905);
        grown(*e);
        return e;
    }
};

}  // namespace

// The returned tree owns its nodes and copies of the token texts, so it does not depend on the
// parser, which ends with this call.
StatementPtr parseStatement(const std::string& sql) {
    Parser p(sql);
    return p.statement();
}

}  // namespace platform::db::oracle
