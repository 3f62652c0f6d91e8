// Language dispatcher: linking, switching, fallback, and the message box captions.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"
#include "platform/ui/ui_services.h"

using namespace platform::ui;

// A report window in miniature: title, a tool button with a hint, a memo.
class TF_Amostra : public QDialog {
    Q_OBJECT
  public:
    TF_Amostra() {
        // "design" marks a text that no translation has replaced yet; the object names set below
        // are the keys by which the table's rows find the components.
        setWindowTitle("design");
        sair = new QToolButton(this);
        sair->setObjectName("B_Sair");
        sair->setText("design");
        memo = new QPlainTextEdit(this);
        memo->setObjectName("Memo1");
    }
    // Both children belong to the dialog through their parent, so these pointers are valid only as
    // long as the window.
    QToolButton* sair;
    QPlainTextEdit* memo;
};

// A descendant window: the base's row keyed by the base's class name is not its title.
class TF_Descendente : public TF_Amostra {
    Q_OBJECT
};

namespace {

// Each row holds a section, a key and the texts in the order Portuguese, Spanish, English. The key
// is a window's class name, a component's object name or, under Strings, a name looked up with
// text(). No component is called B_Inexistente, so linking has to pass over that row.
const TranslationTable kTable = {
    {TextSection::Captions, "TF_Amostra", {"Relatorio", "Reporte", "Report"}},
    {TextSection::Captions, "B_Sair", {"&Sair", "&Salir", "E&xit"}},
    {TextSection::Hints, "B_Sair", {"Fechar a janela", "Cierre la ventana", "Close the window"}},
    {TextSection::MultiLineTexts, "Memo1", {"linha 1\nlinha 2", "", "line 1\nline 2"}},
    {TextSection::Captions, "B_Inexistente", {"x", "y", "z"}},
    {TextSection::Strings, "sTitulo", {"Título", "Título", "Title"}},
};

// The member order matters: shown() and the expected values fill it by position.
struct Shown {
    QString title, caption, hint, memo;
};

Shown shown(const TF_Amostra& w) {
    return {w.windowTitle(), w.sair->text(), w.sair->toolTip(), w.memo->toPlainText()};
}

TEST(LanguageDispatcherTest, SwitchingReappliesEveryLinkedWindow) {
    LanguageDispatcher languages;
    TF_Amostra first, second;
    languages.link(first, kTable);
    languages.link(second, kTable);
    EXPECT_EQ(shown(first).caption, "&Sair");  // linked windows show the active language at once

    struct Case {
        int language;
        Shown expected;
    };
    // The order of the rows matters: the Spanish row expects the English memo only because English
    // was active just before it. Coming from Portuguese, the memo would still read "linha 1\nlinha
    // 2".
    const Case cases[] = {
        {LanguageDispatcher::English, {"Report", "E&xit", "Close the window", "line 1\nline 2"}},
        // The Spanish memo cell is empty: the English text stays.
        {LanguageDispatcher::Spanish, {"Reporte", "&Salir", "Cierre la ventana", "line 1\nline 2"}},
        {LanguageDispatcher::Portuguese,
         {"Relatorio", "&Sair", "Fechar a janela", "linha 1\nlinha 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LanguageDispatcher::languageName(c.language).toStdString());
        languages.setActiveLanguage(c.language);
        // The windows are not linked again between switches; setActiveLanguage() alone has to
        // reach both.
        for (const TF_Amostra* w : {&first, &second}) {
            const Shown got = shown(*w);
            EXPECT_EQ(got.title, c.expected.title);
            EXPECT_EQ(got.caption, c.expected.caption);
            EXPECT_EQ(got.hint, c.expected.hint);
            EXPECT_EQ(got.memo, c.expected.memo);
        }
    }
}

TEST(LanguageDispatcherTest, LaterWindowsStartInTheActiveLanguageAndGoneOnesAreDropped) {
    LanguageDispatcher languages;
    // Chosen while no window is linked, so the dispatcher must remember it for link() to apply
    // later.
    languages.setActiveLanguage(LanguageDispatcher::Spanish);
    auto* gone = new TF_Amostra;
    languages.link(*gone, kTable);
    // Deleted without unlink(): the dispatcher has to drop the window by itself.
    delete gone;

    TF_Amostra later;
    languages.link(later, kTable);
    EXPECT_EQ(later.windowTitle(), "Reporte");
    EXPECT_EQ(languages.text(later, TextSection::Strings, "sTitulo"), "Título");

    languages.setActiveLanguage(LanguageDispatcher::English);  // must not touch the deleted one
    EXPECT_EQ(later.windowTitle(), "Report");
    EXPECT_EQ(languages.text(later, TextSection::Strings, "sTitulo"), "Title");

    // Unlinking keeps the texts as they are; the window just stops following, so it stays "Report"
    // after the switch to Portuguese.
    languages.unlink(later);
    languages.setActiveLanguage(LanguageDispatcher::Portuguese);
    EXPECT_EQ(later.windowTitle(), "Report");
}

TEST(LanguageDispatcherTest, WindowRowMatchesOnlyItsOwnClass) {
    LanguageDispatcher languages;
    // Q_OBJECT gives the descendant a class name of its own in its meta-object, so the TF_Amostra
    // row does not name this window.
    TF_Descendente descendant;
    descendant.setWindowTitle("Relação Geral de Pallets");
    languages.link(descendant, kTable);
    EXPECT_EQ(descendant.windowTitle(), "Relação Geral de Pallets");
    EXPECT_EQ(descendant.sair->text(), "&Sair");  // inherited components are translated
}

TEST(LanguageDispatcherTest, SettingTheActiveLanguageAgainDoesNothing) {
    LanguageDispatcher languages;
    languages.setActiveLanguage(LanguageDispatcher::English);
    TF_Amostra w;
    languages.link(w, kTable);
    // A marker: if the texts were applied again, the button would return to "E&xit".
    w.sair->setText("changed by code");
    // Created after the first switch, so it counts only signals from the repeated call.
    QSignalSpy changed(&languages, &LanguageDispatcher::languageChanged);

    languages.setActiveLanguage(LanguageDispatcher::English);

    EXPECT_EQ(w.sair->text(), "changed by code");
    EXPECT_EQ(changed.count(), 0);
}

TEST(LanguageDispatcherTest, NumbersOutsideTheKnownLanguagesSelectPortuguese) {
    // The known numbers are 1 to 3; 0 and 4 lie just outside them, and -1 covers negatives.
    for (int number : {0, 4, -1}) {
        SCOPED_TRACE(number);
        LanguageDispatcher languages;
        // Starting from English makes the fallback visible: if the number were ignored, the button
        // would still read "E&xit".
        languages.setActiveLanguage(LanguageDispatcher::English);
        TF_Amostra w;
        languages.link(w, kTable);

        languages.setActiveLanguage(number);

        EXPECT_EQ(languages.activeLanguage(), LanguageDispatcher::Portuguese);
        EXPECT_EQ(w.sair->text(), "&Sair");
        EXPECT_EQ(LanguageDispatcher::languageName(number), "Portuguese");
    }
    EXPECT_EQ(LanguageDispatcher::languageName(2), "Spanish");
    EXPECT_EQ(LanguageDispatcher::languageName(3), "English");
}

TEST(MessageBoxCaptionsTest, FollowTheActiveLanguage) {
    struct Case {
        int language;
        MsgIcon icon;
        const char* title;
        MsgButton button;
        const char* caption;
    };
    // For these boxes languages 1 and 3 both expect "Warning" and "&Yes"; Spanish is the one that
    // differs. An icon of None gives an empty title.
    const Case cases[] = {
        {1, MsgIcon::Warning, "Warning", Yes, "&Yes"},
        {2, MsgIcon::Warning, "Advertencia", Yes, "&Sí"},
        {3, MsgIcon::Warning, "Warning", Yes, "&Yes"},
        {2, MsgIcon::Information, "Información", Cancel, "Cancelar"},
        {2, MsgIcon::Question, "Confirmar", YesToAll, "Sí &a todo"},
        {2, MsgIcon::Error, "Error", Ignore, "&Pasar por alto"},
        {3, MsgIcon::Question, "Confirm", NoToAll, "N&o to All"},
        {2, MsgIcon::None, "", Help, "&Ayudar"},
        {1, MsgIcon::Information, "Information", AbortButton, "&Abort"},
    };
    LanguageDispatcher languages;
    for (const Case& c : cases) {
        // The std::string is needed because two C strings cannot be joined with +.
        SCOPED_TRACE(std::string(c.title) + " / " + c.caption);
        languages.setActiveLanguage(c.language);
        MessageBoxRequest request;
        request.icon = c.icon;
        EXPECT_EQ(messageBoxTitle(request, &languages), QString::fromUtf8(c.title));
        EXPECT_EQ(buttonCaption(c.button, &languages), QString::fromUtf8(c.caption));
    }

    MessageBoxRequest titled;
    titled.title = ".:: Advertência ::.";
    titled.icon = MsgIcon::Warning;
    // A title set by the caller is used as it stands; the icon supplies one only when the title is
    // empty.
    EXPECT_EQ(messageBoxTitle(titled, &languages), ".:: Advertência ::.");
    MessageBoxRequest plain;
    plain.icon = MsgIcon::Warning;
    EXPECT_EQ(messageBoxTitle(plain, nullptr), "Warning");  // no dispatcher: Portuguese column
}

TEST(MessageBoxCaptionsTest, ShownBoxesUseTheApplicationsLanguage) {
    ScriptedServices ui;
    Application app;
    app.languages().setActiveLanguage(LanguageDispatcher::Spanish);
    // The empty first field is the title, so it is derived from the Warning icon in the language
    // of the live Application. No dispatcher is passed here.
    services().messageBox({{}, "Data/hora do servidor é muito diferente", MsgIcon::Warning, Ok});
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].title, "Advertencia");
}

// Qt's own texts: standard buttons and key names as Qt's widgets and menus show them.
TEST(QtTextsTest, FollowTheActiveLanguageAndLeaveWithTheDispatcher) {
    // A lambda, not a stored string, so that each call asks Qt again and sees the translation
    // installed at that moment.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    const auto enter = [] {
        // NativeText is the form that Qt translates; PortableText would read the same in every
        // language.
        return QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
    };
    {
        LanguageDispatcher languages;  // Portuguese from the start
        struct Case {
            int language;
            const char* yes;
            const char* enter;
            bool translated;
        };
        // Qt's source texts are English, so English needs no translation and reports false. Ending
        // on Portuguese checks that a translation can return after none, and leaves "&Sim" active
        // for the check after the scope, which would prove nothing if English came last.
        const Case cases[] = {
            {LanguageDispatcher::Portuguese, "&Sim", "Enter", true},
            {LanguageDispatcher::Spanish, "&Sí", "Intro", true},
            {LanguageDispatcher::English, "&Yes", "Enter", false},
            {LanguageDispatcher::Portuguese, "&Sim", "Enter", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.language);
            languages.setActiveLanguage(c.language);
            EXPECT_EQ(languages.hasQtTranslation(), c.translated);
            EXPECT_EQ(yes(), QString::fromUtf8(c.yes));
            EXPECT_EQ(enter(), QString::fromUtf8(c.enter));
        }
    }
    EXPECT_EQ(yes(), "&Yes") << "a destroyed dispatcher leaves no translation behind";
}

}  // namespace

#include "language_test.moc"
