/*
 * Writes translated texts into Qt widgets and remembers which table belongs to which window, so
 * that a language switch can rewrite them. Both a switch and a new link go through
 * applyTranslation(), which finds a row's target by name and hands it to a setter chosen by
 * section and widget type. Links end through unlink() or the window's destroyed signal. Qt's own
 * translator is renewed on the same two paths, so a QCoreApplication created after the dispatcher
 * is still picked up later.
 */
#include "platform/ui/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace platform::ui {

namespace {

// Keeps the number in 1..3, so that callers can subtract 1 and index a three-column row: 3 stays 3
// (column 2), while 0 or 4 becomes 1 (column 0).
int knownLanguage(int number) {
    return number >= LanguageDispatcher::Portuguese && number <= LanguageDispatcher::English
               ? number
               : LanguageDispatcher::Portuguese;
}

// Columns: Portuguese, Spanish, English. The Portuguese column keeps the captions that the
// message boxes had before the translation existed.
const std::array<std::array<const char*, 3>, 15> kDialogTexts = {{
    {"Warning", "Advertencia", "Warning"},
    {"Error", "Error", "Error"},
    {"Information", "Información", "Information"},
    {"Confirm", "Confirmar", "Confirm"},
    {"&Yes", "&Sí", "&Yes"},
    {"&No", "&No", "&No"},
    {"OK", "OK", "OK"},
    {"Cancel", "Cancelar", "Cancel"},
    {"&Abort", "&Abortar", "&Abort"},
    {"&Retry", "&Reintente", "&Retry"},
    {"&Ignore", "&Pasar por alto", "&Ignore"},
    {"&All", "&Todo", "&All"},
    {"N&o to All", "N&o a todo", "N&o to All"},
    {"Yes to &All", "Sí &a todo", "Yes to &All"},
    {"&Help", "&Ayudar", "&Help"},
}};

// Cuts at the last colon: "platform::ui::TF_X" gives "TF_X". The name comes from the meta-object,
// so a class without Q_OBJECT yields its nearest base that has one.
QString unqualifiedClassName(const QObject& object) {
    const QString name = QString::fromLatin1(object.metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

void setCaption(QObject& target, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(&target)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&target)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&target)) {
        group->setTitle(text);
    } else if (auto* menu = qobject_cast<QMenu*>(&target)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(&target)) {
        action->setText(text);
    } else {
        // Other types are reached through their "text" property; where none is declared, Qt merely
        // stores a dynamic property and nothing visible changes.
        target.setProperty("text", text);
    }
}

void setHint(QObject& target, const QString& text) {
    if (auto* widget = qobject_cast<QWidget*>(&target)) {
        widget->setToolTip(text);
    } else if (auto* action = qobject_cast<QAction*>(&target)) {
        action->setToolTip(text);
    }
}

void setMultiLineText(QObject& target, const QString& text) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&target)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(&target)) {
        // Plain text here too, so markup in a table cell shows literally.
        rich->setPlainText(text);
    }
}

void apply(QWidget& window, QObject& target, TextSection section, const QString& text) {
    switch (section) {
        case TextSection::Captions:
            if (&target == &window) {
                window.setWindowTitle(text);
            } else {
                setCaption(target, text);
            }
            break;
        case TextSection::Hints:
            setHint(target, text);
            break;
        case TextSection::MultiLineTexts:
            setMultiLineText(target, text);
            break;
        case TextSection::Strings:
            break;
    }
}

}  // namespace

void applyTranslation(QWidget& window, const TranslationTable& table, int language) {
    const int column = knownLanguage(language) - 1;
    const QString windowClass = unqualifiedClassName(window);
    for (const TranslatedText& row : table) {
        const QString& text = row.texts[column];
        if (text.isEmpty()) continue;
        // The window is tested first because findChild() searches only descendants, at any depth.
        QObject* target = row.key == windowClass ? &window : window.findChild<QObject*>(row.key);
        if (target) apply(window, *target, row.section, text);
    }
}

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent) {
    installQtTranslation();
}

// The translator removes itself from the application when it is destroyed.
LanguageDispatcher::~LanguageDispatcher() = default;

