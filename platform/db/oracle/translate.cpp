/*
 * Runs one Oracle statement through a fixed chain: parse, resolve, check, rewrite where the
 * dialect asks for it, then emit the steps. The stages share one syntax tree, and later ones rely
 * on the names and types that resolving put there, so the order of calls in translate() matters.
 */
#include "platform/db/oracle/translate.h"

#include "platform/db/db_error.h"
#include "platform/db/oracle/eager_aggregate.h"
#include "platform/db/oracle/emitter.h"
#include "platform/db/oracle/parser.h"
#include "platform/db/oracle/statement_checks.h"

namespace platform::db::oracle {

namespace {

// The steps of a statement, a block's in order (its NULL statements give none).
void addSteps(Statement& st, Translation& t, Catalog& catalog, const Dialect& dialect) {
    Step step;
    switch (st.kind) {
        case StmtKind::Block:
            // Nested blocks flatten into the same list, in the order they were written; the block
            // itself adds no step.
            for (auto& s : st.body) addSteps(*s, t, catalog, dialect);
            return;
        case StmtKind::Null:
            return;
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
        default: {
            Emitted e = emitStatement(st, catalog, dialect);
            step.sql = std::move(e.sql);
            step.params = std::move(e.params);
            step.writes = st.kind != StmtKind::Select;
        }
    }
    t.steps.push_back(std::move(step));
}

}  // namespace

Translation translate(const std::string& oracleSql, Catalog& catalog, const ParamTypes& paramTypes,
                      const Dialect& dialect) {
    StatementPtr st = parseStatement(oracleSql);
    resolveStatement(*st, oracleSql, catalog, paramTypes, dialect.traits());
    Translation t;
    t.kind = st->kind;
    t.atomic = st->kind == StmtKind::Block;
    // Copied before the check, which takes the headings by reference and may change them.
    if (st->kind == StmtKind::Select) t.columns = st->query->output;
    checkStatement(*st, t.columns);
    // Comes after the check, so that grouping errors are judged on the statement as written, not
    // on its rewritten form.
    if (dialect.traits().aggregateBeforeJoins) aggregateBeforeJoins(*st, catalog);
    addSteps(*st, t, catalog, dialect);
    return t;
}

}  // namespace platform::db::oracle
