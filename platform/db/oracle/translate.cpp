#include "platform/db/oracle/translate.h"

#include <map>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/oracle/dialect.h"
#include "platform/db/oracle/dictionary_views.h"
#include "platform/db/oracle/functions.h"
#include "platform/db/oracle/outer_join.h"
#include "platform/db/oracle/parser.h"
#include "platform/db/oracle/statement_checks.h"

namespace platform::db::oracle {

std::string quoteIdent(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

namespace {

std::string quoteString(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string dotted(const std::vector<Name>& parts, size_t from = 0) {
    std::string out;
    for (size_t k = from; k < parts.size(); ++k) out += (k > from ? "." : "") + parts[k].text;
    return out;
}

std::string invalidIdentifierText(const std::vector<Name>& parts) {
    std::string out;
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? "." : "") + ("\"" + parts[k].text + "\"");
    return out + ": invalid identifier";
}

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

struct Scope {
    Scope* outer = nullptr;
    std::vector<Source*> sources;
};

// The row of a built-in function called by a single unquoted name.
const OracleFunction* builtin(const Expr& e) {
    if (e.parts.size() != 1 || e.parts[0].quoted) return nullptr;
    return findFunction(e.parts[0].text);
}

// The characters of a UTF-8 text (its bytes less the continuation bytes).
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// A CHAR value (a text literal) compares blank-padded: trailing blanks do not count.
std::string withoutTrailingBlanks(const std::string& s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? s : s.substr(0, e + 1);
}

class Translator : public ArgEmitter {
  public:
    Translator(const std::string& sql, Catalog& catalog, const ParamTypes& types,
               const Dialect& dialect)
        : sql_(sql), catalog_(catalog), paramTypes_(types), dialect_(dialect) {}

    Translation run() {
        StatementPtr st = parseStatement(sql_);
        Translation t;
        t.kind = st->kind;
        if (st->kind == StmtKind::Select) {
            resolveQuery(*st->query, nullptr);
            t.columns = st->query->output;
            Step step;
            step.sql = emitQuery(*st->query);
            step.params = std::move(params_);
            t.steps.push_back(std::move(step));
        } else if (st->kind == StmtKind::Block) {
            t.atomic = true;
            addBlock(*st, t);
        } else {
            addStatement(*st, t);
        }
        checkStatement(*st, t.columns);
        return t;
    }

  private:
    const std::string& sql_;
    Catalog& catalog_;
    const ParamTypes& paramTypes_;
    const Dialect& dialect_;
    std::vector<std::string> params_;
    int subqueryCount_ = 0;
    bool grouped_ = false;  // the query block being resolved has a GROUP BY
    std::map<const Source*, const DictionaryView*>
        dictionary_;  // FROM items that are dictionary views

    // ---- statements ------------------------------------------------------------------
    void addBlock(Statement& block, Translation& t) {
        for (auto& s : block.body) {
            if (s->kind == StmtKind::Block)
                addBlock(*s, t);
            else if (s->kind != StmtKind::Null)
                addStatement(*s, t);
        }
    }

    void addStatement(Statement& st, Translation& t) {
        Step step;
        switch (st.kind) {
            case StmtKind::Commit:
                step.kind = Step::Kind::Commit;
                break;
            case StmtKind::Rollback:
                step.kind = Step::Kind::Rollback;
                break;
            case StmtKind::SetRole:
                step.kind = Step::Kind::SetRole;
                step.role = st.role;
                step.password = st.password;
                break;
            case StmtKind::Call:
                step.sql = emitCall(st);
                step.writes = true;
                break;
            case StmtKind::Delete:
                step.sql = emitDelete(st);
                step.writes = true;
                break;
            case StmtKind::Insert:
                step.sql = emitInsert(st);
                step.writes = true;
                break;
            case StmtKind::Update:
                step.sql = emitUpdate(st);
                step.writes = true;
                break;
            default:
                throw DbError::oracle(900, "invalid SQL statement", st.pos);
        }
        step.params = std::move(params_);
        params_.clear();
        t.steps.push_back(std::move(step));
    }

    std::string emitCall(Statement& st) {
        Expr& e = *st.call;
        const Routine* r = findRoutine(e.parts);
        if (!r)
            throw DbError::oracle(
                6550, "PLS-00201: identifier '" + dotted(e.parts) + "' must be declared", e.pos);
        checkRoutineArgs(*r, e);
        Scope empty;
        for (auto& a : e.args) resolveExpr(*a, empty);
        std::string out = "SELECT " + r->sqlName + "(";
        for (size_t k = 0; k < e.args.size(); ++k) out += (k ? ", " : "") + emit(*e.args[k]);
        return out + ")";
    }

    void resolveTarget(Source& target) {
        resolveTableSource(target);
        if (dictionary_.count(&target))
            throw DbError::oracle(1031, "insufficient privileges", target.pos);
    }

    std::string targetText(Source& target) {
        std::string out = quoteIdent(target.tableName);
        if (!target.alias.text.empty()) out += " AS " + quoteIdent(target.emitAlias);
        return out;
    }

    std::string emitDelete(Statement& st) {
        resolveTarget(*st.target);
        Scope scope;
        scope.sources.push_back(st.target.get());
        std::string out = "DELETE FROM " + targetText(*st.target);
        if (st.where) {
            resolveExpr(*st.where, scope);
            out += " WHERE " + emit(*st.where);
        }
        return out;
    }

    const ColumnInfo& targetColumn(Source& target, const Name& col) {
        for (const ColumnInfo& c : target.columns)
            if (c.name == col.text) return c;
        throw DbError::oracle(904, "\"" + col.text + "\": invalid identifier", 0);
    }

    std::string emitInsert(Statement& st) {
        resolveTarget(*st.target);
        std::vector<ColumnInfo> cols;
        if (st.columns.empty())
            cols = st.target->columns;
        else
            for (const Name& n : st.columns) cols.push_back(targetColumn(*st.target, n));
        std::string out = "INSERT INTO " + quoteIdent(st.target->tableName) + " (";
        for (size_t k = 0; k < cols.size(); ++k) out += (k ? ", " : "") + quoteIdent(cols[k].name);
        out += ") ";
        Scope empty;
        if (st.query) {
            resolveQuery(*st.query, nullptr);
            if (st.query->output.size() != cols.size())
                throw DbError::oracle(
                    st.query->output.size() > cols.size() ? 913 : 947,
                    st.query->output.size() > cols.size() ? "too many values" : "not enough values",
                    st.pos);
            bool anyScale = false;
            for (const ColumnInfo& c : cols)
                anyScale = anyScale || (c.type == SqlType::Number && c.precision > 0);
            if (!anyScale || !dialect_.traits().storeSelectedRows)
                return out + emitQuery(*st.query);
            // The selected rows by position, each value fitted to its column as VALUES are.
            std::string with = "WITH \"_ins\"(";
            std::string select = "SELECT ";
            for (size_t k = 0; k < cols.size(); ++k) {
                const std::string c = "\"c" + std::to_string(k + 1) + "\"";
                with += (k ? ", " : "") + c;
                std::string v = c;
                if (cols[k].type == SqlType::Number && cols[k].precision > 0)
                    v = dialect_.store(c, cols[k].precision, cols[k].scale);
                select += (k ? ", " : "") + v;
            }
            return with + ") AS (" + emitQuery(*st.query) + ") " + out + select + " FROM \"_ins\"";
        }
        if (st.values.size() != cols.size())
            throw DbError::oracle(
                st.values.size() > cols.size() ? 913 : 947,
                st.values.size() > cols.size() ? "too many values" : "not enough values", st.pos);
        out += "VALUES (";
        for (size_t k = 0; k < st.values.size(); ++k) {
            resolveExpr(*st.values[k], empty);
            out += (k ? ", " : "") + stored(*st.values[k], cols[k]);
        }
        return out + ")";
    }

    // A value written to a column: converted to its type, a NUMBER(p,s) rounded to s places
    // and refused beyond p digits (ORA-01438).
    std::string stored(Expr& value, const ColumnInfo& col) {
        std::string s = emitAs(value, col.type);
        if (col.type != SqlType::Number || col.precision == 0) return s;
        return dialect_.store(s, col.precision, col.scale);
    }

    std::string emitUpdate(Statement& st) {
        resolveTarget(*st.target);
        Scope scope;
        scope.sources.push_back(st.target.get());
        std::string out = "UPDATE " + targetText(*st.target) + " SET ";
        for (size_t k = 0; k < st.assignments.size(); ++k) {
            Assignment& a = st.assignments[k];
            const ColumnInfo& col = targetColumn(*st.target, a.column);
            resolveExpr(*a.value, scope);
            out += (k ? ", " : "") + quoteIdent(col.name) + " = " + stored(*a.value, col);
        }
        if (st.where) {
            resolveExpr(*st.where, scope);
            out += " WHERE " + emit(*st.where);
        }
        return out;
    }

    // ---- resolution ------------------------------------------------------------------
    void resolveTableSource(Source& src) {
        const std::string name = src.table.back().text;
        if (name == "DUAL" && src.table.size() <= 2) {
            src.isDual = true;
            src.tableName = "DUAL";
            src.columns = {ColumnInfo{"DUMMY", SqlType::Text}};
        } else {
            const TableInfo* info = catalog_.table(name);
            const DictionaryView* view =
                info || !dialect_.traits().dictionaryViews ? nullptr : dictionaryView(name);
            if (view) {
                src.tableName = view->name;
                src.columns = view->columns;
                dictionary_[&src] = view;
            } else {
                if (!info) throw DbError::oracle(942, "table or view does not exist", src.pos);
                src.tableName = info->name;
                src.columns = info->columns;
            }
        }
        src.emitAlias = src.alias.text.empty() ? src.tableName : src.alias.text;
    }

    void resolveQuery(QueryExpr& q, Scope* outer) {
        for (auto& sel : q.selects) resolveSelect(*sel, outer);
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
                q.output[c].longNumber = q.output[c].longNumber || out[c].longNumber;
            }
        }
        // ORDER BY: output names and positions first; a single select may also order by any
        // expression over its FROM items.
        for (OrderItem& item : q.orderBy) {
            Expr& e = *item.expr;
            if (e.kind == ExprKind::Number) {
                int k = std::atoi(e.text.c_str());
                if (k < 1 || k > static_cast<int>(q.output.size()))
                    throw DbError::oracle(
                        1785, "ORDER BY item must be the number of a SELECT-list expression",
                        e.pos);
                continue;
            }
            if (e.kind == ExprKind::Column && e.parts.size() == 1 &&
                outputIndex(q, e.parts[0].text) >= 0)
                continue;
            if (q.selects.size() > 1)
                throw DbError::oracle(
                    1785, "ORDER BY item must be the number of a SELECT-list expression", e.pos);
            Scope scope = scopeOf(*q.selects.front(), outer);
            resolveExpr(e, scope);
        }
    }

    static int outputIndex(const QueryExpr& q, const std::string& name) {
        int found = -1;
        for (size_t k = 0; k < q.output.size(); ++k) {
            if (q.output[k].name == name) {
                if (found >= 0)
                    throw DbError::oracle(960, "ambiguous column naming in select list");
                found = static_cast<int>(k);
            }
        }
        return found;
    }

    Scope scopeOf(Select& sel, Scope* outer) {
        Scope s;
        s.outer = outer;
        for (auto& src : sel.from) s.sources.push_back(src.get());
        return s;
    }

    void resolveSelect(Select& sel, Scope* outer) {
        for (auto& src : sel.from) {
            if (src->query) {
                resolveQuery(*src->query, nullptr);
                src->columns = src->query->output;
                src->emitAlias = src->alias.text.empty() ? "_sq" + std::to_string(++subqueryCount_)
                                                         : src->alias.text;
            } else {
                resolveTableSource(*src);
            }
        }
        Scope scope = scopeOf(sel, outer);
        const bool outerGrouped = grouped_;
        grouped_ = !sel.groupBy.empty();
        for (SelectItem& item : sel.items) {
            if (item.star) {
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
            resolveExpr(*item.expr, scope);
            ColumnInfo out;
            out.type = item.expr->type;
            out.longNumber = mayBeLong(*item.expr);
            if (!item.alias.text.empty())
                out.name = item.alias.text;
            else if (item.expr->kind == ExprKind::Column)
                out.name =
                    item.expr->column.empty() ? item.expr->parts.back().text : item.expr->column;
            else
                out.name = headingOf(item.textStart, item.textEnd);
            sel.output.push_back(out);
        }
        if (sel.where) resolveExpr(*sel.where, scope);
        for (auto& g : sel.groupBy) resolveExpr(*g, scope);
        if (sel.having) resolveExpr(*sel.having, scope);
        grouped_ = outerGrouped;
    }

    // Whether `e` calls a group function outside any sub-query of its own.
    static bool containsAggregate(const Expr& e) {
        if (e.kind == ExprKind::Func)
            if (const OracleFunction* f = builtin(e); f && f->aggregate) return true;
        for (const auto& a : e.args)
            if (containsAggregate(*a)) return true;
        return false;
    }

    // The column name the server gives an unaliased expression: its text, upper-cased, blanks
    // outside string literals removed.
    std::string headingOf(int start, int end) const {
        std::string out;
        bool inString = false, inQuoted = false;
        for (int k = start; k < end && k < static_cast<int>(sql_.size()); ++k) {
            char c = sql_[static_cast<size_t>(k)];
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
        out = out.substr(0, 30);
        if (dialect_.traits().wholeCharacterNames) {
            // Back to the start of the last character; drop it unless it is complete.
            size_t lead = out.size();
            while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) --lead;
            if (lead > 0) {
                const unsigned char c = static_cast<unsigned char>(out[lead - 1]);
                const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (out.size() - (lead - 1) < length) out.erase(lead - 1);
            }
        }
        return out;
    }

    static bool sourceMatches(const Source& s, const std::vector<Name>& qualifier) {
        if (!s.alias.text.empty())
            return qualifier.size() == 1 && qualifier[0].text == s.alias.text;
        if (s.query) return false;
        // Unaliased table: "TABLE" or "SCHEMA.TABLE".
        if (qualifier.back().text != s.tableName) return false;
        if (qualifier.size() == 1) return true;
        return qualifier.size() == 2 && s.table.size() == 2 && s.table[0].text == qualifier[0].text;
    }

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

    bool findColumn(Source& s, const std::string& name, Expr& e) {
        for (const ColumnInfo& c : s.columns) {
            if (c.name == name) {
                e.source = &s;
                e.column = c.name;
                e.type = c.type;
                return true;
            }
        }
        if (name == "ROWID" && !s.isDual && !s.query) {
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
            for (Scope* s = &scope; s; s = s->outer) {
                int found = 0;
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
                if (name == "ROWID" && !parts[0].quoted && s->sources.size() == 1 &&
                    findColumn(*s->sources[0], name, e))
                    return;
            }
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
                if (isUnsupportedPseudoColumn(name))
                    throw DbError::oracle(3001, "unimplemented feature: " + name, e.pos);
            }
        } else {
            std::vector<Name> qualifier(parts.begin(), parts.end() - 1);
            for (Scope* s = &scope; s; s = s->outer) {
                for (Source* src : s->sources) {
                    if (!sourceMatches(*src, qualifier)) continue;
                    if (findColumn(*src, parts.back().text, e)) return;
                    throw DbError::oracle(904, invalidIdentifierText(parts), e.pos);
                }
            }
        }
        if (const Routine* r = findRoutine(parts)) {
            if (r->procedure || r->minArgs > 0)
                throw DbError::oracle(904, invalidIdentifierText(parts), e.pos);
            e.routine = r;
            e.type = r->result;
            return;
        }
        throw DbError::oracle(904, invalidIdentifierText(parts), e.pos);
    }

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
                return;
            case ExprKind::Star:
                return;
            case ExprKind::Param: {
                std::string name = foldParam(e.text);
                e.type = paramTypes_ ? paramTypes_(name) : SqlType::Unknown;
                return;
            }
            case ExprKind::Column:
                resolveColumn(e, scope);
                if (e.outerMarker && !e.source)
                    throw DbError::oracle(936, "missing expression", e.pos);
                return;
            case ExprKind::Subquery:
            case ExprKind::Exists:
            case ExprKind::InQuery:
                for (auto& a : e.args) resolveExpr(*a, scope);
                resolveQuery(*e.query, &scope);
                if (e.kind == ExprKind::Subquery) {
                    if (e.query->output.size() != 1)
                        throw DbError::oracle(913, "too many values", e.pos);
                    e.type = e.query->output[0].type;
                } else {
                    e.type = SqlType::Number;
                }
                return;
            default:
                break;
        }
        for (auto& a : e.args) resolveExpr(*a, scope);
        switch (e.kind) {
            case ExprKind::Unary:
                e.type = SqlType::Number;
                if (e.text != "NOT" && e.args[0]->type == SqlType::Date)
                    inconsistent(SqlType::Number, SqlType::Date, e.pos);
                return;
            case ExprKind::Binary: {
                SqlType a = e.args[0]->type, b = e.args[1]->type;
                if (e.text == "||")
                    e.type = SqlType::Text;
                else if (e.text == "+" || e.text == "-") {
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
                }
                if (e.text == "LIKE" && e.args.size() > 2 && e.args[2]->kind == ExprKind::String &&
                    characters(e.args[2]->text) != 1)
                    throw DbError::oracle(1425,
                                          "escape character must be character string of length 1",
                                          e.args[2]->pos);
                return;
            }
            case ExprKind::Case: {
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

    void resolveFunction(Expr& e) {
        const OracleFunction* f = builtin(e);
        if (!f || f->unsupported) {
            const Routine* r = findRoutine(e.parts);
            if (r && !r->procedure) {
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
        int n = static_cast<int>(e.args.size());
        // A function of any number of arguments given too few says so; a fixed count, 909.
        if (n < f->minArgs && f->maxArgs < 0)
            throw DbError::oracle(938, "not enough arguments for function", e.pos);
        if (n < f->minArgs || (f->maxArgs >= 0 && n > f->maxArgs))
            throw DbError::oracle(909, "invalid number of arguments", e.pos);
        if (f->aggregate)
            for (const auto& a : e.args)
                if (containsAggregate(*a)) {
                    // Oracle nests one group function in another only over a GROUP BY, which
                    // this layer does not carry out.
                    if (!grouped_)
                        throw DbError::oracle(978, "nested group function without GROUP BY", e.pos);
                    throw DbError::oracle(3001, "unimplemented feature: nested group functions",
                                          e.pos);
                }
        if (e.args[0]->kind == ExprKind::Star && std::string(f->name) != "COUNT")
            throw DbError::oracle(936, "missing expression", e.pos);
        e.type = f->resultType(e);
    }

    static std::string foldParam(const std::string& name) {
        std::string out = name;
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    }

    // ---- emission --------------------------------------------------------------------
    std::string emitQuery(QueryExpr& q) {
        std::string out;
        for (size_t k = 0; k < q.selects.size(); ++k) {
            if (k) out += " " + dialect_.setOperator(q.setOps[k - 1]) + " ";
            out += emitSelect(*q.selects[k]);
        }
        if (q.orderBy.empty()) return out;
        const bool compound = q.selects.size() > 1;
        bool wrap = false;  // a compound ordered by a key computed from a column: see below
        std::string keys;
        for (size_t k = 0; k < q.orderBy.size(); ++k) {
            OrderItem& item = q.orderBy[k];
            Expr& e = *item.expr;
            if (k) keys += ", ";
            const int pos = outputPosition(q, e);
            if (pos >= 0) {
                const ColumnInfo& c = q.output[static_cast<size_t>(pos)];
                std::optional<std::string> key;
                if (c.type == SqlType::Number && c.longNumber)
                    key = dialect_.longNumberSortKey(
                        compound ? wrappedColumn(static_cast<size_t>(pos))
                                 : outputSql(*q.selects.front(), static_cast<size_t>(pos)));
                if (key) {
                    wrap = wrap || compound;
                    keys += *key;
                } else if (e.kind == ExprKind::Number || compound) {
                    keys += std::to_string(pos + 1);
                } else {
                    keys += quoteIdent(c.name);
                }
            } else {
                std::string value = emit(e);
                std::optional<std::string> key;
                if (e.type == SqlType::Number && mayBeLong(e))
                    key = dialect_.longNumberSortKey(value);
                keys += key ? *key : value;
            }
            keys += item.desc ? " DESC" : " ASC";
            // The server puts NULLs last when ascending and first when descending.
            int nulls = item.nulls ? item.nulls : (item.desc ? 1 : 2);
            keys += nulls == 1 ? " NULLS FIRST" : " NULLS LAST";
        }
        if (!wrap) return out + " ORDER BY " + keys;
        // A compound is ordered only by its result columns as they are; a key computed from one
        // needs the compound as a named table first, its columns named by position.
        std::string names, select;
        for (size_t k = 0; k < q.output.size(); ++k) {
            names += (k ? ", " : "") + wrappedColumn(k);
            select += (k ? ", " : "") + wrappedColumn(k) + " AS " + quoteIdent(q.output[k].name);
        }
        return "WITH \"_u\"(" + names + ") AS (" + out + ") SELECT " + select +
               " FROM \"_u\" ORDER BY " + keys;
    }

    static std::string wrappedColumn(size_t k) { return "\"_c" + std::to_string(k + 1) + "\""; }

    // The output column an ORDER BY item names by position or by its name; -1 for an expression.
    static int outputPosition(const QueryExpr& q, const Expr& e) {
        if (e.kind == ExprKind::Number) return std::atoi(e.text.c_str()) - 1;
        if (e.kind == ExprKind::Column && e.parts.size() == 1 && !e.source && !e.routine &&
            e.pseudo.empty())
            return outputIndex(q, e.parts[0].text);
        return -1;
    }

    // The expression behind output column `pos` of a select, stars expanded.
    std::string outputSql(Select& sel, size_t pos) {
        size_t k = 0;
        for (SelectItem& item : sel.items) {
            if (!item.star) {
                if (k++ == pos) return emit(*item.expr);
                continue;
            }
            for (Source& src : starSources(sel, item))
                for (const ColumnInfo& c : src.columns)
                    if (k++ == pos) return quoteIdent(src.emitAlias) + "." + quoteIdent(c.name);
        }
        throw DbError::oracle(1785, "ORDER BY item must be the number of a SELECT-list expression");
    }

    std::string emitSource(Source& s) {
        if (s.isDual) return "(SELECT 'X' AS \"DUMMY\") AS " + quoteIdent(s.emitAlias);
        if (s.query) return "(" + emitQuery(*s.query) + ") AS " + quoteIdent(s.emitAlias);
        auto view = dictionary_.find(&s);
        if (view != dictionary_.end())
            return "(" + dialect_.dictionarySource(*view->second) + ") AS " +
                   quoteIdent(s.emitAlias);
        return quoteIdent(s.tableName) + " AS " + quoteIdent(s.emitAlias);
    }

    std::string emitSelect(Select& sel) {
        std::string out = sel.distinct ? "SELECT DISTINCT " : "SELECT ";
        size_t outIndex = 0;
        bool firstItem = true;
        for (SelectItem& item : sel.items) {
            if (item.star) {
                for (Source& s : starSources(sel, item)) {
                    for (const ColumnInfo& c : s.columns) {
                        out += (firstItem ? "" : ", ") + quoteIdent(s.emitAlias) + "." +
                               quoteIdent(c.name) + " AS " +
                               quoteIdent(sel.output[outIndex++].name);
                        firstItem = false;
                    }
                }
                continue;
            }
            out += (firstItem ? "" : ", ") + emit(*item.expr) + " AS " +
                   quoteIdent(sel.output[outIndex++].name);
            firstItem = false;
        }
        JoinPlan plan = planJoins(sel, catalog_);
        out += " FROM ";
        for (size_t k = 0; k < plan.items.size(); ++k) {
            const auto& item = plan.items[k];
            if (item.outer) {
                out += " LEFT JOIN " + emitSource(*item.source) + " ON ";
                for (size_t c = 0; c < item.on.size(); ++c)
                    out += (c ? " AND " : "") + emit(*item.on[c]);
            } else {
                out += (k ? dialect_.traits().fromSeparator : "") + emitSource(*item.source);
            }
        }
        if (!plan.where.empty()) {
            out += " WHERE ";
            for (size_t c = 0; c < plan.where.size(); ++c)
                out += (c ? " AND " : "") + emit(*plan.where[c]);
        }
        std::vector<Expr*> groupBy = plan.groupBy;
        if (!dialect_.traits().reducedGroupBy) {
            groupBy.clear();
            for (auto& g : sel.groupBy) groupBy.push_back(g.get());
        }
        if (!groupBy.empty()) {
            out += " GROUP BY ";
            for (size_t k = 0; k < groupBy.size(); ++k) out += (k ? ", " : "") + emit(*groupBy[k]);
        }
        if (sel.having) out += " HAVING " + emit(*sel.having);
        return out;
    }

    std::vector<std::reference_wrapper<Source>> starSources(Select& sel, SelectItem& item) {
        std::vector<std::reference_wrapper<Source>> out;
        for (auto& src : sel.from)
            if (item.qualifier.empty() || sourceMatches(*src, item.qualifier)) out.push_back(*src);
        return out;
    }

    std::string param(const std::string& raw) {
        std::string name = foldParam(raw);
        for (size_t k = 0; k < params_.size(); ++k)
            if (params_[k] == name) return dialect_.placeholder(k + 1);
        params_.push_back(name);
        return dialect_.placeholder(params_.size());
    }

    // The expression converted to `target` as the server converts implicitly.
    std::string emitAs(Expr& e, SqlType target) {
        std::string s = emit(e);
        SqlType from = e.type;
        if (from == target || from == SqlType::Unknown || target == SqlType::Unknown) return s;
        if ((target == SqlType::Number && from == SqlType::Text) ||
            (target == SqlType::Date && from == SqlType::Text) ||
            (target == SqlType::Text && from == SqlType::Number) ||
            (target == SqlType::Text && from == SqlType::Date))
            return dialect_.convert(s, from, target);
        inconsistent(target, from, e.pos);
    }

    // The type both sides of a comparison meet at.
    static SqlType meet(SqlType a, SqlType b, int pos) {
        if (a == SqlType::Unknown) return b;
        if (b == SqlType::Unknown || a == b) return a;
        if ((a == SqlType::Number && b == SqlType::Text) ||
            (a == SqlType::Text && b == SqlType::Number))
            return SqlType::Number;
        if ((a == SqlType::Date && b == SqlType::Text) ||
            (a == SqlType::Text && b == SqlType::Date))
            return SqlType::Date;
        inconsistent(a, b, pos);
    }

    std::string asText(Expr& e) override {
        std::string s = emit(e);
        if (e.type == SqlType::Number || e.type == SqlType::Date)
            return dialect_.convert(s, e.type, SqlType::Text);
        return s;
    }

    std::string asNumber(Expr& e) override {
        std::string s = emit(e);
        if (e.type == SqlType::Text) return dialect_.convert(s, SqlType::Text, SqlType::Number);
        return s;
    }

    void flattenConcat(Expr& e, std::vector<Expr*>& out) {
        if (e.kind == ExprKind::Binary && e.text == "||") {
            flattenConcat(*e.args[0], out);
            flattenConcat(*e.args[1], out);
        } else {
            out.push_back(&e);
        }
    }

    std::string emit(Expr& e) {
        switch (e.kind) {
            case ExprKind::Null:
                return "NULL";
            case ExprKind::Number:
                return numberLiteral(e.text);
            case ExprKind::String:
                return quoteString(e.text);
            case ExprKind::Param:
                return param(e.text);
            case ExprKind::Star:
                return "*";
            case ExprKind::Column:
                if (e.source) {
                    if (e.column == "ROWID" && !e.source->query && !e.source->isDual)
                        return dialect_.rowid(quoteIdent(e.source->emitAlias));
                    return quoteIdent(e.source->emitAlias) + "." + quoteIdent(e.column);
                }
                if (e.pseudo == "USER") return dialect_.user();
                if (e.pseudo == "SYSDATE") return dialect_.sysdate();
                if (e.routine) return e.routine->sqlName + "()";
                throw DbError::oracle(904, invalidIdentifierText(e.parts), e.pos);
            case ExprKind::Unary:
                if (e.text == "NOT") return "(NOT " + emit(*e.args[0]) + ")";
                if (e.text == "+") return asNumber(*e.args[0]);
                if (e.args[0]->kind == ExprKind::Number)
                    return numberLiteral("-" + e.args[0]->text);
                return dialect_.negate(asNumber(*e.args[0]));
            case ExprKind::Binary:
                return emitBinary(e);
            case ExprKind::IsNull:
                return "(" + emit(*e.args[0]) + (e.negated ? " IS NOT NULL)" : " IS NULL)");
            case ExprKind::Between: {
                SqlType t =
                    meet(meet(e.args[0]->type, e.args[1]->type, e.pos), e.args[2]->type, e.pos);
                if (t == SqlType::Number) {
                    NumberOperand x = numberOperand(*e.args[0]);
                    NumberOperand lo = numberOperand(*e.args[1]);
                    return dialect_.numberBetween(x, lo, numberOperand(*e.args[2]), e.negated);
                }
                return "(" + emitAs(*e.args[0], t) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") +
                       emitAs(*e.args[1], t) + " AND " + emitAs(*e.args[2], t) + ")";
            }
            case ExprKind::InList: {
                SqlType t = e.args[0]->type;
                for (size_t k = 1; k < e.args.size(); ++k) t = meet(t, e.args[k]->type, e.pos);
                std::string out = "(" + emitAs(*e.args[0], t) + (e.negated ? " NOT IN (" : " IN (");
                for (size_t k = 1; k < e.args.size(); ++k)
                    out += (k > 1 ? ", " : "") + emitAs(*e.args[k], t);
                return out + "))";
            }
            case ExprKind::InQuery:
                return "(" + emit(*e.args[0]) + (e.negated ? " NOT IN (" : " IN (") +
                       emitQuery(*e.query) + "))";
            case ExprKind::Exists:
                return "EXISTS (" + emitQuery(*e.query) + ")";
            case ExprKind::Subquery: {
                // The server refuses a second row (ORA-01427); SQLite would take the first.
                return dialect_.scalarSubquery(emitQuery(*e.query),
                                               quoteIdent(e.query->output[0].name));
            }
            case ExprKind::Case:
                return emitCase(e);
            case ExprKind::Func:
                return emitFunction(e);
        }
        return "NULL";
    }

    std::string emitBinary(Expr& e) {
        const std::string& op = e.text;
        Expr& a = *e.args[0];
        Expr& b = *e.args[1];
        if (op == "AND" || op == "OR") return "(" + emit(a) + " " + op + " " + emit(b) + ")";
        if (op == "||") {
            std::vector<Expr*> parts;
            flattenConcat(e, parts);
            std::vector<std::pair<std::string, SqlType>> texts;
            for (Expr* p : parts) texts.emplace_back(emit(*p), p->type);
            return dialect_.concat(texts);
        }
        if (op == "LIKE") {
            std::string out = "(" + asText(a) + (e.negated ? " NOT LIKE " : " LIKE ") + asText(b);
            if (e.args.size() > 2)
                out += " ESCAPE " + asText(*e.args[2]);
            else
                out += dialect_.traits().likeWithoutEscape;
            return out + ")";
        }
        if ((op == "+" || op == "-") && (a.type == SqlType::Date || b.type == SqlType::Date)) {
            // Days between two dates, or a date moved by a number of days (to whole seconds,
            // within the server's calendar).
            if (a.type == SqlType::Date && b.type == SqlType::Date)
                return dialect_.dateDiff(emit(a), emit(b));
            Expr& date = a.type == SqlType::Date ? a : b;
            Expr& days = a.type == SqlType::Date ? b : a;
            return dialect_.dateAdd(emit(date), asNumber(days), op == "-");
        }
        if (op == "+" || op == "-" || op == "*" || op == "/") {
            // A left-deep chain of one operator becomes one call: SQLite's parser has a small
            // fixed stack, and a - b - c - ... as nested calls would overflow it.
            std::vector<Expr*> chain{&b};
            Expr* head = &a;
            while (head->kind == ExprKind::Binary && head->text == op && head->args.size() == 2 &&
                   head->args[0]->type != SqlType::Date && head->args[1]->type != SqlType::Date) {
                chain.push_back(head->args[1].get());
                head = head->args[0].get();
            }
            std::vector<std::string> operands{asNumber(*head)};
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                operands.push_back(asNumber(**it));
            return dialect_.arithmetic(op, operands);
        }
        SqlType t = meet(a.type, b.type, e.pos);
        if (a.kind == ExprKind::String && b.kind == ExprKind::String && !a.text.empty() &&
            !b.text.empty())
            return "(" + quoteString(withoutTrailingBlanks(a.text)) + " " + op + " " +
                   quoteString(withoutTrailingBlanks(b.text)) + ")";
        const bool ordering = op != "=" && op != "<>" && op != "!=" && op != "^=";
        if (t == SqlType::Number && ordering) {
            NumberOperand x = numberOperand(a);
            return dialect_.compareNumbers(op, x, numberOperand(b));
        }
        return "(" + emitAs(a, t) + " " + op + " " + emitAs(b, t) + ")";
    }

    // A NUMBER operand as written, with what an engine may need to know of it.
    NumberOperand numberOperand(Expr& e) {
        NumberOperand o;
        o.sql = emitAs(e, SqlType::Number);
        o.mayBeLong = mayBeLong(e);
        o.tableColumn = isTableColumn(e);
        return o;
    }

    static bool isTableColumn(const Expr& e) {
        return e.kind == ExprKind::Column && e.source && !e.source->query && !e.source->isDual &&
               e.column != "ROWID";
    }

    std::string emitCase(Expr& e) {
        std::string out = "CASE";
        size_t k = 0;
        SqlType operandType = SqlType::Unknown;
        if (e.hasOperand) {
            operandType = e.args[0]->type;
            for (size_t w = 1; w + 1 < e.args.size() || (w < e.args.size() && !e.hasElse); w += 2)
                operandType = meet(operandType, e.args[w]->type, e.pos);
            out += " " + emitAs(*e.args[0], operandType);
            k = 1;
        }
        size_t end = e.hasElse ? e.args.size() - 1 : e.args.size();
        for (; k + 1 < end + 1 && k < end; k += 2) {
            out += " WHEN " + (e.hasOperand ? emitAs(*e.args[k], operandType) : emit(*e.args[k]));
            out += " THEN " + emitAs(*e.args[k + 1], e.type);
        }
        if (e.hasElse) out += " ELSE " + emitAs(*e.args.back(), e.type);
        return out + " END";
    }

    std::string emitArgs(Expr& e, size_t from = 0) {
        std::string out;
        for (size_t k = from; k < e.args.size(); ++k)
            out += (k > from ? ", " : "") + emit(*e.args[k]);
        return out;
    }

    std::string emitFunction(Expr& e) {
        if (e.routine) return e.routine->sqlName + "(" + emitArgs(e) + ")";
        return dialect_.call(*builtin(e), *this, e);
    }

    // ---- ArgEmitter ----------------------------------------------------------------------
    std::string sql(Expr& e) override { return emit(e); }
    std::string as(Expr& e, SqlType target) override { return emitAs(e, target); }
    SqlType common(SqlType a, SqlType b, int pos) override { return meet(a, b, pos); }

    bool mayBeLong(const Expr& e) override {
        if (e.type != SqlType::Number) return false;
        switch (e.kind) {
            case ExprKind::Number:
                return literalIsLong(e.text);
            case ExprKind::Column: {
                if (!e.source || e.source->isDual) return false;
                for (const ColumnInfo& c : e.source->columns)
                    if (c.name == e.column) return e.source->query ? c.longNumber : mayHoldLong(c);
                return false;
            }
            case ExprKind::Unary:
                return e.text != "NOT" && mayBeLong(*e.args[0]);
            case ExprKind::Binary:
                return e.text == "+" || e.text == "-" || e.text == "*" || e.text == "/";
            case ExprKind::Subquery:
                return e.query->output[0].longNumber;
            case ExprKind::Case: {
                for (const auto& a : e.args)
                    if (mayBeLong(*a)) return true;
                return false;
            }
            case ExprKind::Func: {
                if (e.routine) return false;
                const OracleFunction* f = builtin(e);
                if (f->width != Width::AsArgs) return f->width == Width::Long;
                for (const auto& a : e.args)
                    if (mayBeLong(*a)) return true;
                return false;
            }
            default:
                return false;
        }
    }

    // A table's NUMBER column without a precision of at most 15 digits: what is written to it
    // is not rounded to fewer digits, so it may hold a long value.
    static bool mayHoldLong(const ColumnInfo& c) {
        return c.type == SqlType::Number && (c.precision == 0 || c.precision > 15);
    }

    static bool literalIsLong(const std::string& text) {
        auto d = Decimal::parse(text);
        return d && !d->toInt64() && d->digitCount() > 15;
    }

    // A number literal in its one form: integers as they are, other values exactly.
    std::string numberLiteral(const std::string& text) const {
        auto d = Decimal::parse(text);
        if (!d) throw DbError::oracle(1722, "invalid number");
        if (auto i = d->toInt64()) return std::to_string(*i);
        return dialect_.decimalLiteral(d->text());
    }
};

}  // namespace

Translation translate(const std::string& oracleSql, Catalog& catalog, const ParamTypes& paramTypes,
                      const Dialect& dialect) {
    Translator t(oracleSql, catalog, paramTypes, dialect);
    return t.run();
}

}  // namespace platform::db::oracle
