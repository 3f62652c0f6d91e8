#include "platform/db/oracle/emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/db/db_error.h"
#include "platform/db/oracle/decimal.h"
#include "platform/db/oracle/functions.h"
#include "platform/db/oracle/outer_join.h"
#include "platform/db/oracle/resolver.h"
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

// A CHAR value (a text literal) compares blank-padded: trailing blanks do not count.
std::string withoutTrailingBlanks(const std::string& s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? s : s.substr(0, e + 1);
}

class Emitter : public ArgEmitter {
  public:
    Emitter(Catalog& catalog, const Dialect& dialect) : catalog_(catalog), dialect_(dialect) {}

    Emitted statement(Statement& st) {
        Emitted out;
        switch (st.kind) {
            case StmtKind::Select:
                out.sql = emitQuery(*st.query);
                break;
            case StmtKind::Call:
                out.sql = emitCall(*st.call);
                break;
            case StmtKind::Delete:
                out.sql = emitDelete(st);
                break;
            case StmtKind::Insert:
                out.sql = emitInsert(st);
                break;
            case StmtKind::Update:
                out.sql = emitUpdate(st);
                break;
            default:
                throw DbError::oracle(900, "invalid SQL statement", st.pos);
        }
        out.params = std::move(params_);
        params_.clear();
        return out;
    }

  private:
    Catalog& catalog_;
    const Dialect& dialect_;
    std::vector<std::string> params_;
    // Column references read from a numbered inner query (ROWNUM), by FROM item and column.
    std::map<std::pair<const Source*, std::string>, std::string> redirected_;
    std::string rownum_;  // the number of the block being written, when it numbers its rows
    std::map<const Select*, std::string> rownumOf_;
    int numberedCount_ = 0;
    const Select* recursiveAnchor_ = nullptr;     // the first branch of a recursive WITH query
    std::map<const Select*, SqlType> nullTypes_;  // selects whose bare NULL column gets a type
    std::set<const Expr*> windowed_;              // analytic calls whose writer wrote OVER
    // Grouping sets on an engine without them: one block per set, joined by UNION ALL. While
    // one set's values are written, an expression grouped only by other sets is NULL there.
    struct GroupingBranch {
        Select* sel;
        const std::vector<size_t>* set;
    };
    const GroupingBranch* branch_ = nullptr;
    bool inBranchValues_ = false;  // writing the select list, HAVING or ORDER BY keys of a set
    int aggregateDepth_ = 0;       // inside a group function's arguments
    int groupingCount_ = 0;
    // By select written as blocks per set: the alias of their union, the ORDER BY expressions
    // each block carries as hidden columns.
    std::map<const Select*, std::string> groupingAlias_;
    std::map<const Select*, std::vector<Expr*>> groupingOrder_;

    // ---- statements ------------------------------------------------------------------
    std::string emitCall(Expr& e) {
        std::string out = "SELECT " + e.routine->sqlName + "(";
        for (size_t k = 0; k < e.args.size(); ++k) out += (k ? ", " : "") + emit(*e.args[k]);
        return out + ")";
    }

    std::string targetText(Source& target) {
        std::string out = quoteIdent(target.tableName);
        if (!target.alias.text.empty()) out += " AS " + quoteIdent(target.emitAlias);
        return out;
    }

    std::string emitDelete(Statement& st) {
        std::string out = "DELETE FROM " + targetText(*st.target);
        if (st.where) out += " WHERE " + emit(*st.where);
        return out;
    }

