#pragma once
// The module's configuration file: secrets and defaults that never live in the code. An INI file
// at platform::core::logonSettingsPath(), with the keys
//   [database]
//   role_password=...      password of the DRAXO_USER role (upper-case letters and digits)
//   default_user=...       logon of a connection the module opens itself
//   default_password=...
//   server_name=...        server of that connection (the embedded backend: a database file)
// Values are never logged or shown.

#include <QString>

namespace module {

struct ModuleSettings {
    QString rolePassword;
    QString defaultUser;
    QString defaultPassword;
    QString serverName;

    static ModuleSettings load();
};

}  // namespace module
