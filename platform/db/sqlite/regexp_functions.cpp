// REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE and REGEXP_COUNT on Tcl's regular
// expression library: the engine of the server's regexp_* functions, so that both backends give
// the same answers. Patterns are rewritten by oracle/regexp.h first. Offsets are characters.
#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/oracle/regexp.h"
#include "platform/db/sqlite/function_impls.h"
#include "platform/db/sqlite/number_value.h"

namespace platform::db::sqlite {

namespace {

using oracle::MatchOptions;

// A compiled pattern, kept in the calling thread's cache: Tcl's objects belong to one thread.
struct Compiled {
    std::string key;  // match parameter, NUL, Oracle's pattern
    Tcl_Obj* object = nullptr;
    Tcl_RegExp regexp = nullptr;
    int groups = 0;
    bool multiLine = false;

    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() {
        if (object) Tcl_DecrRefCount(object);
    }
};

void startTcl() {
    static std::once_flag started;
    std::call_once(started, [] { Tcl_FindExecutable(nullptr); });
}

// The last patterns this thread used, newest first: a statement calls with one pattern row
// after row, and a pattern read from a column repeats across the rows.
const Compiled& compiled(const std::string& pattern, const std::string& letters) {
    constexpr size_t kKept = 16;
    thread_local std::vector<std::unique_ptr<Compiled>> cache;
    const std::string key = letters + '\0' + pattern;
    for (size_t k = 0; k < cache.size(); ++k)
        if (cache[k]->key == key) {
            std::rotate(cache.begin(), cache.begin() + static_cast<long>(k),
                        cache.begin() + static_cast<long>(k) + 1);
            return *cache.front();
        }
    const MatchOptions options = oracle::readMatchParameter(letters);
    const oracle::TranslatedPattern translated = oracle::translatePattern(pattern, options);
    startTcl();
    auto c = std::make_unique<Compiled>();
    c->key = key;
    c->groups = translated.groups;
    c->multiLine = options.multiLine;
    c->object =
        Tcl_NewStringObj(translated.pattern.data(), static_cast<int>(translated.pattern.size()));
    Tcl_IncrRefCount(c->object);
    int flags = TCL_REG_ADVANCED;
    if (options.ignoreCase) flags |= TCL_REG_NOCASE;
    if (options.multiLine) flags |= TCL_REG_NLANCH;
    c->regexp = Tcl_GetRegExpFromObj(nullptr, c->object, flags);
    if (!c->regexp) oracle::regexpInternalError();
    if (cache.size() == kKept) cache.pop_back();
    cache.insert(cache.begin(), std::move(c));
    return *cache.front();
}

// The text searched, handed to Tcl as its own characters: Tcl counts UTF-16 units, the answers
// count characters, and a byte that is no UTF-8 is one character of its own, kept as it was.
class Subject {
  public:
    explicit Subject(std::string text) : text_(std::move(text)) {
        std::vector<Tcl_UniChar> units;
        for (size_t i = 0; i < text_.size();) {
            char32_t code;
            const size_t n = oracle::utf8Character(text_, i, code);
            byteOf_.push_back(i);
            unitOf_.push_back(static_cast<int>(units.size()));
            if (sizeof(Tcl_UniChar) == 2 && code > 0xFFFF) {
                units.push_back(static_cast<Tcl_UniChar>(0xD800 + ((code - 0x10000) >> 10)));
                units.push_back(static_cast<Tcl_UniChar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
                charOf_.push_back(static_cast<int>(byteOf_.size()) - 1);
            } else {
                units.push_back(static_cast<Tcl_UniChar>(code));
            }
            charOf_.push_back(static_cast<int>(byteOf_.size()) - 1);
            i += n;
        }
        byteOf_.push_back(text_.size());
        unitOf_.push_back(static_cast<int>(units.size()));
        charOf_.push_back(static_cast<int>(byteOf_.size()) - 1);
        startTcl();
        units.push_back(0);
        object_ = Tcl_NewUnicodeObj(units.data(), static_cast<int>(units.size()) - 1);
        Tcl_IncrRefCount(object_);
        units_ = std::move(units);
    }
    ~Subject() { Tcl_DecrRefCount(object_); }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    int characters() const { return static_cast<int>(byteOf_.size()) - 1; }
    // Characters [from, to) as UTF-8.
    std::string slice(int from, int to) const {
        return text_.substr(byteOf_[static_cast<size_t>(from)],
                            byteOf_[static_cast<size_t>(to)] - byteOf_[static_cast<size_t>(from)]);
    }

    struct Span {
        int start = -1, end = -1;  // characters; -1 when the group took no part
    };
    // The first match at or after character `from`: the whole match then each group.
    std::optional<std::vector<Span>> match(const Compiled& c, int from) const {
        const int at = unitOf_[static_cast<size_t>(from)];
        // ^ holds only at the start of the text, or after a newline with `m`.
        const bool lineStart =
            at == 0 || (c.multiLine && units_[static_cast<size_t>(at) - 1] == '\n');
        const int found =
            Tcl_RegExpExecObj(nullptr, c.regexp, object_, at, -1, lineStart ? 0 : TCL_REG_NOTBOL);
        if (found < 0) oracle::regexpInternalError();
        if (found == 0) return std::nullopt;
        Tcl_RegExpInfo info;
        Tcl_RegExpGetInfo(c.regexp, &info);
        std::vector<Span> spans(static_cast<size_t>(c.groups) + 1);
        for (int k = 0; k <= c.groups && k <= info.nsubs; ++k) {
            if (info.matches[k].start < 0) continue;
            spans[static_cast<size_t>(k)] = {character(at + info.matches[k].start),
                                             character(at + info.matches[k].end)};
        }
        return spans;
    }

  private:
    int character(long unit) const { return charOf_[static_cast<size_t>(unit)]; }

    std::string text_;
    Tcl_Obj* object_ = nullptr;
    std::vector<Tcl_UniChar> units_;
    std::vector<size_t> byteOf_;  // character -> its first byte, and the end
    std::vector<int> unitOf_;     // character -> its first unit, and the end
    std::vector<int> charOf_;     // unit -> its character, and the end
};

// The text of an argument; nullopt for NULL and the empty text.
std::optional<std::string> textArg(int argc, sqlite3_value** argv, int k) {
    if (k >= argc || sqlite3_value_type(argv[k]) == SQLITE_NULL) return std::nullopt;
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[k]));
    std::string s(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(argv[k])));
    if (s.empty()) return std::nullopt;
    return s;
}

