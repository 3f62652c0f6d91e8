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
// into the file's [database] section, every other line (comments included) kept, the file
// readable and writable by its owner only, in folders it creates for its owner only. Throws
// std::runtime_error naming the file and key (never the value) when a stored value is invalid or
// the file cannot be written, and naming the cause when a file that is there cannot be read as
// INI text or other users may change it: such a file is never rewritten.
LogonSettings loadOrCreateLogonSettings(const QString& path);

// The values a reader cannot do without: all three, or only the login of a connection (a host
// logging on; the role's password is read by whoever enables the role).
enum class NeededValues { All, Login };

// Reads the settings and changes nothing. Throws std::runtime_error naming the file and saying
// how to make one when the file is missing, unreadable, not INI text or lacks a needed value,
// naming the key (never the value) when a value is invalid, and giving the `chmod` that fixes a
// file other users may change.
LogonSettings loadLogonSettings(const QString& path, NeededValues needed = NeededValues::All);

// A warning to show when users other than the owner may read the settings file; empty if not.
std::string exposureWarning(const QString& path);

}  // namespace plantdb
