// Demo host: opens the plant database, logs on, hands its session to the report module and lets
// the user open the general pallet list. With --batch (or without a display) it runs the same
// hand-over once, without windows of its own, and says what it did.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "host/host_session.h"
#include "host/module_loader.h"
#include "plantdb/logon_settings.h"
#include "plantdb/plant_server.h"
#include "platform/db/sqlite/server_extension.h"

namespace {

void say(const QString& line) { std::printf("%s\n", line.toLocal8Bit().constData()); std::fflush(stdout); }

QString handleText(platform::db::Handle h) { return "0x" + QString::number(h, 16); }

}  // namespace

int main(int argc, char** argv) {
    const bool headless = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                          qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName("palletreport-host");

    QCommandLineParser cli;
    cli.setApplicationDescription("Demo host of the pallet report module");
    cli.addHelpOption();
    cli.addOption({"db", "Plant database file.", "file"});
    cli.addOption({"module", "Report module library (default: libpalletreport.so beside this program).", "file"});
    cli.addOption({"language", "LANGUAGE handed to the module: 1 Portuguese, 2 Spanish, 3 English.", "n", "1"});
    cli.addOption({"company", "DEFAULT COMPANY handed to the module.", "code", "1"});
    cli.addOption({"batch", "Hand the session over once and exit, without windows of the host."});
    cli.process(qapp);
    const bool batch = cli.isSet("batch") || headless;

    QString db = cli.value("db");
    if (db.isEmpty()) {
        say("palletreport-host: give the plant database with --db FILE (scripts/demo.sh creates one).");
        return 2;
    }
    QSettings config(plantdb::logonSettingsPath(), QSettings::IniFormat);
    HostOptions options;
    options.database = QFileInfo(db).absoluteFilePath();
    options.user = config.value("database/default_user").toString();
    options.password = config.value("database/default_password").toString();
    options.language = cli.value("language").toInt();
    options.company = cli.value("company").toInt();
    if (options.user.isEmpty()) {
        say("palletreport-host: no logon in " + plantdb::logonSettingsPath() + " (database/default_user); run scripts/demo.sh.");
        return 2;
    }
    QString modulePath = cli.value("module");
    if (modulePath.isEmpty()) modulePath = QDir(QCoreApplication::applicationDirPath()).filePath("libpalletreport.so");

    plantdb::PlantServer server;
    platform::db::sqlite::setServerExtension(&server);
    try {
        HostSession session(options);
        auto module = std::make_unique<ModuleLoader>(modulePath);
        say("Logged on to " + options.database + " as " + options.user.toUpper() + "; session handle " +
            handleText(session.handle()) + ".");
        session.writeHandOver();
        say("Hand-over rows written (not committed): " + session.handOverNames().join(", ") + ".");
        module->DBSync(0, session.handle(), 0);
        say("Module loaded from " + modulePath + " and synchronised with the host's session.");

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
        layout->addWidget(new QLabel("Banco: " + options.database + "\nUsuário: " + options.user.toUpper()));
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
        say(QString("palletreport-host: ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