// A whole-number argument, `fallback` when the call leaves it out; nullopt for NULL.
struct Whole {
    double value;      // truncated
    std::string text;  // as given, for the message
};
std::optional<Whole> wholeArg(int argc, sqlite3_value** argv, int k, double fallback) {
    if (k >= argc) return Whole{fallback, ""};
    auto d = decimalOf(argv[k]);
    if (!d) return std::nullopt;
    return Whole{std::trunc(d->toDouble()), d->text()};
}

void outOfRange(const Whole& w) {
    throw DbError::oracle(1428, "argument '" + w.text + "' is out of range");
}
// The value within [lo, hi]: past either end no answer changes.
int clamp(double v, int lo, int hi) {
    return static_cast<int>(std::min<double>(std::max<double>(v, lo), hi));
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The `occurrence`-th match from character `from`, or nullopt.
std::optional<std::vector<Subject::Span>> nthMatch(const Subject& s, const Compiled& c, int from,
                                                   int occurrence) {
    for (int n = 1; from <= s.characters(); ++n) {
        auto m = s.match(c, from);
        if (!m || n == occurrence) return m;
        const Subject::Span whole = (*m)[0];
        from = whole.end > whole.start ? whole.end : whole.end + 1;
    }
    return std::nullopt;
}

// Sub-expression `group` of the `occurrence`-th match from the 1-based `position`; nullopt when
// there is no such match or the group took no part in it.
std::optional<Subject::Span> nthGroup(const Subject& s, const Compiled& c, double position,
                                      double occurrence, double group) {
    auto m = nthMatch(s, c, clamp(position - 1, 0, s.characters() + 1),
                      clamp(occurrence, 1, s.characters() + 2));
    const auto k = static_cast<size_t>(group);
    if (!m || k >= m->size() || (*m)[k].start < 0) return std::nullopt;
    return (*m)[k];
}

}  // namespace

