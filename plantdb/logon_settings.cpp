#include "plantdb/logon_settings.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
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

// The bytes of an existing settings file, after checking that they read as INI text: UTF-8
// without NUL bytes, each line blank, a comment (; or #), a [section] or a key=value. Throws
// naming the file and the first line that is none of these; the file is left as it is.
QByteArray readIniText(const QString& path, const QString& howToMake) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, "settings file cannot be read (" + file.errorString() + ")" + howToMake);
    const QByteArray bytes = file.readAll();
    const QString notIni = "settings file cannot be read as INI text ";
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        fail(path, notIni + "(it is saved as UTF-16; save it as UTF-8)" + howToMake);
    if (bytes.contains('\0') || !QUtf8StringView(bytes).isValidUtf8())
        fail(path, notIni + "(it holds bytes that are not UTF-8 text)" + howToMake);
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*(|[;#].*|\[[^\]]+\]\s*|[^=\[]+=.*)$)"));
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QString text = lines[k];
        if (text.endsWith(u'\r')) text.chop(1);
        if (k == 0 && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        if (!line.match(text).hasMatch())
            fail(path, notIni +
                           QString("(line %1 is neither a [section], a key=value nor a "
                                   "comment)")
                               .arg(k + 1) +
                           howToMake);
    }
    return bytes;
}

// Other users must not be able to change the logon: refused, with the command that fixes it.
void refuseWritableByOthers(const QString& path) {
    if (QFileInfo(path).permissions() & (QFile::WriteGroup | QFile::WriteOther))
        fail(path,
             "settings file can be changed by other users; restrict it with: chmod 600 " + path);
}

// `text` with `values` set in its [database] section: the line of a key replaced, a new key
// added after the section's last line (the section added at the end when missing); every other
// line, comments included, as it was.
QByteArray withValues(const QByteArray& text,
                      const std::vector<std::pair<QString, QString>>& values) {
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    static const QRegularExpression section(QStringLiteral(R"(^\s*\[([^\]]+)\]\s*$)"));
    qsizetype begin = -1, end = lines.size();  // the section's lines: (begin, end)
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QRegularExpressionMatch m = section.match(lines[k]);
        if (!m.hasMatch()) continue;
        if (begin >= 0) {
            end = k;
            break;
        }
        if (m.captured(1).trimmed() == QLatin1String("database")) begin = k;
    }
    if (begin < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QStringLiteral("[database]");
        begin = lines.size() - 1;
        end = lines.size();
    }
    qsizetype insertAt = end;
    while (insertAt - 1 > begin && lines[insertAt - 1].trimmed().isEmpty()) --insertAt;
    for (const auto& [key, value] : values) {
        const QString entry = key + u'=' + value;
        bool replaced = false;
        for (qsizetype k = begin + 1; k < end && !replaced; ++k) {
            if (lines[k].section(u'=', 0, 0).trimmed() != key) continue;
            lines[k] = entry;
            replaced = true;
        }
        if (replaced) continue;
        lines.insert(insertAt++, entry);
        ++end;
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

}  // namespace

LogonSettings loadLogonSettings(const QString& path, NeededValues needed) {
    const QFileInfo info(path);
    if (!info.exists()) fail(path, QString("settings file not found") + kHowToMake);
    if (!info.isFile()) fail(path, QString("settings file is not a regular file") + kHowToMake);
    readIniText(path, kHowToMake);
    refuseWritableByOthers(path);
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
    // A file that is there but does not read as settings is the user's: never rewritten.
    const bool exists = QFileInfo::exists(path);
    const char* const keep = "; it is left as it is: correct or remove it";
    if (exists && !QFileInfo(path).isFile()) fail(path, QString("is not a regular file") + keep);
    const QByteArray text = exists ? readIniText(path, keep) : QByteArray();
    if (exists) refuseWritableByOthers(path);
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) fail(path, "cannot read the settings");

    LogonSettings result = readValues(settings);
    const bool complete = !result.rolePassword.empty() && !result.defaultUser.empty() &&
                          !result.defaultPassword.empty();
    checkValues(path, result);
    if (complete) return result;

    std::vector<std::pair<QString, QString>> added;
    auto fill = [&](std::string& value, const char* key, const std::string& made) {
        if (!value.empty()) return;
        value = made;
        added.emplace_back(QString(key).section(u'/', 1), QString::fromStdString(made));
    };
    fill(result.rolePassword, kRolePasswordKey,
         randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", kRolePasswordLength));
    fill(result.defaultUser, kUserKey, "DEMO");
    fill(result.defaultPassword, kPasswordKey,
         randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 24));

    // Written as text, so that the user's comments and order stay; the new file replaces the
    // old one whole, with its owner-only permissions.
    restrictFile(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(withValues(text, added)) < 0 ||
        !file.commit())
        fail(path, "cannot write the settings (" + file.errorString() + ")");
    return result;
}

}  // namespace plantdb
