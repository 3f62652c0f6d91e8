#include "plantdb/logon_settings.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace plantdb {

namespace {

constexpr auto kRolePasswordKey = "database/role_password";
constexpr auto kUserKey = "database/default_user";
constexpr auto kPasswordKey = "database/default_password";
constexpr int kRolePasswordLength = 29;

std::string randomText(std::string_view alphabet, int length) {
    std::string text;
    auto* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        text += alphabet[random->bounded(static_cast<quint32>(alphabet.size()))];
    return text;
}

[[noreturn]] void fail(const QString& path, const QString& what) {
    throw std::runtime_error((path + ": " + what).toStdString());
}

// Creates the file (and its folder) if needed and leaves it readable by its owner only, before
// any secret is written into it.
void restrictFile(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) fail(path, "cannot create the folder");
    QFile file(path);
    if (!info.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(path, "cannot create the file");
    file.close();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        fail(path, "cannot restrict the file's permissions");
}

}  // namespace

QString logonSettingsPath() {
    const QString fromEnvironment = qEnvironmentVariable("PALLETREPORT_CONFIG");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/palletreport/palletreport.ini";
}

bool isValidRolePassword(std::string_view password) {
    if (password.size() != kRolePasswordLength) return false;
    for (char c : password)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

LogonSettings loadOrCreateLogonSettings(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) fail(path, "cannot read the settings");

    LogonSettings result{settings.value(kRolePasswordKey).toString().toStdString(),
                         settings.value(kUserKey).toString().toStdString(),
                         settings.value(kPasswordKey).toString().toStdString()};
    const bool complete = !result.rolePassword.empty() && !result.defaultUser.empty() &&
                          !result.defaultPassword.empty();

    if (!result.rolePassword.empty() && !isValidRolePassword(result.rolePassword))
        fail(path, QString(kRolePasswordKey) + " must be 29 characters A-Z and 0-9");
    static const QRegularExpression userName("^[A-Za-z][A-Za-z0-9_$#]{0,29}$");
    if (!result.defaultUser.empty() &&
        !userName.match(QString::fromStdString(result.defaultUser)).hasMatch())
        fail(path, QString(kUserKey) + " is not a valid user name");
    if (complete) return result;

    if (result.rolePassword.empty())
        result.rolePassword = randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", kRolePasswordLength);
    if (result.defaultUser.empty()) result.defaultUser = "DEMO";
    if (result.defaultPassword.empty())
        result.defaultPassword =
            randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 24);

    restrictFile(path);
    settings.setValue(kRolePasswordKey, QString::fromStdString(result.rolePassword));
    settings.setValue(kUserKey, QString::fromStdString(result.defaultUser));
    settings.setValue(kPasswordKey, QString::fromStdString(result.defaultPassword));
    settings.sync();
    if (settings.status() != QSettings::NoError) fail(path, "cannot write the settings");
    return result;
}

}  // namespace plantdb
