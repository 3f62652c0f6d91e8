#pragma once
// The host's command line: its options, their checks (whole numbers in stated ranges, the
// report filters passed on to the module) and the choice of the display platform before the
// application object exists. Qt Core only; no display needed.

#include <QCommandLineParser>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace host {

// The report filters of the batch mode: option name (also the module's filter name), value
// name and description, in --help's order.
struct FilterOption {
    const char* name;
    const char* valueName;
    const char* description;
};
const std::vector<FilterOption>& filterOptions();

// Declares every option of the host on `parser` (help and version included).
void declareOptions(QCommandLineParser& parser);

// A whole number from `min` to `max`; nullopt for anything else (text, fractions, blanks,
// out of range).
std::optional<long long> wholeNumber(const QString& text, long long min, long long max);

// Whether `arguments` (argv without the program) ask for a run without windows: --help,
// --version, --batch, --pdf or --xlsx. Such a run must not need a display.
bool needsNoDisplay(const QStringList& arguments);

// The module's path: a relative path that exists is made absolute (dlopen would search the
// library path for it); an empty one is libpalletreport.so in `programDir`.
QString modulePath(const QString& given, const QString& programDir);

// The locale of the number and date formats of the host and the module: `given` (--locale) when
// not empty; otherwise `system`, unless the system has none (C/POSIX), then the plant's country's,
// Brazilian Portuguese. "C" and "POSIX" given name the plain C formats. `error` tells of a name
// that is no locale (the locale is then the one without the option).
struct LocaleChoice {
    QLocale locale;
    QString error;
};
LocaleChoice hostLocale(const QString& given, const QLocale& system);

struct CheckedOptions {
    QString error;  // empty when every value is valid
    int language = 1;
    int company = 1;
    std::vector<std::pair<QString, QString>> filters;  // name, value as given
};

// Checks the values of a parsed command line, before anything touches the database: --language
// 1 to 3, --company 0 to 999999999, the code filters whole numbers from 0 to 999999999, the
// filters of fixed choices (--status, --opcao, --enderecos, --ativas) one of theirs, the filters
// only with --pdf or --xlsx, and --pdf and --xlsx two different files (their resolved paths).
CheckedOptions checkOptions(const QCommandLineParser& parser);

}  // namespace host
