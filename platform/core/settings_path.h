#pragma once
// Where the logon settings live (role password, default login, server): an INI file kept out
// of the code, read by the module for the connections it opens itself and by the plant tools
// that create and use the embedded plant. $PALLETREPORT_CONFIG when set, or else
// palletreport/palletreport.ini in the user's configuration folder (~/.config on Linux).
// The one place that says so; the readers of the file call this.

#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace platform::core {

inline QString logonSettingsPath() {
    const QString fromEnvironment = qEnvironmentVariable("PALLETREPORT_CONFIG");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("palletreport/palletreport.ini"));
}

}  // namespace platform::core
