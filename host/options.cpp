/*
 * Declares the host's command line on a QCommandLineParser and turns the parsed values into a
 * CheckedOptions. The table in filterOptions() drives both the declaration and the checks, so a
 * filter added there is parsed and passed on without more code; a code filter or one of fixed
 * choices also needs its name in isCodeFilter() or choicesOf(). Checking stops at the first error,
 * whose text goes back in the error field. needsNoDisplay() reads the raw arguments instead, so it
 * can run before there is a parser.
 */
#include "host/options.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace host {

namespace {

// Nine digits fit a 32-bit int, so checkOptions() can narrow a checked code without loss.
constexpr long long kMaxCode = 999999999;

bool isCodeFilter(const QString& name) {
    return name == QLatin1String("empresa") || name == QLatin1String("produto") ||
           name == QLatin1String("camara");
}

// The values a filter of fixed choices takes (as the module reads them: trimmed, any case);
// empty for the others.
QStringList choicesOf(const QString& name) {
    if (name == QLatin1String("status")) return {"COMPLETO", "INCOMPLETO", "VAGO", "TODOS"};
    if (name == QLatin1String("opcao")) return {"D", "F"};
    if (name == QLatin1String("enderecos")) return {"A", "T"};
    if (name == QLatin1String("ativas")) return {"0", "1"};
    return {};
}

// The path a file is reached by: the file's own when it is there (links resolved), else its
// folder's and its name.
QString resolvedPath(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    // An output file need not exist yet, and canonicalFilePath() is empty for a missing file, so
    // the links are resolved on its folder. Where out links to /data, a new out/a.pdf becomes
    // /data/a.pdf. When the folder is missing too, the plain absolute path has to do.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

}  // namespace

const std::vector<FilterOption>& filterOptions() {
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    static const std::vector<FilterOption> options = {
        {"empresa", "N", "Report: company code (default: the session's company; 0: <Todas>)."},
        {"produto", "N", "Report: product code (default 0: every product)."},
        {"camara", "N", "Report: chamber code (default 0: every chamber)."},
        {"status", "STATUS", "Report: COMPLETO, INCOMPLETO, VAGO or TODOS (default)."},
        {"producao", "DD/MM/YYYY:DD/MM/YYYY", "Report: production date range, both days in full."},
        {"validade", "DD/MM/YYYY:DD/MM/YYYY", "Report: validity date range, both days in full."},
        {"rua", "TEXT", "Report: street of the storage address."},
        {"estante", "TEXT", "Report: shelf of the storage address."},
        {"nivel", "TEXT", "Report: level of the storage address."},
        {"opcao", "D|F",
         "Report: D by production and validity date, F by validity range (default)."},
        {"enderecos", "A|T", "Report: A allocated addresses only (default), T all pallets."},
        {"ativas", "0|1", "Report: 1 only active labels (default), 0 all."},
    };
    return options;
}

void declareOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Demo host of the pallet report module.\n"
        "With a display: a window that opens the general pallet list. With --batch or without a\n"
        "display: the session hand-over once, without windows. With --pdf or --xlsx: the general\n"
        "pallet list written to files, with the report filters below; no display needed.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        {"db",
         "Plant database: a file, or a server address (postgresql://...). Default: the\n"
         "settings' database/server_name.",
         "file|address"});
    parser.addPositionalArgument("plant", "The plant database, as with --db (for file managers).",
                                 "[plant]");
    parser.addOption({"module",
                      "Report module library (default: libpalletreport.so beside this program).",
                      "file"});
    parser.addOption({"language",
                      "LANGUAGE handed to the module: 1 Portuguese, 2 Spanish, 3 English.", "1-3",
                      "1"});
    parser.addOption(
        {"company", "DEFAULT COMPANY handed to the module (0 to 999999999).", "code", "1"});
    parser.addOption({"locale",
                      "Number and date formats, e.g. pt_BR or en_US (default: the system's; pt_BR "
                      "when the system "
                      "has none).",
                      "name"});
    parser.addOption(
        {"batch", "Hand the session over once and exit, without windows of the host."});
    parser.addOption({"pdf", "Write the general pallet list as PDF to this file.", "file"});
    parser.addOption({"xlsx",
                      "Write the rows of the general pallet list as an xlsx workbook to this file.",
                      "file"});
    // The filters are declared without a default value: checkOptions() passes on only those given,
    // and does not fill in the defaults their descriptions speak of.
    for (const FilterOption& f : filterOptions())
        parser.addOption({QString::fromLatin1(f.name), QString::fromLatin1(f.description),
                          QString::fromLatin1(f.valueName)});
}

LocaleChoice hostLocale(const QString& given, const QLocale& system) {
    LocaleChoice choice;
    const QLocale fallback =
        system.language() == QLocale::C ? QLocale(QLocale::Portuguese, QLocale::Brazil) : system;
    choice.locale = fallback;
    if (given.isEmpty()) return choice;
    // These two names must be taken before the pattern below, which wants two or three small
    // letters first and would refuse them as unknown.
    if (given == QLatin1String("C") || given == QLatin1String("POSIX")) {
        choice.locale = QLocale::c();
        return choice;
    }
    // QLocale takes any text and answers C for what it does not know: the language code must be
    // one, and the locale must speak it.
    static const QRegularExpression shape(QStringLiteral("^([a-z]{2,3})([_-][A-Za-z0-9]+)*$"));
    const QRegularExpressionMatch m = shape.match(given);
    const QLocale named(given);
    // For pt_BR the captured code is pt, which gives Portuguese, and the locale built from the
    // name speaks it too. PT_BR fails the pattern, as the language code must be in small letters,
    // and becomes AnyLanguage, which the next test refuses.
    const QLocale::Language language =
        m.hasMatch() ? QLocale::codeToLanguage(m.captured(1)) : QLocale::AnyLanguage;
    if (language == QLocale::AnyLanguage || named.language() != language) {
        choice.error = "unknown locale " + given + " (e.g. pt_BR, es_ES, en_US).";
        return choice;
    }
    choice.locale = named;
    return choice;
}

