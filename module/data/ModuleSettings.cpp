/*
 * Reads the logon settings from the INI file; a missing key gives an empty text, except the server
 * name, which falls back to DESENV.
 */
#include "module/data/ModuleSettings.h"

#include <QSettings>

#include "platform/core/settings_path.h"

namespace module {

ModuleSettings ModuleSettings::load() {
    QSettings ini(platform::core::logonSettingsPath(), QSettings::IniFormat);
    ModuleSettings s;
    s.rolePassword = ini.value("database/role_password").toString();
    s.defaultUser = ini.value("database/default_user").toString();
    s.defaultPassword = ini.value("database/default_password").toString();
    s.serverName = ini.value("database/server_name", "DESENV").toString();
    return s;
}

}  // namespace module
