#include "data/Localizer.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>

void Localizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("Cannot read the translation file " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    order_.clear();
    texts_.clear();
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!order_.contains(section)) order_ << section;
            continue;
        }
        int eq = line.indexOf('=');
        if (eq <= 0 || section.isEmpty()) continue;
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