void LanguageDispatcher::installQtTranslation() {
    // Without an application qtTextsLanguage_ stays unchanged, so a later call tries again.
    if (!QCoreApplication::instance() || qtTextsLanguage_ == active_) return;
    qtTexts_.reset();
    // Recorded before loading, so a missing translation is not searched for again until the
    // language changes.
    qtTextsLanguage_ = active_;
    QLocale locale;
    switch (active_) {
        case Portuguese:
            locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
            break;
        case Spanish:
            locale = QLocale(QLocale::Spanish, QLocale::Spain);
            break;
        default:
            return;  // Qt's texts are English already
    }
    // qtbase_pt_BR.qm, else qtbase_pt.qm; qtbase_es_ES.qm, else qtbase_es.qm.
    auto translator = std::make_unique<QTranslator>();
    // If either step fails, the local pointer destroys the translator and qtTexts_ stays null,
    // which hasQtTranslation() reports.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        qtTexts_ = std::move(translator);
    }
}

QString LanguageDispatcher::languageName(int number) {
    switch (knownLanguage(number)) {
        case Spanish:
            return QStringLiteral("Spanish");
        case English:
            return QStringLiteral("English");
        default:
            return QStringLiteral("Portuguese");
    }
}

void LanguageDispatcher::setActiveLanguage(int number) {
    // Normalised before the comparison: 7 while Portuguese is active counts as no change.
    number = knownLanguage(number);
    if (number == active_) {
        installQtTranslation();  // the application may have come after the dispatcher
        return;
    }
    // Must precede the install and the walk below, which both read active_.
    active_ = number;
    installQtTranslation();
    // Applying a table may destroy nothing, but a slot of languageChanged may; copy the
    // window pointers first so that the walk does not depend on links_ staying put.
    std::vector<std::pair<QPointer<QWidget>, TranslationTable>> snapshot;
    for (const Link& link : links_) snapshot.emplace_back(link.window, link.table);
    for (auto& [window, table] : snapshot) {
        if (window) applyTranslation(*window, table, active_);
    }
    // Sent last, so slots already find the linked windows in the new language.
    emit languageChanged(active_);
}

void LanguageDispatcher::link(QWidget& window, TranslationTable table) {
    // Drops an earlier table together with its destroyed connection, so a window never has two
    // entries.
    unlink(window);
    installQtTranslation();
    // Must come before the table is moved into links_, which would leave nothing to apply.
    applyTranslation(window, table, active_);
    links_.push_back({&window, std::move(table)});
    // Qt clears QPointers before it emits destroyed, so the entry is normally found by its null
    // pointer rather than by address.
    connect(&window, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(links_,
                      [gone](const Link& l) { return l.window.isNull() || l.window == gone; });
    });
}

void LanguageDispatcher::unlink(QWidget& window) {
    const auto before = links_.size();
    // Texts already applied stay on the window; only later switches pass it by.
    std::erase_if(links_, [&window](const Link& l) { return l.window == &window; });
    if (links_.size() != before) disconnect(&window, &QObject::destroyed, this, nullptr);
}

bool LanguageDispatcher::isLinked(const QWidget& window) const { return find(window) != nullptr; }

QString LanguageDispatcher::text(const QWidget& window, TextSection section,
                                 const QString& key) const {
    const Link* link = find(window);
    if (!link) return {};
    for (const TranslatedText& row : link->table) {
        // The first row matching both section and key wins, and an empty cell is returned as it
        // is, without falling back to another language. The index needs no check because active_
        // only ever holds normalised numbers.
        if (row.section == section && row.key == key) return row.texts[active_ - 1];
    }
    return {};
}

QString LanguageDispatcher::dialogText(DialogText row, int language) {
    // DialogText values are row indexes, so the enum and kDialogTexts must keep the same order:
    // Retry is 9, and with Spanish (column 1) gives "&Reintente".
    return QString::fromUtf8(kDialogTexts[static_cast<size_t>(row)][knownLanguage(language) - 1]);
}

// The result points into links_ and is valid only until a window is linked or unlinked; use it at
// once.
const LanguageDispatcher::Link* LanguageDispatcher::find(const QWidget& window) const {
    auto it = std::find_if(links_.begin(), links_.end(),
                           [&window](const Link& l) { return l.window == &window; });
    return it == links_.end() ? nullptr : &*it;
}

}  // namespace platform::ui
