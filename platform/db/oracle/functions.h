#pragma once
// The server's built-in functions, one neutral row each: name, number of arguments, the rule that
// gives the result's type, how plain arguments are converted, the width of a NUMBER result and
// whether it is an aggregate. How a call is written is each engine's own: a binding per row in
// sqlite/function_bindings.h and postgresql/pg_functions.h, and both must bind every supported
// row. A name the table does not hold is a stored routine, a function the layer refuses by name
// (ORA-03001), or an invalid identifier; it never gets a guessed type.
//
//   const OracleFunction* f = findFunction("SUBSTR");
//   if (f && f->unsupported) ...          // refuse with ORA-03001
//   e.type = f->resultType(e);           // after the arguments are resolved
//   std::string sql = dialect.call(*f, emitter, e);

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/oracle/ast.h"

namespace platform::db::oracle {

// What the emitter offers a function's writer: its arguments converted as the server converts.
class ArgEmitter {
  public:
    virtual ~ArgEmitter() = default;
    virtual std::string sql(Expr& e) = 0;                 // as it is
    virtual std::string as(Expr& e, SqlType target) = 0;  // implicit conversion
    virtual std::string asText(Expr& e) = 0;
    virtual std::string asNumber(Expr& e) = 0;
    virtual SqlType common(SqlType a, SqlType b, int pos) = 0;  // where two types meet
    virtual bool mayBeLong(const Expr& e) = 0;                  // a NUMBER of over 15 digits
    // The call's OVER clause as the engine writes it, with a leading blank; empty for a call
    // without one. `partitionOnly`: its PARTITION BY alone (the whole partition). A writer of
    // a function that may take OVER appends it to every group function it writes; a call with
    // OVER whose writer never asks for it is refused by name.
    virtual std::string over(Expr& call, bool partitionOnly = false) = 0;
    // `call` written as a call of the built-in function `name` (its arguments and window).
    virtual std::string callAs(const char* name, Expr& call) = 0;
    // The expression as a value of `t` in the engine's own column type (where the engine takes
    // two values as one type, as LAG takes its value and default).
    virtual std::string typed(Expr& e, SqlType t) = 0;
    // a / b of two NUMBERs, as the server divides.
    virtual std::string divide(const std::string& a, const std::string& b) = 0;
    // GROUPING(...) or GROUPING_ID(...) of the grouping set being written, as a literal, for
    // an engine that writes one block per set.
    virtual std::string groupingLiteral(Expr& call) = 0;
    // An aggregate's own ordering keys (Expr::ordering), written, with the server's default
    // NULL order made explicit (last ascending, first descending).
    struct OrderingKey {
        std::string sql;
        bool desc = false;
        bool nullsFirst = false;
    };
    virtual std::vector<OrderingKey> orderingKeys(Expr& call) = 0;
};

// How the arguments of a plain call are emitted.
enum class ArgRule {
    AsIs,       // as they are
    TextFirst,  // the first as text, the rest as they are
    Numbers,    // every one as a number
    AllText,    // every one as text
    ToResult,   // every one converted to the result's type
    Same,       // every one of the result's type already: no conversion (ORA-00932)
};

// Whether a NUMBER result may carry more than 15 significant digits.
enum class Width { Short, Long, AsArgs };

// What a function asks of an OVER clause.
enum class WindowUse {
    None,       // a plain function or an aggregate (which may take any window)
    Ordered,    // an analytic function over an ordered window without a frame (RANK, LAG)
    Partition,  // an analytic function over the whole partition, no ORDER BY (RATIO_TO_REPORT)
    Framed,     // an analytic function over any window (FIRST_VALUE)
};

struct OracleFunction {
    const char* name;
    int minArgs, maxArgs;  // maxArgs -1: any number
    SqlType (*resultType)(const Expr& call);
    ArgRule args = ArgRule::AsIs;
    Width width = Width::Short;
    bool aggregate = false;
    bool deterministic = true;
    bool unsupported = false;            // a server function this layer refuses by name
    bool lobs = false;                   // takes BLOB arguments (others refuse them: ORA-00932)
    bool distinct = false;               // an aggregate that takes DISTINCT (others: ORA-30482)
    WindowUse window = WindowUse::None;  // not None: an analytic function, called with OVER only
};

// The row of a built-in function by its upper-case name; nullptr when the server has none.
const OracleFunction* findFunction(std::string_view name);
// Every row the layer carries out (the refused ones are not among them).
std::span<const OracleFunction> supportedFunctions();

// Pseudo-columns of the server this layer refuses by name (SYSTIMESTAMP, LEVEL, ...).
bool isUnsupportedPseudoColumn(std::string_view name);

// How one engine writes a call of a built-in function.
using FunctionWriter = std::string (*)(ArgEmitter& out, Expr& call);

// `sqlName(args)`, each argument converted by the row's rule.
std::string plainCall(const char* sqlName, const OracleFunction& f, ArgEmitter& out, Expr& call);

// Writers that read the same on both engines: the arguments from `from` on, each as type `t`,
// separated by commas; NVL/COALESCE, NULLIF and NVL2.
std::string argList(ArgEmitter& out, Expr& e, SqlType t, size_t from = 0);
std::string emitCoalesce(ArgEmitter& out, Expr& e);
// NVL evaluates its second argument whether it is needed or not, so a conversion of it that
// fails fails every row, as on the server.
std::string emitNvl(ArgEmitter& out, Expr& e);
std::string emitNullif(ArgEmitter& out, Expr& e);
std::string emitNvl2(ArgEmitter& out, Expr& e);
// DECODE as CASE WHEN ... END: the subject and each search value meet at the first search
// value's type (the subject's when that is a bare NULL); `equals` spells the engine's equality
// with NULL matching NULL.
// The analytic functions, written alike on both engines: ROW_NUMBER, RANK, DENSE_RANK, NTILE,
// LAG, LEAD, FIRST_VALUE, LAST_VALUE as the engines' own; PERCENT_RANK, CUME_DIST and
// RATIO_TO_REPORT as exact quotients of counts and sums over the window.
std::string emitAnalytic(ArgEmitter& out, Expr& e);
std::string emitPercentRank(ArgEmitter& out, Expr& e);
std::string emitCumeDist(ArgEmitter& out, Expr& e);
std::string emitRatioToReport(ArgEmitter& out, Expr& e);
using NullSafeEquals = std::string (*)(const std::string& subject, Expr& search,
                                       const std::string& value);
std::string emitDecodeWith(ArgEmitter& out, Expr& e, NullSafeEquals equals);

}  // namespace platform::db::oracle
