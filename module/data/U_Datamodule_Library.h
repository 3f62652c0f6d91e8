#pragma once
// The module's data module: its one database component Database1 (alias "Data_Base"), the
// language choice and the grid controls' localizer. Every query of the module names the alias
// and so runs on Database1, which normally works on the host's adopted connection.

#include <QObject>
#include <QString>

#include "module/data/DataBaseAlias.h"
#include "module/data/Localizer.h"
#include "platform/db/database.h"

namespace platform::ui {
class LanguageDispatcher;
}

class TDataModule_Library : public QObject {
  public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    platform::db::Database Database1{module::kDataBaseAlias};
    module::Localizer cxLocalizer;

    // The module's language dispatcher (1 Portuguese, 2 Spanish, 3 English).
    platform::ui::LanguageDispatcher& siLangDispatcher_Main();

    // Reads the session hand-over rows through Database1 and deletes them; lines NAME=value,
    // each followed by CR LF. Issues no commit.
    QString LeParametrosSessao();
    // After Database1 opened a connection of its own: role, session settings, company.
    void Database1AfterConnect(platform::db::Database& sender);
    // Loads the localizer from the translation file next to the host's executable.
    void DataModuleCreate();
    // Makes `codigo_empresa` the session's current company.
    void SetEmpresa(double codigo_empresa);

    // The parameter list Database1 starts with, before the first session hand-over.
    static QStringList designTimeParams();
};