std::optional<long long> wholeNumber(const QString& text, long long min, long long max) {
    // Eighteen digits fit a long long, so the conversion cannot overflow. A sign is allowed: "+5"
    // gives 5, while "-1" passes the pattern and is refused by the range when min is 0.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

bool needsNoDisplay(const QStringList& arguments) {
    for (const QString& a : arguments) {
        // An option may carry its value in the same argument: --pdf=out.pdf is cut to --pdf, and
        // an argument without an equals sign stays whole.
        const QString name = a.section(u'=', 0, 0);
        for (const char* flag :
             {"-h", "--help", "--help-all", "-v", "--version", "--batch", "--pdf", "--xlsx", "-?"})
            if (name == QLatin1String(flag)) return true;
    }
    return false;
}

QString modulePath(const QString& given, const QString& programDir) {
    if (given.isEmpty()) return QDir(programDir).filePath(QStringLiteral("libpalletreport.so"));
    const QFileInfo info(given);
    // A bare name that is not in the working directory, such as libfoo.so, is left as given, so
    // that dlopen can still find it on the library path.
    if (info.isRelative() && info.exists()) return info.absoluteFilePath();
    return given;
}

// The two numbers come first, as they have defaults and are checked on every run; then the
// filters, and last the output files. The caller must look at error before using the other fields,
// which may be only partly filled when it is set.
CheckedOptions checkOptions(const QCommandLineParser& parser) {
    CheckedOptions checked;
    // Does nothing once an error is set, so calls can follow one another and the first error is
    // the one kept. A refused value leaves `into` at its default, and the cast loses nothing
    // because both ranges used below lie within int.
    auto number = [&](const char* name, long long min, long long max, int& into) {
        if (!checked.error.isEmpty()) return;
        const QString text = parser.value(QString::fromLatin1(name));
        const std::optional<long long> value = wholeNumber(text, min, max);
        if (!value) {
            checked.error = QStringLiteral("--%1: \"%2\" is not a whole number from %3 to %4.")
                                .arg(QString::fromLatin1(name), text)
                                .arg(min)
                                .arg(max);
            return;
        }
        into = static_cast<int>(*value);
    };
    number("language", 1, 3, checked.language);
    number("company", 0, kMaxCode, checked.company);
    if (!checked.error.isEmpty()) return checked;

    // Asks whether the option was given, not whether it has a value: --pdf= counts here and gets
    // its own message further down.
    const bool report = parser.isSet(QStringLiteral("pdf")) || parser.isSet(QStringLiteral("xlsx"));
    // Walks the table and not the command line, so checked.filters comes out in the table's order,
    // however the options were typed.
    for (const FilterOption& f : filterOptions()) {
        const QString name = QString::fromLatin1(f.name);
        if (!parser.isSet(name)) continue;
        if (!report) {
            checked.error =
                QStringLiteral("--%1 is a report filter: give --pdf FILE or --xlsx FILE too.")
                    .arg(name);
            return checked;
        }
        // The parser keeps every repeat, and value() would quietly take the last one; a filter
        // given twice is refused instead.
        const QStringList values = parser.values(name);
        if (values.size() > 1) {
            checked.error = QStringLiteral("--%1 is given more than once.").arg(name);
            return checked;
        }
        if (isCodeFilter(name) && !wholeNumber(values.first(), 0, kMaxCode)) {
            checked.error = QStringLiteral("--%1: \"%2\" is not a whole number from 0 to %3.")
                                .arg(name, values.first())
                                .arg(kMaxCode);
            return checked;
        }
        // The comparison ignores outer blanks and case, so "vago" passes as VAGO, but the value is
        // stored below as typed. An empty list marks a filter without fixed choices, such as --rua
        // or the date ranges, whose text goes on without a check here.
        const QStringList choices = choicesOf(name);
        if (!choices.isEmpty() && !choices.contains(values.first().trimmed().toUpper())) {
            checked.error = QStringLiteral("--%1: \"%2\" is none of %3.")
                                .arg(name, values.first(), choices.join(QStringLiteral(", ")));
            return checked;
        }
        checked.filters.emplace_back(name, values.first());
    }
    // An empty name has to be caught through isSet(): its value looks the same as that of an
    // option not given, and the comparison below skips empty names.
    for (const char* output : {"pdf", "xlsx"}) {
        const QString name = QString::fromLatin1(output);
        if (parser.isSet(name) && parser.value(name).isEmpty()) {
            checked.error = QStringLiteral("--%1 needs a file name.").arg(name);
            return checked;
        }
    }
    const QString pdf = parser.value(QStringLiteral("pdf"));
    const QString xlsx = parser.value(QStringLiteral("xlsx"));
    // Resolving both sides catches two spellings of one file, such as a.pdf and ./a.pdf, which
    // would send both outputs to the same place.
    if (!pdf.isEmpty() && !xlsx.isEmpty() && resolvedPath(pdf) == resolvedPath(xlsx))
        checked.error =
            QStringLiteral("--pdf and --xlsx name the same file (%1); give two files.").arg(pdf);
    return checked;
}

}  // namespace host
