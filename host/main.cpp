// Demo host: opens the plant database, logs on, hands its session to the report module and lets
// the user open the general pallet list. With --batch (or without a display) it runs the same
// hand-over once, without windows of its own, and says what it did.

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "host/host_session.h"
#include "host/module_loader.h"
#include "host/options.h"
#include "module/library/RelacaoPalletsLote.h"
#include "plantdb/logon_settings.h"
#include "plantdb/server_address.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/sqlite/server_extension.h"

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Errors go to standard error, prefixed with the program's name.
int fail(int code, const QString& message) {
    std::fprintf(stderr, "palletreport-host: %s\n", message.toLocal8Bit().constData());
    return code;
}

QString handleText(platform::db::Handle h) { return "0x" + QString::number(h, 16); }

// Qt's own notes that mean nothing to a run without windows: the offscreen platform cannot
// raise a window, and a runtime folder Qt looks for and does without. Everything else passes.
QtMessageHandler qtHandler = nullptr;
void quietWithoutWindows(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()") ||
        text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
        text.startsWith(QLatin1String("QStandardPaths: runtime directory")))
        return;
    if (qtHandler) qtHandler(type, context, text);
}

// The file at `path` as it is now (device and inode; zero when there is none): an output that
// was written has been renamed over the path, a new file.
std::pair<dev_t, ino_t> fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {0, 0};
    return {st.st_dev, st.st_ino};
}

// Ctrl+C or a TERM signal during the batch report stops it at the next page: the module then
// leaves no file behind.
volatile std::sig_atomic_t interrupted = 0;
void interrupt(int) { interrupted = 1; }

// Pages so far, on one line of the terminal (when `terminal` points to true).
int showProgress(void* terminal, int stage, int done, int total) {
    if (interrupted) return 0;
    if (!*static_cast<bool*>(terminal)) return 1;
    switch (stage) {
        case RELACAO_PALLETS_PAGINAS_CONTADAS:
            std::fprintf(stderr, "\rpages counted: %d   ", done);
            break;
        case RELACAO_PALLETS_PAGINAS_ESCRITAS:
            std::fprintf(stderr, "\rpages written: %d of %d   ", done, total);
            break;
        default:
            std::fprintf(stderr, "\rrows written: %d of %d   ", done, total);
            break;
    }
    std::fflush(stderr);
    return 1;
}

