/*
 * Reads translations into one table of ids and texts per language section and looks texts up in
 * the selected one. loadFromFile() must come before selectLanguage(), which picks among the
 * sections read and does nothing while there are none; text() also needs setActive(true) before it
 * gives anything but its fallback. A failed read leaves the earlier tables in place, as they are
 * cleared only once the whole file is in memory.
 */
#include "module/data/Localizer.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringTokenizer>
#include <algorithm>
#include <stdexcept>

namespace module {

QString decodeTranslationFile(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes count as an error, instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar::ByteOrderMark)) text.remove(0, 1);
        return text;
    }
    // Windows-1252: Latin-1 but for 0x80..0x9F, which hold typographic signs. The five bytes
    // the code page leaves undefined keep their Latin-1 (control) meaning, as Windows maps them.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    text.clear();
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0x80 takes the first entry, 0x20AC, the euro sign; 0xE7 lies outside the range and
        // keeps its own value.
        text.append(byte >= 0x80 && byte <= 0x9F ? QChar(kHigh[byte - 0x80]) : QChar(byte));
    }
    return text;
}

void Localizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the translation file " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read the translation file " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    order_.clear();
    texts_.clear();
    const QString content = decodeTranslationFile(bytes);
    QString section;
    for (QStringView raw : QStringTokenizer(content, u'\n')) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            // A section that appears again keeps its first place, and its lines join the earlier
            // ones.
            if (!order_.contains(section)) order_ << section;
            continue;
        }
        int eq = line.indexOf('=');
        if (eq <= 0 || section.isEmpty()) continue;
        // The id is trimmed, but blanks right after the equals sign stay in the text. A repeated
        // id takes the last text.
        texts_[section][line.left(eq).trimmed()] = line.mid(eq + 1);
    }
}

void Localizer::selectLanguage(int index) {
    if (order_.isEmpty()) return;
    selected_ = order_.at(std::clamp<qsizetype>(index, 0, order_.size() - 1));
}

QString Localizer::text(const QString& id, const QString& fallback) const {
    if (!active_) return fallback;
    auto lang = texts_.find(selected_);
    if (lang == texts_.end()) return fallback;
    auto it = lang->find(id);
    return it == lang->end() ? fallback : *it;
}

}  // namespace module
