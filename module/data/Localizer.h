#pragma once
// Built-in texts of the grid controls (captions such as "Hoje" of a date edit), translated from
// an INI file: one section per language, in file order, each line ID=text. The module always
// uses the file's second language (the last one when the file holds fewer). The file is UTF-8
// (a byte order mark is skipped) or, when it is not valid UTF-8, Windows-1252: the files come
// from Windows hosts.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace module {

// The text of a translation file's bytes: UTF-8 when they are valid UTF-8, else Windows-1252.
QString decodeTranslationFile(const QByteArray& bytes);

class Localizer {
  public:
    // Reads the file. Throws std::runtime_error when it cannot be read.
    void loadFromFile(const QString& path);
    QStringList languages() const { return order_; }
    // Selects a language by 0-based index; past the end selects the last one.
    void selectLanguage(int index);
    void setActive(bool on) { active_ = on; }
    bool active() const { return active_; }
    // The translation of `id` while active; `fallback` otherwise or when there is none.
    QString text(const QString& id, const QString& fallback) const;

  private:
    QStringList order_;
    QHash<QString, QHash<QString, QString>> texts_;
    QString selected_;
    bool active_ = false;
};

}  // namespace module
