#include "data/ModuleSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString ModuleSettings::path() {
    QString env = qEnvironmentVariable("PALLETREPORT_CONFIG");
    if (!env.isEmpty()) return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath("palletreport/palletreport.ini");
}

ModuleSettings ModuleSettings::load() {
    QSettings ini(path(), QSettings::IniFormat);
    ModuleSettings s;
    s.rolePassword = ini.value("database/role_password").toString();
    s.defaultUser = ini.value("database/default_user").toString();
    s.defaultPassword = ini.value("database/default_password").toString();
    s.serverName = ini.value("database/server_name", "DESENV").toString();
    return s;
}