    std::string emitInsert(Statement& st) {
        const std::vector<ColumnInfo>& cols = st.targetColumns;
        std::string out = "INSERT INTO " + quoteIdent(st.target->tableName) + " (";
        for (size_t k = 0; k < cols.size(); ++k) out += (k ? ", " : "") + quoteIdent(cols[k].name);
        out += ") ";
        if (st.query) {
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
        out += "VALUES (";
        for (size_t k = 0; k < st.values.size(); ++k)
            out += (k ? ", " : "") + stored(*st.values[k], cols[k]);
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
        std::string out = "UPDATE " + targetText(*st.target) + " SET ";
        for (size_t k = 0; k < st.assignments.size(); ++k) {
            Assignment& a = st.assignments[k];
            out += (k ? ", " : "") + quoteIdent(a.target.name) + " = " + stored(*a.value, a.target);
        }
        if (st.where) out += " WHERE " + emit(*st.where);
        return out;
    }

    // ---- queries and expressions -----------------------------------------------------
    bool setsAsBlocks(const Select& sel) const {
        return !sel.groupingSets.empty() && !dialect_.traits().groupingSets;
    }

    std::string emitQuery(QueryExpr& q) {
        std::string out = emitWith(q);
        Select* blocks = q.selects.size() == 1 && setsAsBlocks(*q.selects.front())
                             ? q.selects.front().get()
                             : nullptr;
        if (blocks) {
            std::vector<Expr*>& keys = groupingOrder_[blocks];
            keys.clear();
            for (OrderItem& item : q.orderBy)
                if (outputPosition(q, *item.expr) < 0) keys.push_back(item.expr.get());
        }
        for (size_t k = 0; k < q.selects.size(); ++k) {
            if (k) out += " " + dialect_.setOperator(q.setOps[k - 1]) + " ";
            out += emitSelect(*q.selects[k]);
        }
        if (q.orderBy.empty()) return out + hierarchyOrder(q);
        // A single select's ORDER BY reads that select's columns and row number.
        const std::string outerRownum = rownum_;
        rownum_ = q.selects.size() == 1 ? rownumOf_[q.selects.front().get()] : std::string();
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
                        : blocks ? quoteIdent(groupingAlias_[blocks]) + "." +
                                       blockColumn("_c", static_cast<size_t>(pos))
                                 : outputSql(*q.selects.front(), static_cast<size_t>(pos)));
                if (key) {
                    wrap = wrap || compound;
                    keys += *key;
                } else if (e.kind == ExprKind::Number || compound) {
                    keys += std::to_string(pos + 1);
                } else {
                    keys += quoteIdent(c.name);
                }
            } else if (blocks) {
                // Carried by each block as a hidden column.
                const auto& carried = groupingOrder_[blocks];
                const size_t at = static_cast<size_t>(
                    std::find(carried.begin(), carried.end(), &e) - carried.begin());
                std::string value =
                    quoteIdent(groupingAlias_[blocks]) + "." + blockColumn("_o", at);
                std::optional<std::string> key;
                if (e.type == SqlType::Number && mayBeLong(e))
                    key = dialect_.longNumberSortKey(value);
                keys += key ? *key : value;
            } else {
                keys += sortValue(e);
            }
            keys += direction(item);
        }
        rownum_ = outerRownum;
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
    static std::string blockColumn(const char* prefix, size_t k) {
        return "\"" + std::string(prefix) + std::to_string(k + 1) + "\"";
    }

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
                    if (k++ == pos) return columnRef(src, c.name);
        }
        throw DbError::oracle(1785, "ORDER BY item must be the number of a SELECT-list expression");
    }

    // WITH [RECURSIVE] name(columns) AS (query), ... with the columns named as the query names
    // them.
    std::string emitWith(QueryExpr& q) {
        if (q.with.empty()) return "";
        bool recursive = false;
        std::string out;
        for (NamedQuery& n : q.with) {
            recursive = recursive || n.recursive;
            out += (out.empty() ? "" : ", ") + quoteIdent(n.name.text) + "(";
            for (size_t k = 0; k < n.output.size(); ++k)
                out += (k ? ", " : "") + quoteIdent(n.output[k].name);
            const Select* outerTyped = recursiveAnchor_;
            if (n.recursive) recursiveAnchor_ = n.query->selects.front().get();
            out += ") AS (" + emitQuery(*n.query) + ")";
            recursiveAnchor_ = outerTyped;
        }
        return (recursive ? "WITH RECURSIVE " : "WITH ") + out + " ";
    }

    std::string emitSource(Source& s) {
        if (auto it = hierarchyOf_.find(&s); it != hierarchyOf_.end())
            return hierarchySource(*it->second);
        return emitSourceItself(s);
    }

    std::string emitSourceItself(Source& s) {
        if (s.named) return quoteIdent(s.named->name.text) + " AS " + quoteIdent(s.emitAlias);
        if (s.isDual) return "(SELECT 'X' AS \"DUMMY\") AS " + quoteIdent(s.emitAlias);
        if (s.query) return "(" + emitQuery(*s.query) + ") AS " + quoteIdent(s.emitAlias);
        if (s.dictionaryView)
            return "(" + dialect_.dictionarySource(*s.dictionaryView) + ") AS " +
                   quoteIdent(s.emitAlias);
        return quoteIdent(s.tableName) + " AS " + quoteIdent(s.emitAlias);
    }

    std::string emitSelect(Select& sel) {
        if (sel.connectBy) {
            Source& src = *sel.from.front();
            hierarchyOf_[&src] = &sel;
            // The item's ROWID is a column of the hierarchy.
            if (!src.query && !src.isDual && !src.named && !src.dictionaryView)
                redirected_[{&src, "ROWID"}] = quoteIdent(src.emitAlias) + ".\"_rowid\"";
        }
        if (setsAsBlocks(sel)) return emitSetsAsBlocks(sel);
        return emitBlock(sel, nullptr);
    }

    // SELECT the columns FROM (the block of set 1 UNION ALL the block of set 2 ...): each
    // block groups by its set alone; its columns are named by position, and the ORDER BY
    // expressions of the query ride along as hidden columns.
    std::string emitSetsAsBlocks(Select& sel) {
        // An analytic call would see one block's rows, not every set's.
        bool analytic = false;
        std::function<void(const Expr&)> find = [&](const Expr& e) {
            analytic = analytic || e.over;
            forEachOperand(e, find);
        };
        for (const SelectItem& item : sel.items)
            if (item.expr) find(*item.expr);
        if (analytic)
            throw DbError::oracle(
                3001, "unimplemented feature: analytic functions over grouping sets", sel.pos);
        const std::string alias = "_gs" + std::to_string(++groupingCount_);
        groupingAlias_[&sel] = alias;
        std::string blocks;
        for (const auto& set : sel.groupingSets) {
            const GroupingBranch branch{&sel, &set};
            blocks += (blocks.empty() ? "" : " UNION ALL ") + emitBlock(sel, &branch);
        }
        std::string out = sel.distinct ? "SELECT DISTINCT " : "SELECT ";
        for (size_t k = 0; k < sel.output.size(); ++k)
            out += (k ? ", " : "") + blockColumn("_c", k) + " AS " + quoteIdent(sel.output[k].name);
        return out + " FROM (" + blocks + ") AS " + quoteIdent(alias);
    }

    // The value of `e` in the grouping set being written: NULL when the expression is grouped
    // by other sets only; nullopt when it is written as it is.
    std::optional<std::string> groupedValue(const Expr& e) const {
        if (!branch_ || !inBranchValues_ || aggregateDepth_ > 0) return std::nullopt;
        if (e.kind == ExprKind::Null || e.kind == ExprKind::Number || e.kind == ExprKind::String ||
            e.kind == ExprKind::Param || e.kind == ExprKind::Star)
            return std::nullopt;
        const auto& groupBy = branch_->sel->groupBy;
        bool grouped = false;
        for (size_t k = 0; k < groupBy.size(); ++k) {
            if (!sameExpression(e, *groupBy[k])) continue;
            if (std::find(branch_->set->begin(), branch_->set->end(), k) != branch_->set->end())
                return std::nullopt;
            grouped = true;
        }
        if (grouped) return std::string("NULL");
        return std::nullopt;
    }

    std::string groupingLiteral(Expr& call) override {
        long long bits = 0;
        const size_t n = call.args.size();
        for (size_t k = 0; k < n; ++k) {
            bool inSet = !branch_;  // a plain GROUP BY: every expression is grouped
            if (branch_) {
                const auto& groupBy = branch_->sel->groupBy;
                for (size_t g : *branch_->set)
                    inSet = inSet || sameExpression(*call.args[k], *groupBy[g]);
            }
            if (!inSet) bits |= 1LL << (n - 1 - k);
        }
        return std::to_string(bits);
    }

    std::vector<OrderingKey> orderingKeys(Expr& call) override {
        std::vector<OrderingKey> keys;
        const size_t first = call.args.size() - call.ordering.size();
        for (size_t k = 0; k < call.ordering.size(); ++k) {
            const AggregateKey& key = call.ordering[k];
            const int nulls = key.nulls ? key.nulls : (key.desc ? 1 : 2);
            keys.push_back({emit(*call.args[first + k]), key.desc, nulls == 1});
        }
        return keys;
    }

    // One query block; `branch`: the block of one grouping set.
    std::string emitBlock(Select& sel, const GroupingBranch* branch) {
        const GroupingBranch* outerBranch = branch_;
        const bool outerValues = inBranchValues_;
        branch_ = branch ? branch : (sel.groupingSets.empty() ? branch_ : nullptr);
        std::string out = emitBlockIn(sel, branch);
        branch_ = outerBranch;
        inBranchValues_ = outerValues;
        return out;
    }

    std::string emitBlockIn(Select& sel, const GroupingBranch* branch) {
        JoinPlan plan = planJoins(sel, catalog_);
        // A block that numbers its rows reads them from a numbered inner query of its own.
        const std::string outerRownum = rownum_;
        std::string from;
        if (usesRownum(sel))
            from = numberedSource(sel, plan);
        else
            rownum_.clear();
        // A grouping set's block names its columns by position; the DISTINCT is its reader's.
        auto name = [&](size_t k) {
            return branch ? blockColumn("_c", k) : quoteIdent(sel.output[k].name);
        };
        std::string out = sel.distinct && !branch ? "SELECT DISTINCT " : "SELECT ";
        size_t outIndex = 0;
        bool firstItem = true;
        if (branch) inBranchValues_ = true;
        for (SelectItem& item : sel.items) {
            if (item.star) {
                for (Source& s : starSources(sel, item)) {
                    for (const ColumnInfo& c : s.columns) {
                        Expr column(ExprKind::Column);
                        column.source = &s;
                        column.column = c.name;
                        out += (firstItem ? "" : ", ") +
                               groupedValue(column).value_or(columnRef(s, c.name)) + " AS " +
                               name(outIndex++);
                        firstItem = false;
                    }
                }
                continue;
            }
            std::string value = emit(*item.expr);
            if (&sel == recursiveAnchor_)
                value = dialect_.typedValue(value, sel.output[outIndex].type);
            if (auto typed = nullTypes_.find(&sel);
                typed != nullTypes_.end() && outIndex == 0 && item.expr->kind == ExprKind::Null)
                value = dialect_.typedValue(value, typed->second);
            if (firstItem && (needsGroupFunction(sel) ||
                              (branch && branch->set->empty() && !selectsGroupFunction(sel))))
                value = "COALESCE(" + value + ", CASE WHEN COUNT(*) < 0 THEN NULL END)";
            out += (firstItem ? "" : ", ") + value + " AS " + name(outIndex++);
            firstItem = false;
        }
        if (branch) {
            const auto& carried = groupingOrder_[&sel];
            for (size_t k = 0; k < carried.size(); ++k)
                out += ", " + emit(*carried[k]) + " AS " + blockColumn("_o", k);
            inBranchValues_ = false;
        }
        out += " FROM " + (from.empty() ? fromAndWhere(plan, plan.where) : from);
        std::vector<Expr*> groupBy = plan.groupBy;
        if (!sel.groupingSets.empty()) {
            groupBy.clear();
            if (branch)
                for (size_t g : *branch->set) groupBy.push_back(sel.groupBy[g].get());
        } else if (!dialect_.traits().reducedGroupBy) {
            groupBy.clear();
            for (auto& g : sel.groupBy) groupBy.push_back(g.get());
        }
        if (!groupBy.empty()) {
            out += " GROUP BY ";
            for (size_t k = 0; k < groupBy.size(); ++k)
                out += (k ? ", " : "") + groupKey(*groupBy[k]);
        } else if (!sel.groupingSets.empty() && !branch) {
            out += " GROUP BY GROUPING SETS (";
            for (size_t k = 0; k < sel.groupingSets.size(); ++k) {
                out += k ? ", (" : "(";
                const auto& set = sel.groupingSets[k];
                for (size_t j = 0; j < set.size(); ++j)
                    out += (j ? ", " : "") + groupKey(*sel.groupBy[set[j]]);
                out += ")";
            }
            out += ")";
        }
        if (sel.having) {
            if (branch) inBranchValues_ = true;
            out += " HAVING " + emit(*sel.having);
            if (branch) inBranchValues_ = false;
        }
        rownumOf_[&sel] = rownum_;
        rownum_ = outerRownum;
        return out;
    }

    // An expression as a sort key: a long NUMBER by the engine's key for it.
    std::string sortValue(Expr& e) {
        std::string value = emit(e);
        std::optional<std::string> key;
        if (e.type == SqlType::Number && mayBeLong(e)) key = dialect_.longNumberSortKey(value);
        return key ? *key : value;
    }

    // The server puts NULLs last when ascending and first when descending.
    static std::string direction(const OrderItem& item) {
        const int nulls = item.nulls ? item.nulls : (item.desc ? 1 : 2);
        return std::string(item.desc ? " DESC" : " ASC") +
               (nulls == 1 ? " NULLS FIRST" : " NULLS LAST");
    }

    // ---- hierarchical queries ----------------------------------------------------------
    // A block with CONNECT BY reads its one FROM item through a recursive query of its own;
    // its WHERE, groups and ORDER BY then apply to the rows that query yields:
    //   (WITH RECURSIVE "_sN"(columns, "_rk") AS
    //      (SELECT columns, ROW_NUMBER() OVER (ORDER BY the siblings' order) FROM item),
    //    "_hN"(columns, "_rk", "_lvl", "_path", "_anc", "_x1", ...) AS
    //      (SELECT ..., 1, ... FROM "_sN" AS item WHERE start condition
    //       UNION ALL
    //       SELECT ..., "_prior"."_lvl" + 1, ... FROM "_hN" AS "_prior"
    //         JOIN "_sN" AS item ON condition AND no loop)
    //    SELECT "_hN".*, leaf, cycle FROM "_hN") AS item
    // `_path` (the sibling numbers from the root) orders the rows depth first. `_anc` holds the
    // keys of a row's and its ancestors' values of the PRIOR operands: a child whose key is among
    // them would repeat a row of its own branch, which ends the branch under NOCYCLE and fails
    // the statement otherwise (ORA-01436). A row generator (DUAL without PRIOR) is one chain,
    // ordered by its level.
    struct HierarchyScope {
        const Source* source = nullptr;
        std::string prior;  // the parent row's name; PRIOR reads its columns
        std::string level;  // LEVEL of the row the condition tests
        bool inPrior = false;
    };
    HierarchyScope hierarchy_;
    std::map<const Source*, Select*> hierarchyOf_;
    int hierarchyCount_ = 0;

    static void collectPriors(Expr& e, std::vector<Expr*>& out) {
        if (e.kind == ExprKind::Unary && e.text == "PRIOR") {
            out.push_back(e.args[0].get());
            return;
        }
        forEachOperand(e, [&](Expr& a) { collectPriors(a, out); });
    }

    static bool isChain(const Select& sel, const std::vector<Expr*>& priors) {
        return sel.from.front()->isDual && priors.empty();
    }

    // The condition with PRIOR reading `prior` and LEVEL being `level`.
    std::string hierarchyCondition(Expr& condition, const Source& src, const std::string& prior,
                                   const std::string& level) {
        const HierarchyScope outer = hierarchy_;
        hierarchy_ = {&src, prior, level, false};
        std::string out = emit(condition);
        hierarchy_ = outer;
        return out;
    }

    std::string rowKey(const std::vector<Expr*>& priors) {
        std::vector<std::string> values;
        for (Expr* p : priors) values.push_back(emit(*p));
        return dialect_.rowKey(values);
    }

    std::string hierarchySource(Select& sel) {
        Source& src = *sel.from.front();
        const std::string item = quoteIdent(src.emitAlias);
        const std::string n = std::to_string(++hierarchyCount_);
        const std::string s = "\"_s" + n + "\"", h = "\"_h" + n + "\"", prior = "\"_prior\"";
        std::vector<Expr*> priors;
        collectPriors(*sel.connectBy, priors);
        const bool chain = isChain(sel, priors);
        const bool table = !src.query && !src.isDual && !src.named && !src.dictionaryView;

        std::string names, values;  // the item's columns: names, and as read from `item`
        for (const ColumnInfo& c : src.columns) {
            names += quoteIdent(c.name) + ", ";
            values += item + "." + quoteIdent(c.name) + ", ";
        }
        std::string order;
        for (OrderItem& o : sel.siblingsOrder)
            order += (order.empty() ? "ORDER BY " : ", ") + sortValue(*o.expr) + direction(o);
        std::string out = "(WITH RECURSIVE " + s + "(" + names + (table ? "\"_rowid\", " : "") +
                          "\"_rk\") AS (SELECT " + values +
                          (table ? dialect_.rowid(item) + ", " : "") + "ROW_NUMBER() OVER (" +
                          order + ") FROM " + emitSourceItself(src) + "), ";
        if (table) {
            names += "\"_rowid\", ";
            values += item + ".\"_rowid\", ";
        }
        names += "\"_rk\"";
        values += item + ".\"_rk\"";

        const std::string key = priors.empty() ? "''" : rowKey(priors);
        const std::string loop =
            dialect_.contains(prior + ".\"_anc\"", "'/' || " + key + " || '/'");
        std::string carriedNames, rootValues, nextValues;
        for (size_t k = 0; k < sel.carried.size(); ++k) {
            Expr& e = *sel.carried[k];
            const std::string name = quoteIdent(e.column);
            carriedNames += ", " + name;
            if (e.pseudo == "CONNECT_BY_ROOT") {
                rootValues += ", " + emit(*e.args[0]);
                nextValues += ", " + prior + "." + name;
                continue;
            }
            // SYS_CONNECT_BY_PATH: the separator never inside a value (ORA-30004).
            const std::string value = asText(*e.args[0]), separator = asText(*e.args[1]);
            auto step = [&](const std::string& before) {
                std::vector<std::pair<std::string, SqlType>> parts;
                if (!before.empty()) parts.emplace_back(before, SqlType::Text);
                parts.emplace_back(separator, SqlType::Text);
                parts.emplace_back(value, SqlType::Text);
                return "CASE WHEN " + dialect_.contains(value, separator) + " THEN " +
                       dialect_.typedValue(
                           dialect_.fail(quoteString("ORA-30004: when using SYS_CONNECT_BY_PATH "
                                                     "function, cannot have separator as part of "
                                                     "column value")),
                           SqlType::Text) +
                       " ELSE " + dialect_.typedValue(dialect_.concat(parts), SqlType::Text) +
                       " END";
            };
            rootValues += ", " + step("");
            nextValues += ", " + step(prior + "." + name);
        }

        out += h + "(" + names + ", \"_lvl\", \"_path\", \"_anc\"" + carriedNames + ") AS (";
        // The roots.
        out += "SELECT " + values + ", 1, " +
               dialect_.typedValue(chain ? "''" : dialect_.siblingKey(item + ".\"_rk\""),
                                   SqlType::Text) +
               ", " +
               dialect_.typedValue(priors.empty() ? "''" : "'/' || " + key + " || '/'",
                                   SqlType::Text) +
               rootValues + " FROM " + s + " AS " + item;
        if (sel.startWith) out += " WHERE " + hierarchyCondition(*sel.startWith, src, "", "1");
        // Their children, level by level.
        const std::string condition =
            hierarchyCondition(*sel.connectBy, src, prior, "(" + prior + ".\"_lvl\" + 1)");
        out += " UNION ALL SELECT " + values + ", " + prior + ".\"_lvl\" + 1, " +
               (chain ? "''" : prior + ".\"_path\" || " + dialect_.siblingKey(item + ".\"_rk\"")) +
               ", " + (priors.empty() ? "''" : prior + ".\"_anc\" || " + key + " || '/'") +
               nextValues + " FROM " + h + " AS " + prior + " JOIN " + s + " AS " + item + " ON " +
               condition;
        if (!priors.empty()) {
            if (sel.nocycle)
                out += " AND NOT " + loop;
            else
                out += " AND CASE WHEN " + condition + " THEN CASE WHEN " + loop + " THEN " +
                       dialect_.fail(quoteString("ORA-01436: CONNECT BY loop in user data")) +
                       " ELSE 1 END ELSE 0 END = 1";
        }
        out += ") SELECT " + h + ".*";
        // A leaf has no row the condition makes its child; a cycle has one among its ancestors.
        std::string children;
        if (sel.readsLeaf || sel.readsCycle)
            children = "SELECT 1 FROM " + s + " AS " + item + " WHERE " +
                       hierarchyCondition(*sel.connectBy, src, h, "(" + h + ".\"_lvl\" + 1)");
        if (sel.readsLeaf)
            out += ", CASE WHEN EXISTS (" + children + ") THEN 0 ELSE 1 END AS \"_leaf\"";
        if (sel.readsCycle)
            out += ", CASE WHEN EXISTS (" + children + " AND " +
                   dialect_.contains(h + ".\"_anc\"", "'/' || " + key + " || '/'") +
                   ") THEN 1 ELSE 0 END AS \"_cycle\"";
        return out + " FROM " + h + ") AS " + item;
    }

    // The depth-first order of a hierarchical block that has no ORDER BY of its own.
    std::string hierarchyOrder(QueryExpr& q) {
        if (!q.orderBy.empty() || q.selects.size() != 1) return "";
        Select& sel = *q.selects.front();
        if (!sel.connectBy || sel.distinct || !sel.groupBy.empty() || sel.having) return "";
        for (const SelectItem& item : sel.items)
            if (item.expr && containsAggregate(*item.expr)) return "";
        std::vector<Expr*> priors;
        collectPriors(*sel.connectBy, priors);
        return " ORDER BY " + quoteIdent(sel.from.front()->emitAlias) +
               (isChain(sel, priors) ? ".\"_lvl\"" : ".\"_path\"");
    }

    // ---- analytic windows ------------------------------------------------------------
    // OVER (PARTITION BY ... ORDER BY ... frame). The frame is written out in full (ROWS/RANGE
    // BETWEEN ... AND ...); without one the engines' default equals the server's (the whole
    // partition, or up to the current row and its peers when ordered). A RANGE offset measures
    // the one NUMBER key, both taken as the engine's one numeric type.
    std::string windowText(Expr& call, bool partitionOnly) {
        Window& w = *call.over;
        std::string out;
        for (size_t k = 0; k < w.partitionBy.size(); ++k)
            out += (k ? ", " : "PARTITION BY ") + emit(*w.partitionBy[k]);
        if (partitionOnly || w.orderBy.empty()) return " OVER (" + out + ")";
        const bool rangeOffset = w.framed && !w.rows && (w.start.offset || w.end.offset);
        out += out.empty() ? "ORDER BY " : " ORDER BY ";
        for (size_t k = 0; k < w.orderBy.size(); ++k) {
            OrderItem& item = w.orderBy[k];
            out += (k ? ", " : "") +
                   (rangeOffset ? dialect_.typedValue(asNumber(*item.expr), SqlType::Number)
                                : sortValue(*item.expr)) +
                   direction(item);
        }
        if (w.framed)
            out += std::string(w.rows ? " ROWS" : " RANGE") + " BETWEEN " + frameBound(w, w.start) +
                   " AND " + frameBound(w, w.end);
        return " OVER (" + out + ")";
    }

    std::string frameBound(const Window& w, const FrameBound& b) {
        switch (b.kind) {
            case FrameBound::UnboundedPreceding:
                return "UNBOUNDED PRECEDING";
            case FrameBound::UnboundedFollowing:
                return "UNBOUNDED FOLLOWING";
            case FrameBound::CurrentRow:
                return "CURRENT ROW";
            default:
                break;
        }
        const auto d = Decimal::parse(b.offset->text);
        if (!d) throw DbError::oracle(1722, "invalid number", b.offset->pos);
        // Rows are counted whole; a range is measured exactly.
        std::string n = w.rows ? d->trunc(0).text() : numberLiteral(d->text());
        if (!w.rows) n = dialect_.typedValue(n, SqlType::Number);
        return n + (b.kind == FrameBound::Preceding ? " PRECEDING" : " FOLLOWING");
    }

    // A GROUP BY expression. A whole number literal groups by that constant, where both
    // engines would read the select list's column of that position.
    std::string groupKey(Expr& e) {
        if (e.kind == ExprKind::Number) return "(" + emit(e) + " + 0)";
        return emit(e);
    }

    static bool selectsGroupFunction(const Select& sel) {
        for (const SelectItem& item : sel.items)
            if (item.expr && containsAggregate(*item.expr)) return true;
        return false;
    }

    // The FROM items of a plan with their joins, and a WHERE of `where` when there is any.
    std::string fromAndWhere(const JoinPlan& plan, const std::vector<Expr*>& where) {
        std::string out;
        for (size_t k = 0; k < plan.items.size(); ++k) {
            const auto& item = plan.items[k];
            static const char* const kJoins[] = {
                "", " INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ", " CROSS JOIN "};
            const JoinKind join = item.outer ? JoinKind::Left : item.join;
            if (join == JoinKind::Comma || k == 0) {
                out += (k ? dialect_.traits().fromSeparator : "") + emitSource(*item.source);
                continue;
            }
            out += kJoins[static_cast<int>(join)] + emitSource(*item.source);
            if (item.on.empty()) continue;
            out += " ON ";
            for (size_t c = 0; c < item.on.size(); ++c)
                out += (c ? " AND " : "") + emit(*item.on[c]);
        }
        if (!where.empty()) {
            out += " WHERE ";
            for (size_t c = 0; c < where.size(); ++c) out += (c ? " AND " : "") + emit(*where[c]);
        }
        return out;
    }

    // ---- ROWNUM ----------------------------------------------------------------------
    // The server numbers a block's rows as they pass its WHERE clause, before it groups or
    // orders them; a condition on ROWNUM is tested against the number the row would get, so a
    // row that fails it leaves the number to the next one. The block becomes
    //   SELECT items FROM (SELECT every column of its FROM items [, ROW_NUMBER() OVER ()]
    //                      FROM ... WHERE other conditions [LIMIT n]) WHERE number conditions ...
    // with each column reference of the block (its sub-queries' included) read from the inner
    // query. A literal upper bound becomes the inner LIMIT, so that reading stops there.

    static bool isRownum(const Expr& e) {
        return e.kind == ExprKind::Column && e.pseudo == "ROWNUM";
    }

    // Whether `e` uses its own block's ROWNUM (a sub-query's is its own).
    static bool mentionsRownum(const Expr& e) {
        if (isRownum(e)) return true;
        bool found = false;
        forEachOperand(e, [&](const Expr& a) { found = found || mentionsRownum(a); });
        return found;
    }

    static bool usesRownum(const Select& sel) {
        for (const SelectItem& item : sel.items)
            if (item.expr && mentionsRownum(*item.expr)) return true;
        if (sel.where && mentionsRownum(*sel.where)) return true;
        if (sel.having && mentionsRownum(*sel.having)) return true;
        for (const auto& g : sel.groupBy)
            if (mentionsRownum(*g)) return true;
        return false;
    }

    std::string numberedSource(Select& sel, JoinPlan& plan) {
        std::vector<Expr*> inner, numbered;
        for (Expr* c : plan.where) (mentionsRownum(*c) ? numbered : inner).push_back(c);
        bool numberNeeded = false;
        for (const SelectItem& item : sel.items)
            numberNeeded = numberNeeded || (item.expr && mentionsRownum(*item.expr));
        numberNeeded = numberNeeded || (sel.having && mentionsRownum(*sel.having));
        for (const auto& g : sel.groupBy) numberNeeded = numberNeeded || mentionsRownum(*g);
        // Each condition on the number: the rows it lets through are the first ones, up to
        // the first number it refuses.
        std::optional<long long> limit;
        std::vector<std::string> conditions;  // over the number, "#" standing for it
        for (Expr* c : numbered) {
            Expr* bound = nullptr;
            std::string op;
            if (c->kind == ExprKind::Binary && c->args.size() == 2) {
                op = c->text;
                if (isRownum(*c->args[0]) && !mentionsRownum(*c->args[1])) {
                    bound = c->args[1].get();
                } else if (isRownum(*c->args[1]) && !mentionsRownum(*c->args[0])) {
                    bound = c->args[0].get();
                    op = op == "<"    ? ">"
                         : op == ">"  ? "<"
                         : op == "<=" ? ">="
                         : op == ">=" ? "<="
                                      : op;
                }
            }
            if (!bound || (op != "<" && op != "<=" && op != ">" && op != ">=" && op != "="))
                throw DbError::oracle(3001, "unimplemented feature: ROWNUM in this condition",
                                      c->pos);
            if (bound->kind == ExprKind::Number) {
                auto d = Decimal::parse(bound->text);
                if (!d) throw DbError::oracle(1722, "invalid number", bound->pos);
                const double v = std::strtod(d->text().c_str(), nullptr);
                // The number of rows the condition lets through.
                double rows = 0;
                if (op == "<=")
                    rows = std::floor(v);
                else if (op == "<")
                    rows = std::ceil(v) - 1;
                else if (op == "=")
                    rows = v == 1 ? 1 : 0;
                else
                    rows = (op == ">" ? 1 > v : 1 >= v) ? 1e18 : 0;
                rows = std::clamp(rows, 0.0, 1e18);
                limit = std::min(limit.value_or(static_cast<long long>(1e18)),
                                 static_cast<long long>(rows));
                continue;
            }
            const std::string v = asNumber(*bound);
            if (op == "<" || op == "<=") {
                conditions.push_back("# " + op + " " + v);
                numberNeeded = true;
            } else if (op == "=") {
                conditions.push_back("# = 1 AND 1 = " + v);
                numberNeeded = true;
            } else {
                conditions.push_back("1 " + op + " " + v);
            }
        }
        const std::string alias = "_rn" + std::to_string(++numberedCount_);
        std::string out = "SELECT ";
        std::vector<std::pair<std::pair<const Source*, std::string>, std::string>> redirect;
        size_t k = 0;
        for (auto& src : sel.from) {
            const Source& s = *src;
            auto add = [&](const std::string& value, const std::string& column) {
                const std::string name = "_r" + std::to_string(++k);
                out += (k > 1 ? ", " : "") + value + " AS " + quoteIdent(name);
                redirect.push_back({{&s, column}, quoteIdent(alias) + "." + quoteIdent(name)});
            };
            for (const ColumnInfo& c : s.columns)
                add(quoteIdent(s.emitAlias) + "." + quoteIdent(c.name), c.name);
            if (!s.query && !s.isDual && !s.dictionaryView && !s.named)
                add(dialect_.rowid(quoteIdent(s.emitAlias)), "ROWID");
        }
        // Rows read from one ordered sub-query are numbered in its order, said again here: an
        // engine may drop the ORDER BY of a sub-query whose reader does not order.
        const std::string order = sel.from.size() == 1 ? orderOf(*sel.from.front()) : "";
        if (numberNeeded)
            out += std::string(k ? ", " : "") + "ROW_NUMBER() OVER (" +
                   (order.empty() ? "" : "ORDER BY " + order) + ") AS \"_rownum\"";
        if (!k && !numberNeeded) out += "1 AS \"_r0\"";
        out += " FROM " + fromAndWhere(plan, inner);
        if (!order.empty()) out += " ORDER BY " + order;
        if (limit) out += " LIMIT " + std::to_string(*limit);
        for (auto& [key, ref] : redirect) redirected_[key] = ref;
        rownum_ = quoteIdent(alias) + ".\"_rownum\"";
        std::string where;
        for (std::string c : conditions) {
            for (size_t at = c.find('#'); at != std::string::npos; at = c.find('#'))
                c.replace(at, 1, rownum_);
            where += (where.empty() ? " WHERE " : " AND ") + ("(" + c + ")");
        }
        return "(" + out + ") AS " + quoteIdent(alias) + where;
    }

    // The ORDER BY of a sub-query FROM item over its output columns as its reader names them;
    // empty when it has none or orders by what it does not select.
    std::string orderOf(const Source& s) {
        if (!s.query || s.query->orderBy.empty()) return "";
        const QueryExpr& q = *s.query;
        std::string keys;
        for (const OrderItem& item : q.orderBy) {
            const int pos = outputPosition(q, *item.expr);
            if (pos < 0) return "";
            const ColumnInfo& c = q.output[static_cast<size_t>(pos)];
            std::string key = quoteIdent(s.emitAlias) + "." + quoteIdent(c.name);
            if (c.type == SqlType::Number && c.longNumber)
                key = dialect_.longNumberSortKey(key).value_or(key);
            const int nulls = item.nulls ? item.nulls : (item.desc ? 1 : 2);
            keys += (keys.empty() ? "" : ", ") + key + (item.desc ? " DESC" : " ASC") +
                    (nulls == 1 ? " NULLS FIRST" : " NULLS LAST");
        }
        return keys;
    }

    // A column of a FROM item as the block reads it: from the item, or from the numbered inner
    // query that reads the item for it.
    std::string columnRef(const Source& s, const std::string& column) {
        if (&s == hierarchy_.source) {
            if (column == "_lvl" && !hierarchy_.level.empty()) return hierarchy_.level;
            if (hierarchy_.inPrior) return hierarchy_.prior + "." + quoteIdent(column);
        }
        auto it = redirected_.find({&s, column});
        if (it != redirected_.end()) return it->second;
        if (column == "ROWID" && !s.query && !s.isDual && !s.named)
            return dialect_.rowid(quoteIdent(s.emitAlias));
        return quoteIdent(s.emitAlias) + "." + quoteIdent(column);
    }

    // A block that HAVING alone makes one group, on an engine that groups only a block whose
    // select list calls a group function: its first item gets one that changes nothing.
    bool needsGroupFunction(const Select& sel) const {
        if (!sel.having || !sel.groupBy.empty() || dialect_.traits().havingMakesOneGroup)
            return false;
        for (const SelectItem& item : sel.items)
            if (item.expr && containsAggregate(*item.expr)) return false;
        return true;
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
        if (auto grouped = groupedValue(e)) return *grouped;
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
            case ExprKind::Row:  // only before IN, written there
                return "(" + emitArgs(e) + ")";
            case ExprKind::Column:
                if (e.source) return columnRef(*e.source, e.column);
                if (e.pseudo == "ROWNUM") {
                    if (rownum_.empty())
                        throw DbError::oracle(3001, "unimplemented feature: ROWNUM here", e.pos);
                    return rownum_;
                }
                if (e.pseudo == "USER") return dialect_.user();
                if (e.pseudo == "SYSDATE") return dialect_.sysdate();
                if (e.routine) return e.routine->sqlName + "()";
                throw DbError::oracle(904, "invalid identifier", e.pos);  // unresolved: not reached
            case ExprKind::Unary:
                if (e.text == "NOT") return "(NOT " + emit(*e.args[0]) + ")";
                if (e.text == "PRIOR") {
                    const bool outer = hierarchy_.inPrior;
                    hierarchy_.inPrior = true;
                    std::string out = emit(*e.args[0]);
                    hierarchy_.inPrior = outer;
                    return out;
                }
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
                if (e.args[0]->kind == ExprKind::Row)
                    return "((" + emitArgs(*e.args[0]) + ")" + (e.negated ? " NOT IN (" : " IN (") +
                           emitQuery(*e.query) + "))";
                // A sub-query of bare NULLs takes the type of what it is compared with.
                if (e.query->output.size() == 1 && e.query->output[0].type == SqlType::Unknown &&
                    e.args[0]->type != SqlType::Unknown)
                    for (const auto& sel : e.query->selects)
                        nullTypes_[sel.get()] = e.args[0]->type;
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
               !e.source->named && e.column != "ROWID";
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

    // CAST to NUMBER is rounded and checked as a NUMBER(p,s) column stores (ORA-01438); to
    // VARCHAR2(n), a longer text is ORA-25137.
    std::string emitCast(Expr& e) {
        Expr& x = *e.args[0];
        if (e.text == "DATE")
            return x.type == SqlType::Unknown ? dialect_.typedValue("NULL", SqlType::Date)
                                              : emitAs(x, SqlType::Date);
        if (e.text == "VARCHAR2") {
            const std::string text = asText(x);
            return "CASE WHEN LENGTH(" + text + ") > " + e.args[1]->text + " THEN " +
                   dialect_.typedValue(
                       dialect_.fail(quoteString("ORA-25137: Data value out of range")),
                       SqlType::Text) +
                   " ELSE " + dialect_.typedValue(text, SqlType::Text) + " END";
        }
        const std::string number = asNumber(x);
        if (e.text == "INTEGER") return dialect_.castNumber(number, 38, 0);
        if (e.args.size() == 1) return number;
        return dialect_.castNumber(number, std::atoi(e.args[1]->text.c_str()),
                                   e.args.size() > 2 ? std::atoi(e.args[2]->text.c_str()) : 0);
    }

    std::string emitFunction(Expr& e) {
        if (e.routine) return e.routine->sqlName + "(" + emitArgs(e) + ")";
        if (e.pseudo == "CAST") return emitCast(e);
        const OracleFunction& f = *builtin(e);
        // A group function's arguments are the rows' values, not the grouped row's.
        const bool group = f.aggregate && !e.over;
        if (group) ++aggregateDepth_;
        std::string out = dialect_.call(f, *this, e);
        if (group) --aggregateDepth_;
        if (e.over && !windowed_.count(&e))
            throw DbError::oracle(
                3001, "unimplemented feature: " + std::string(f.name) + " with OVER", e.pos);
        return out;
    }

    // ---- ArgEmitter ----------------------------------------------------------------------
    std::string sql(Expr& e) override { return emit(e); }
    std::string as(Expr& e, SqlType target) override { return emitAs(e, target); }
    SqlType common(SqlType a, SqlType b, int pos) override { return meet(a, b, pos); }
    bool mayBeLong(const Expr& e) override { return oracle::mayBeLong(e); }
    std::string over(Expr& call, bool partitionOnly) override {
        windowed_.insert(&call);
        return call.over ? windowText(call, partitionOnly) : std::string();
    }
    std::string callAs(const char* name, Expr& call) override {
        return dialect_.call(*findFunction(name), *this, call);
    }
    std::string typed(Expr& e, SqlType t) override { return dialect_.typedValue(emitAs(e, t), t); }
    std::string divide(const std::string& a, const std::string& b) override {
        return dialect_.arithmetic("/", {a, b});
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

Emitted emitStatement(Statement& st, Catalog& catalog, const Dialect& dialect) {
    return Emitter(catalog, dialect).statement(st);
}

}  // namespace platform::db::oracle