// The general pallet list to files through the module's batch export; the exit code.
// The session's values go with the filters, so that the host writes nothing into the plant: the
// report runs on a plant or a session that may only be read.
int writeReport(ModuleLoader& module, const host::CheckedOptions& checked,
                const QStringList& sessionValues, const QString& pdf, const QString& xlsx) {
    if (!module.RelacaoGeralPalletsLote)
        return fail(1, "the module has no batch export (" RELACAO_PALLETS_LOTE_V1 ")");
    std::vector<QByteArray> texts;
    for (const QString& line : sessionValues)
        texts.push_back((QStringLiteral(RELACAO_PALLETS_SESSAO) + line).toUtf8());
    for (const auto& [name, value] : checked.filters)
        texts.push_back((name + u'=' + value).toUtf8());
    std::vector<const char*> filters;
    for (const QByteArray& t : texts) filters.push_back(t.constData());
    const QByteArray pdfPath = pdf.toUtf8();
    const QByteArray xlsxPath = xlsx.toUtf8();
    char error[2048] = {};
    bool terminal = ::isatty(STDERR_FILENO) != 0;
    const auto pdfBefore = fileIdentity(pdf);
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    const int rc = module.RelacaoGeralPalletsLote(filters.data(), static_cast<int>(filters.size()),
                                                  pdf.isEmpty() ? nullptr : pdfPath.constData(),
                                                  xlsx.isEmpty() ? nullptr : xlsxPath.constData(),
                                                  showProgress, &terminal, error, sizeof error);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (terminal) std::fprintf(stderr, "\n");
    // The PDF is written before the workbook: a workbook that fails or is stopped may leave it
    // written, and the user must know which file is new.
    const bool pdfWritten =
        !pdf.isEmpty() && rc != RELACAO_PALLETS_OK && rc != RELACAO_PALLETS_PEDIDO_INVALIDO &&
        fileIdentity(pdf) != std::pair<dev_t, ino_t>{0, 0} && fileIdentity(pdf) != pdfBefore;
    const QString pdfShown = QFileInfo(pdf).absoluteFilePath();
    const QString written = pdfWritten ? " The PDF was written to " + pdfShown + "; the workbook " +
                                             QFileInfo(xlsx).absoluteFilePath() + " was not."
                                       : QString();
    if (rc == RELACAO_PALLETS_CANCELADO)
        return fail(130, pdfWritten ? "interrupted." + written : "interrupted; no file written.");
    if (rc != RELACAO_PALLETS_OK)
        return fail(rc == RELACAO_PALLETS_PEDIDO_INVALIDO ? 2 : 1,
                    QString::fromUtf8(error) + (written.isEmpty() ? "" : ".") + written);
    if (!pdf.isEmpty())
        say("General pallet list written to " + QFileInfo(pdf).absoluteFilePath() + ".");
    if (!xlsx.isEmpty())
        say("Rows of the general pallet list written to " + QFileInfo(xlsx).absoluteFilePath() +
            ".");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const bool headless = qEnvironmentVariableIsEmpty("DISPLAY") &&
                          qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                          qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // Help, version and the runs without windows never depend on a display, not even a stale one.
    const bool windowless = host::needsNoDisplay(arguments);
    if (headless || windowless) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (windowless || headless) qtHandler = qInstallMessageHandler(quietWithoutWindows);
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName("palletreport-host");
    QCoreApplication::setApplicationVersion(PALLETREPORT_VERSION);

    QCommandLineParser cli;
    host::declareOptions(cli);
    // A usage mistake (an unknown option, an option without its value) exits 2 as every other
    // refused option does; --help and --version print and exit 0.
    if (!cli.parse(QCoreApplication::arguments())) {
        QString mistake = cli.errorText();
        if (mistake.endsWith(u'.')) mistake.chop(1);
        return fail(2, mistake + " (see --help).");
    }
    if (cli.isSet("help")) cli.showHelp(0);
    if (cli.isSet("version")) cli.showVersion();
    // One plant may also be given without --db, as a file manager or the desktop entry passes it.
    const QStringList positional = cli.positionalArguments();
    if (positional.size() > 1 || (!positional.isEmpty() && cli.isSet("db")))
        return fail(2, "unexpected argument " + positional.last() + " (see --help).");
    const host::CheckedOptions checked = host::checkOptions(cli);
    if (!checked.error.isEmpty()) return fail(2, checked.error);
    // The formats of numbers and dates, as a desktop host takes them from the user's settings.
    const host::LocaleChoice formats = host::hostLocale(cli.value("locale"), QLocale::system());
    if (!formats.error.isEmpty()) return fail(2, formats.error);
    QLocale::setDefault(formats.locale);
    const QString pdf = cli.value("pdf");
    const QString xlsx = cli.value("xlsx");
    const bool report = !pdf.isEmpty() || !xlsx.isEmpty();
    const bool batch = cli.isSet("batch") || headless || report;

    QString db = positional.isEmpty() ? cli.value("db") : positional.first();
    if (db.isEmpty() && !cli.isSet("db")) {
        // Started from the menu with no plant: the one the settings name, as the module's own
        // connections use it.
        try {
            db = QString::fromStdString(plantdb::loadLogonSettings(plantdb::logonSettingsPath(),
                                                                   plantdb::NeededValues::Login)
                                            .serverName);
        } catch (const std::runtime_error&) {
            // no usable settings: the message below says what to give
        }
    }
    if (db.isEmpty())
        return fail(
            2, "give the plant database with --db FILE|ADDRESS, or set database/server_name in " +
                   plantdb::logonSettingsPath() + " (scripts/demo.sh creates a plant).");
    // A server address goes to the connection as given; only a file is checked and made absolute.
    const bool onServer = plantdb::isServerAddress(db.toStdString());
    if (!onServer && !QFileInfo(db).isFile()) return fail(2, "no plant database at " + db + ".");
    plantdb::LogonSettings logon;
    try {
        logon =
            plantdb::loadLogonSettings(plantdb::logonSettingsPath(), plantdb::NeededValues::Login);
    } catch (const std::runtime_error& e) {
        return fail(2, "no logon in " + plantdb::logonSettingsPath() +
                           " (database/default_user); run scripts/demo.sh.\n" +
                           QString::fromStdString(e.what()));
    }
    HostOptions options;
    options.database = onServer ? db : QFileInfo(db).absoluteFilePath();
    options.user = QString::fromStdString(logon.defaultUser);
    options.password = QString::fromStdString(logon.defaultPassword);
    options.language = checked.language;
    options.company = checked.company;
    const QString modulePath =
        host::modulePath(cli.value("module"), QCoreApplication::applicationDirPath());

    plantdb::PlantServer server;
    platform::db::sqlite::setServerExtension(&server);
    try {
        HostSession session(options);
        auto module = std::make_unique<ModuleLoader>(modulePath);
        say("Logged on to " +
            QString::fromStdString(plantdb::displayedAddress(options.database.toStdString())) +
            " as " + options.user.toUpper() + "; session handle " + handleText(session.handle()) +
            ".");
        if (report) {
            // The report only reads: the session's values go to the batch export itself.
            module->DBSync(0, session.handle(), 0);
            say("Module loaded from " + modulePath + " and synchronised with the host's session.");
            const int rc = writeReport(*module, checked, session.handOverValues(), pdf, xlsx);
            module->LibExit();
            module.reset();
            return rc;
        }
        session.writeHandOver();
        say("Hand-over rows written (not committed): " + session.handOverNames().join(", ") + ".");
        module->DBSync(0, session.handle(), 0);
        session.endHandOver();
        say("Module loaded from " + modulePath +
            " and synchronised with the host's session; hand-over transaction ended.");
        if (batch) {
            module->Ex_F_RRelacaoGeralPallets(0, 0);
            say("General pallet list window opened without a display (non-modal).");
            module->LibExit();
            say("LibExit done; module unloaded.");
            module.reset();
            return 0;
        }

        QWidget window;
        window.setWindowTitle("Host de demonstração");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(
            "Banco: " +
            QString::fromStdString(plantdb::displayedAddress(options.database.toStdString())) +
            "\nUsuário: " + options.user.toUpper()));
        auto* buttons = new QHBoxLayout;
        auto* modal = new QPushButton(QString::fromUtf8("Relação Geral de Pallets"));
        auto* modeless = new QPushButton(QString::fromUtf8("Relação Geral de Pallets (não modal)"));
        buttons->addWidget(modal);
        buttons->addWidget(modeless);
        layout->addLayout(buttons);
        auto open = [&](bool isModal) {
            try {
                module->Ex_F_RRelacaoGeralPallets(0, isModal ? 1 : 0);
            } catch (const std::exception& e) {
                QMessageBox::critical(&window, "Erro", QString::fromUtf8(e.what()));
            }
        };
        QObject::connect(modal, &QPushButton::clicked, [&] { open(true); });
        QObject::connect(modeless, &QPushButton::clicked, [&] { open(false); });
        window.show();
        int rc = qapp.exec();
        module->LibExit();
        module.reset();
        return rc;
    } catch (const std::exception& e) {
        return fail(1, QString::fromUtf8(e.what()));
    }
}
