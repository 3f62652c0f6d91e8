/*
 * Sets up the module's database component and the translation of its grid controls, and passes
 * session parameters and the current company between program and database. The constructor gives
 * Database1 its driver, starting parameters and after-connect hook, then tries to load the
 * translation file. The hook sets the role, then the session settings, then the company, which it
 * reads from Database1's own parameter list. SetEmpresa runs the same company call for a later
 * change. The queries here name the shared alias rather than Database1 itself.
 */
#include "module/data/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "module/data/DataBaseAlias.h"
#include "module/data/ModuleSettings.h"
#include "module/data/U_DRAXO.h"
#include "platform/core/settings_path.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_services.h"

namespace {

const char* kTranslationFile = "traducaodevexpress.ini";

}  // namespace

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName("DataModule_Library");
    Database1.setDriverName("ORACLE");
    Database1.setLoginPrompt(false);
    Database1.setParams(designTimeParams());
    Database1.afterConnect = [this](platform::db::Database& sender) {
        Database1AfterConnect(sender);
    };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

// Each entry has the form NAME=value. "DEFAULT COMPANY" is read back by Database1AfterConnect
// through paramValue, so the two spellings must stay the same.
QStringList TDataModule_Library::designTimeParams() {
    module::ModuleSettings s = module::ModuleSettings::load();
    return {
        "SERVER NAME=" + s.serverName,
        "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",
        "USER NAME=" + s.defaultUser,
        "PASSWORD=" + s.defaultPassword,
        "DEFAULT COMPANY=1",
    };
}

platform::ui::LanguageDispatcher& TDataModule_Library::siLangDispatcher_Main() {
    auto* app = platform::ui::Application::instance();
    if (!app) throw std::logic_error("The module's application object does not exist");
    return app->languages();
}

QString TDataModule_Library::LeParametrosSessao() {
    QString result;
    bool found = false;
    {
        // The inner block ends the reading query's life before the delete statement is created.
        platform::db::Query q{module::kDataBaseAlias};
        // In a LIKE pattern the asterisks are plain characters and % is the wildcard, so this
        // selects names that start with *BDE*. The order of n_value becomes the order of the
        // returned lines.
        q.setSql({"select * from draxo.draxo_session where name like '*BDE*%' order by n_value"});
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // The marker is replaced by nothing: a row named "*BDE*USER NAME" with c_value "X"
            // becomes the line "USER NAME=X".
            QString name = SubstituiTexto(q.fieldByName("name").asString(), "*BDE*", "");
            result += name + "=" + q.fieldByName("c_value").asString() + "\r\n";
            found = true;
        }
    }
    // A host that wrote no rows (a session that may only read the plant) has nothing to delete.
    if (!found) return result;
    platform::db::Query del{module::kDataBaseAlias};
    del.setSql({"delete draxo.draxo_session where name like '*BDE*%'"});
    del.execSql();
    return result;
}

void TDataModule_Library::Database1AfterConnect(platform::db::Database& sender) {
    module::ModuleSettings settings = module::ModuleSettings::load();
    // The password becomes part of the statement text, so only the characters a role password
    // may have are let through; the value itself is never put into a message.
    static const QRegularExpression valid("^[A-Z0-9]+$");
    // The pattern needs at least one character, so an empty password stops here too, before a
    // statement is sent.
    if (!valid.match(settings.rolePassword).hasMatch())
        throw platform::db::DbError(0, "The module's configuration (" +
                                           platform::core::logonSettingsPath().toStdString() +
                                           ", database/role_password) holds no valid role "
                                           "password: upper-case letters and digits");
    {
        platform::db::Query q{module::kDataBaseAlias};
        q.setSql({"SET ROLE DRAXO_USER IDENTIFIED BY " + settings.rolePassword});
        q.execSql();
    }
    {
        platform::db::Query q{module::kDataBaseAlias};
        q.setSql({"BEGIN DRAXO.SET_NLS_PARAMETERS; END;"});
        q.execSql();
    }
    QString text = sender.paramValue("DEFAULT COMPANY");
    bool ok = false;
    // The text is read by the current locale's number rules first, then by the C locale's, and
    // company 1 is used when both fail. "12" gives 12 at the first attempt; an empty text or "abc"
    // ends as 1.
    double company = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) company = text.trimmed().toDouble(&ok);
    if (!ok) company = 1;
    platform::db::Query q{module::kDataBaseAlias};
    q.setSql({"BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(:empresa); END;"});
    q.paramByName("empresa").setAsFloat(company);
    q.execSql();
}

void TDataModule_Library::DataModuleCreate() {
    QString path = QDir(QCoreApplication::applicationDirPath()).filePath(kTranslationFile);
    // A missing translation file is a normal case: the localizer stays as it was and the user sees
    // no message.
    if (!QFileInfo::exists(path)) return;
    try {
        cxLocalizer.loadFromFile(path);
        cxLocalizer.selectLanguage(1);
        // Activation comes last, so the localizer is switched on after both loading and language
        // choice succeeded. A standard exception from these steps ends in the handler below and
        // does not leave the constructor.
        cxLocalizer.setActive(true);
    } catch (const std::exception& e) {
        cxLocalizer.setActive(false);
        platform::ui::MessageBoxRequest box;
        box.text = QString::fromStdString(e.what());
        box.icon = platform::ui::MsgIcon::Error;
        platform::ui::services().messageBox(box);
    }
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    platform::db::Query q{module::kDataBaseAlias};
    q.setSql({"BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(:empresa); END;"});
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.execSql();
}
