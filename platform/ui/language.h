#pragma once
// Language dispatcher: the active language of the module's windows and the translation tables
// of the windows linked to it.
//
// Languages are numbered 1 Portuguese (the default), 2 Spanish, 3 English. A window links its
// table once, usually at creation; the dispatcher applies the active language's column at once
// and again on every switch, until the window is destroyed. The dispatcher also holds the
// captions of the standard message boxes (window titles per icon, button captions).
//
//   LanguageDispatcher& languages = Application::instance()->languages();
//   languages.link(*this, {{TextSection::Captions, "B_Sair", {"&Sair", "&Salir", "E&xit"}}});
//   languages.setActiveLanguage(LanguageDispatcher::English);   // B_Sair now reads "E&xit"
//
// Qt's own texts (file and print dialogs, context menus of edit boxes, standard buttons, key
// names) follow the active language too: the dispatcher keeps Qt's translation of Portuguese or
// Spanish installed in the application, from Qt's translations folder (Debian's
// qt6-translations-l10n). English needs none.
//
// UI thread only. The dispatcher does not own the windows it knows.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

namespace platform::ui {

// What a table row sets on its component.
enum class TextSection {
    Captions,        // window title, button / label / action text, group box title
    Hints,           // tool tips
    MultiLineTexts,  // the whole text of a plain or rich text edit
    Strings,         // texts that code reads with LanguageDispatcher::text(); never applied
};

// One row: the component's objectName (the window itself: its class name, without namespace)
// and its text in each language, in language-number order. An empty cell leaves the component's
// text as it is when that language becomes active.
struct TranslatedText {
    TextSection section;
    QString key;
    std::array<QString, 3> texts;
};
using TranslationTable = std::vector<TranslatedText>;

// Rows of the standard message boxes' texts: titles by icon, then button captions.
enum class DialogText {
    Warning,
    Error,
    Information,
    Confirm,
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
};

class LanguageDispatcher : public QObject {
    Q_OBJECT
  public:
    enum Language : int { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr);
    ~LanguageDispatcher() override;

    int activeLanguage() const { return active_; }
    // "Portuguese", "Spanish", "English"; a number outside 1..3 names Portuguese.
    static QString languageName(int number);

    // Makes `number` active and re-applies every linked table; the active number again does
    // nothing. A number outside 1..3 (0, negative, 4 and above) selects Portuguese: the
    // dispatcher knows three languages only and never fails on a bad number from outside.
    void setActiveLanguage(int number);

    // Links `window` with its table (replacing a table linked before) and applies the active
    // language now. The link ends when the window is destroyed or unlinked.
    void link(QWidget& window, TranslationTable table);
    void unlink(QWidget& window);
    bool isLinked(const QWidget& window) const;

    // The active language's text of a row in `window`'s table; empty when there is none.
    QString text(const QWidget& window, TextSection section, const QString& key) const;

    // The active language's caption of a standard message box row.
    QString dialogText(DialogText row) const { return dialogText(row, active_); }
    static QString dialogText(DialogText row, int language);

    // Whether Qt's translation of the active language is installed in the application (false
    // for English, before a QCoreApplication exists, or when the translation is missing).
    bool hasQtTranslation() const { return qtTexts_ != nullptr; }

  signals:
    void languageChanged(int number);

  private:
    struct Link {
        QPointer<QWidget> window;
        TranslationTable table;
    };
    const Link* find(const QWidget& window) const;
    // Installs Qt's translation of the active language in the application, replacing the one
    // installed before.
    void installQtTranslation();

    std::unique_ptr<QTranslator> qtTexts_;
    int qtTextsLanguage_ = 0;  // language of qtTexts_; 0 when none was tried yet

    int active_ = Portuguese;
    std::vector<Link> links_;
};

// Sets the texts of `table`'s rows for `language` on `window` and its descendants. Rows naming
// components the window does not have are skipped.
void applyTranslation(QWidget& window, const TranslationTable& table, int language);

}  // namespace platform::ui
