#pragma once
// Logon settings of the embedded plant database, kept out of the code in an INI file:
//
//   [database]
//   role_password=...     password of the role DRAXO_USER: 29 characters A-Z and 0-9
//   default_user=...      login for connections the module opens on its own
//   default_password=...
//
// The file is logonSettingsPath() (platform/core/settings_path.h). Values are never printed or
// logged.

#include <string>
#include <string_view>

#include <QString>

#include "platform/core/settings_path.h"

namespace plantdb {

struct LogonSettings {
    std::string rolePassword;
    std::string defaultUser;
    std::string defaultPassword;
    std::string
        serverName;  // database/server_name: the plant a host opens when given none; optional
};

using platform::core::logonSettingsPath;

// 29 characters, each A-Z or 0-9.
bool isValidRolePassword(std::string_view password);

// Reads the settings. A missing value is created (random passwords; the user DEMO) and written
// back, the file readable and writable by its owner only, in folders it creates for its owner
// only. Throws std::runtime_error naming the file and key (never the value) when a stored value
// is invalid or the file cannot be written.
LogonSettings loadOrCreateLogonSettings(const QString& path);

// The values a reader cannot do without: all three, or only the login of a connection (a host
// logging on; the role's password is read by whoever enables the role).
enum class NeededValues { All, Login };

// Reads the settings and changes nothing. Throws std::runtime_error naming the file and saying
// how to make one when the file is missing, unreadable, garbled or lacks a needed value, and
// naming the key (never the value) when a value is invalid.
LogonSettings loadLogonSettings(const QString& path, NeededValues needed = NeededValues::All);

// A warning to show when users other than the owner may read the settings file; empty if not.
std::string exposureWarning(const QString& path);

}  // namespace plantdb