namespace fn {

// REGEXP_LIKE(source, pattern [, match]): 1, 0 or NULL.
ORA_FN(regexpLike) {
    guarded(ctx, [&] {
        auto source = textArg(argc, argv, 0), pattern = textArg(argc, argv, 1);
        if (!source || !pattern) return sqlite3_result_null(ctx);
        const Compiled& c = compiled(*pattern, textArg(argc, argv, 2).value_or(""));
        sqlite3_result_int(ctx, Subject(*source).match(c, 0) ? 1 : 0);
    });
}

// REGEXP_SUBSTR(source, pattern [, position [, occurrence [, match [, group]]]]).
ORA_FN(regexpSubstr) {
    guarded(ctx, [&] {
        auto source = textArg(argc, argv, 0), pattern = textArg(argc, argv, 1);
        auto position = wholeArg(argc, argv, 2, 1), occurrence = wholeArg(argc, argv, 3, 1);
        auto group = wholeArg(argc, argv, 5, 0);
        if (!source || !pattern || !position || !occurrence || !group)
            return sqlite3_result_null(ctx);
        const Compiled& c = compiled(*pattern, textArg(argc, argv, 4).value_or(""));
        if (position->value < 1) outOfRange(*position);
        if (occurrence->value < 1) outOfRange(*occurrence);
        if (group->value < 0 || group->value > 9) outOfRange(*group);
        const Subject s(*source);
        const auto span = nthGroup(s, c, position->value, occurrence->value, group->value);
        if (!span) return sqlite3_result_null(ctx);
        resultText(ctx, s.slice(span->start, span->end));
    });
}

// REGEXP_INSTR(source, pattern [, position [, occurrence [, after [, match [, group]]]]]): the
// match's first character, or the one after it when `after` is not 0; 0 when there is none.
ORA_FN(regexpInstr) {
    guarded(ctx, [&] {
        auto source = textArg(argc, argv, 0), pattern = textArg(argc, argv, 1);
        auto position = wholeArg(argc, argv, 2, 1), occurrence = wholeArg(argc, argv, 3, 1);
        auto after = wholeArg(argc, argv, 4, 0), group = wholeArg(argc, argv, 6, 0);
        if (!source || !pattern || !position || !occurrence || !after || !group)
            return sqlite3_result_null(ctx);
        const Compiled& c = compiled(*pattern, textArg(argc, argv, 5).value_or(""));
        if (position->value < 1) outOfRange(*position);
        if (occurrence->value < 1) outOfRange(*occurrence);
        if (after->value < 0) outOfRange(*after);
        if (group->value < 0 || group->value > 9) outOfRange(*group);
        const auto span =
            nthGroup(Subject(*source), c, position->value, occurrence->value, group->value);
        if (!span) return sqlite3_result_int(ctx, 0);
        sqlite3_result_int(ctx, 1 + (after->value > 0 ? span->end : span->start));
    });
}

// REGEXP_REPLACE(source, pattern [, replacement [, position [, occurrence [, match]]]]):
// occurrence 0 replaces every match; \1..\9 in the replacement are the groups.
ORA_FN(regexpReplace) {
    guarded(ctx, [&] {
        auto source = textArg(argc, argv, 0), pattern = textArg(argc, argv, 1);
        auto position = wholeArg(argc, argv, 3, 1), occurrence = wholeArg(argc, argv, 4, 0);
        if (!source || !position || !occurrence) return sqlite3_result_null(ctx);
        if (!pattern) return resultText(ctx, *source);
        const std::string replacement = textArg(argc, argv, 2).value_or("");
        const Compiled& c = compiled(*pattern, textArg(argc, argv, 5).value_or(""));
        if (position->value < 1) outOfRange(*position);
        if (occurrence->value < 0) outOfRange(*occurrence);
        const Subject s(*source);
        int from = clamp(position->value - 1, 0, s.characters() + 1);
        const int wanted = clamp(occurrence->value, 0, s.characters() + 2);
        std::string out = s.slice(0, std::min(from, s.characters()));
        int copied = std::min(from, s.characters());
        for (int n = 1; from <= s.characters(); ++n) {
            auto m = s.match(c, from);
            if (!m) break;
            const Subject::Span whole = (*m)[0];
            if (wanted == 0 || n == wanted) {
                out += s.slice(copied, whole.start);
                for (size_t i = 0; i < replacement.size(); ++i) {
                    const char r = replacement[i];
                    const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
                    if (r == '\\' && next >= '1' && next <= '9') {
                        const auto k = static_cast<size_t>(next - '0');
                        if (k < m->size() && (*m)[k].start >= 0)
                            out += s.slice((*m)[k].start, (*m)[k].end);
                        ++i;
                    } else if (r == '\\' && next == '\\') {
                        out += r;
                        ++i;
                    } else {
                        out += r;
                    }
                }
                copied = whole.end;
                if (n == wanted) break;
            }
            from = whole.end > whole.start ? whole.end : whole.end + 1;
        }
        out += s.slice(copied, s.characters());
        resultText(ctx, out);
    });
}

// REGEXP_COUNT(source, pattern [, position [, match]]).
ORA_FN(regexpCount) {
    guarded(ctx, [&] {
        auto source = textArg(argc, argv, 0), pattern = textArg(argc, argv, 1);
        auto position = wholeArg(argc, argv, 2, 1);
        if (!source || !pattern || !position) return sqlite3_result_null(ctx);
        const Compiled& c = compiled(*pattern, textArg(argc, argv, 3).value_or(""));
        if (position->value < 1) outOfRange(*position);
        const Subject s(*source);
        int from = clamp(position->value - 1, 0, s.characters() + 1);
        int count = 0;
        while (from <= s.characters()) {
            auto m = s.match(c, from);
            if (!m) break;
            ++count;
            const Subject::Span whole = (*m)[0];
            from = whole.end > whole.start ? whole.end : whole.end + 1;
        }
        sqlite3_result_int(ctx, count);
    });
}

}  // namespace fn

}  // namespace platform::db::sqlite
