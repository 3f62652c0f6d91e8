#include "plantdb/logon_settings.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>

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

// Creates the missing folders of `folder`, each for its owner only.
void makePrivateFolders(const QString& path, const QString& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path p = fs::path(folder.toStdString()); !p.empty() && !fs::exists(p, error);
         p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, error) && !fs::is_directory(*it))
            fail(path, "cannot create the folder");
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) fail(path, "cannot restrict the folder's permissions");
    }
}

// Creates the file (and its folder) if needed and leaves it readable by its owner only, before
// any secret is written into it.
void restrictFile(const QString& path) {
    const QFileInfo info(path);
    makePrivateFolders(path, info.absolutePath());
    QFile file(path);
    if (!info.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(path, "cannot create the file");
    file.close();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        fail(path, "cannot restrict the file's permissions");
}

}  // namespace

bool isValidRolePassword(std::string_view password) {
    if (password.size() != kRolePasswordLength) return false;
    for (char c : password)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

namespace {

LogonSettings readValues(const QSettings& settings) {
    return {settings.value(kRolePasswordKey).toString().toStdString(),
            settings.value(kUserKey).toString().toStdString(),
            settings.value(kPasswordKey).toString().toStdString(),
            settings.value("database/server_name").toString().toStdString()};
}

// Refuses stored values that are set but invalid.
void checkValues(const QString& path, const LogonSettings& values) {
    if (!values.rolePassword.empty() && !isValidRolePassword(values.rolePassword))
        fail(path, QString(kRolePasswordKey) + " must be 29 characters A-Z and 0-9");
    static const QRegularExpression userName("^[A-Za-z][A-Za-z0-9_$#]{0,29}$");
    if (!values.defaultUser.empty() &&
        !userName.match(QString::fromStdString(values.defaultUser)).hasMatch())
        fail(path, QString(kUserKey) + " is not a valid user name");
}

const char* const kHowToMake =
    "; make one with `plantdb create FILE --force`, which fills the missing values, or write the "
    "keys "
    "role_password, default_user and default_password in its [database] section";

}  // namespace

LogonSettings loadLogonSettings(const QString& path, NeededValues needed) {
    const QFileInfo info(path);
    if (!info.exists()) fail(path, QString("settings file not found") + kHowToMake);
    if (!info.isFile() || !info.isReadable())
        fail(path, QString("settings file cannot be read") + kHowToMake);
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        fail(path, QString("settings file is garbled") + kHowToMake);
    const LogonSettings values = readValues(settings);
    checkValues(path, values);
    QStringList missing;
    const bool all = needed == NeededValues::All;
    if (all && values.rolePassword.empty()) missing << kRolePasswordKey;
    if (values.defaultUser.empty()) missing << kUserKey;
    if (all && values.defaultPassword.empty()) missing << kPasswordKey;
    if (!missing.isEmpty()) fail(path, "settings file lacks " + missing.join(", ") + kHowToMake);
    return values;
}

std::string exposureWarning(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !(info.permissions() & (QFile::ReadGroup | QFile::ReadOther))) return {};
    return (path + " can be read by other users; restrict it with: chmod 600 " + path)
        .toStdString();
}

LogonSettings loadOrCreateLogonSettings(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) fail(path, "cannot read the settings");

    LogonSettings result = readValues(settings);
    const bool complete = !result.rolePassword.empty() && !result.defaultUser.empty() &&
                          !result.defaultPassword.empty();
    checkValues(path, result);
    if (complete) return result;

    if (result.rolePassword.empty())
        result.rolePassword =
            randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", kRolePasswordLength);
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
