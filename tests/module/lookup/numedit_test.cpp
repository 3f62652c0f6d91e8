// TNumEdit under Brazilian regional settings (decimal comma, full stop between thousands):
// typing, focus in and out, the range check, reading numbers from any text, the unfocused
// display.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "module/lookup/NumEdit.h"
#include "platform/ui/testing/scripted_services.h"

using platform::ui::ScriptedServices;
using platform::ui::showActive;

namespace {

// Set as the default locale and not handed to the box, because the box takes its separators from
// the default locale at the moment of use.
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

// Swaps the process-wide default locale for the length of one test. The destructor puts the old
// one back, also after a test that switched to another locale itself.
class RegionalSettings : public ::testing::Test {
  protected:
    RegionalSettings() { QLocale::setDefault(kBrazil); }
    ~RegionalSettings() override { QLocale::setDefault(saved_); }

  private:
    // A default-constructed QLocale takes the current default. Members are initialised before the
    // constructor body runs, so this holds the locale from before kBrazil was set.
    QLocale saved_;
};

// A window with the box and a plain edit that holds the focus at the start.
class NumEditTest : public RegionalSettings {
  protected:
    // Both edits are children of the window, which deletes them; the pointers own nothing. The
    // plain edit takes the focus so that a test can give it to the number box and get a real
    // focus-in.
    NumEditTest() {
        window.resize(320, 100);
        other = new QLineEdit(&window);
        other->setGeometry(10, 10, 200, 24);
        edit = new TNumEdit(&window);
        // The same name appears as a text in the painting test.
        edit->setObjectName("edtValor");
        edit->setGeometry(10, 50, 200, 24);
        showActive(window);
        other->setFocus();
    }

    // Sends key clicks: plain characters as typed, {Name} for Home, End, Left, Right, Back,
    // Enter, Paste.
    void press(const QString& keys) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys[i] != u'{') {
                QTest::keyClick(edit, keys[i].toLatin1());
                continue;
            }
            const qsizetype close = keys.indexOf(u'}', i);
            const QString name = keys.mid(i + 1, close - i - 1);
            // Leaves i on the closing brace, and the loop's ++i steps past it. For "{End}{Left}9"
            // the first brace closes at 4, the name is the three characters from 1, and reading
            // goes on at 5.
            i = close;
            if (name == "Paste") {
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                continue;
            }
            const Qt::Key key = name == "Home"    ? Qt::Key_Home
                                : name == "End"   ? Qt::Key_End
                                : name == "Left"  ? Qt::Key_Left
                                : name == "Right" ? Qt::Key_Right
                                : name == "Back"  ? Qt::Key_Backspace
                                : name == "Enter" ? Qt::Key_Return
                                                  : Qt::Key_unknown;
            // An unknown name ends press() at once. The calling test goes on and fails through the
            // recorded failure.
            ASSERT_NE(key, Qt::Key_unknown) << name.toStdString();
            QTest::keyClick(edit, key);
        }
    }

    ScriptedServices ui;
    QWidget window;
    QLineEdit* other;
    TNumEdit* edit;
};

TEST_F(NumEditTest, TypingFollowsTheKeyRules) {
    struct Case {
        const char* name;
        quint8 decimals;
        double value;  // before the focus comes in (the text is then selected)
        const char* keys;
        const char* text;
        double after;
        int beeps;
        int caret = -1;  // -1: not checked
    };
    // Two cases traced. "12,34" with {End}{Left} has the caret at 4, in front of the "4"; the 9
    // takes that digit's place and the caret moves to 5. "12345" with {Home}{Right} has the caret
    // at 1; the comma goes in there, two digits stay for the two decimals and "45" is cut, which
    // gives "1,23".
    const Case cases[] = {
        {"full stop becomes the decimal comma", 2, 0, "12.5", "12,5", 12.5, 0},
        {"comma typed directly", 2, 0, "3,25", "3,25", 3.25, 0},
        {"digit behind full decimals takes the last one's place", 2, 12.34, "{End}{Left}9", "12,39",
         12.39, 0, 5},
        {"digit at the end of full decimals beeps", 2, 12.34, "{End}5", "12,34", 12.34, 1},
        {"backspace always passes", 2, 12.34, "{End}{Left}{Back}", "12,4", 12.4, 0, 3},
        {"minus over the selected text leaves a lone minus", 2, 12.34, "-", "-", 0, 0},
        {"digits after a lone minus make a negative number", 2, 12.34, "-7", "-7", -7, 0},
        {"no decimal separator without decimals", 0, 15, "{End},", "15", 15, 1},
        {"minus puts the sign in front and keeps the caret by the digits", 0, 150, "{Home}{Right}-",
         "-150", -150, 0, 2},
        {"minus again takes the sign away", 0, 150, "{Home}{Right}--", "150", 150, 0, 1},
        {"minus on zero changes nothing", 0, 0, "{End}-", "0", 0, 0, 1},
        {"nothing goes in front of the minus sign", 0, -5, "{Home}1", "-5", -5, 1, 0},
        {"backspace in front of the minus sign beeps too", 0, -5, "{Home}{Back}", "-5", -5, 1},
        {"letters, blanks and Enter beep and go nowhere", 2, 1, "{End}a {Enter}", "1,00", 1, 3},
        {"separator jumps behind the existing one", 2, 12.34, "{Home},", "12,34", 12.34, 0, 3},
        {"separator cuts the text to make room for the decimals", 2, 12345, "12345{Home}{Right},",
         "1,23", 1.23, 0, 2},
        {"separator at the end of a short integer just goes in", 2, 7, "7{End},5", "7,5", 7.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on the box still has the focus. Moving it away first makes the
        // setFocus below a real focus-in, which selects the text; cases such as "-" over "12,34"
        // rely on that selection.
        other->setFocus();
        edit->setDecimals(c.decimals);
        edit->setValue(c.value);
        edit->setFocus();
        // The beep counter runs on over the cases, so each case looks at the difference.
        const int beepsBefore = ui.beeps();

        press(QString::fromLatin1(c.keys));

        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
        // The number has to be readable in the middle of typing too: a lone minus counts as 0.
        EXPECT_DOUBLE_EQ(edit->Value(), c.after);
        EXPECT_EQ(ui.beeps() - beepsBefore, c.beeps);
        if (c.caret >= 0) {
            EXPECT_EQ(edit->cursorPosition(), c.caret);
        }
    }
}

TEST_F(NumEditTest, RegionalSeparatorsAreReadAtEveryKey) {
    edit->setFocus();
    press("1.5");
    EXPECT_EQ(edit->text(), "1,5");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The two backspaces take away "5" and the old comma and leave "1". The comma typed next goes
    // in as a full stop, which shows that the separator is not remembered from the first keys.
    press("{Back}{Back},5");
    EXPECT_EQ(edit->text(), "1.5");
    EXPECT_DOUBLE_EQ(edit->Value(), 1.5);
}

TEST_F(NumEditTest, FocusInTidiesPastedTextAndSelectsAll) {
    edit->setFocus();
    QGuiApplication::clipboard()->setText("abc-12x");
    // The focus-in selected the whole text, so the pasted text replaces it.
    press("{Paste}");  // pasted text is not filtered
    EXPECT_EQ(edit->text(), "abc-12x");
    EXPECT_DOUBLE_EQ(edit->Value(), 12);  // the minus is not the first character

    // Leaving and coming back is what cleans the text: its value 12 is written again with the two
    // decimals of the box, and the result is selected.
    other->setFocus();
    edit->setFocus();
    EXPECT_EQ(edit->text(), "12,00");
    EXPECT_EQ(edit->selectedText(), "12,00");
}

TEST_F(NumEditTest, ClickSelectsAllOnlyWhenItBringsTheFocus) {
    edit->setValue(1234.5);
    // A mouse press in a line edit normally places the cursor and drops the selection. The
    // selection made at the focus-in has to outlast the click that caused it.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1234,50");

    // The box already has the focus, so this click just places the cursor and the user can edit
    // inside the number.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, RangeCheckWhenTheFocusLeaves) {
    struct Case {
        const char* name;
        double min, max, value;
        bool passes;
    };
    // The check is off when both bounds are zero. With 1 and 0 it is on, and 5 fails because it is
    // above the maximum 0.
    const Case cases[] = {
        {"no range", 0, 0, -5, true},
        {"lower bound included", 1, 10, 1, true},
        {"upper bound included", 1, 10, 10, true},
        {"above the range", 1, 10, 11, false},
        {"below the range", 1, 10, 0, false},
        {"a zero maximum still bounds", 1, 0, 5, false},
    };
    // A refused exit is reported in one of two ways: through the signal if a handler is connected,
    // otherwise by a beep. Running every case both ways checks that the two do not mix.
    for (bool withHandler : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withHandler ? ", handler" : ", no handler"));
            // A new box for each run keeps signals and bounds of one case out of the next. It is
            // destroyed at the end of the run, before its parent window, and takes itself off the
            // window's list of children.
            TNumEdit box(&window);
            box.setGeometry(10, 80, 100, 24);
            box.show();
            box.setMinValue(c.min);
            box.setMaxValue(c.max);
            box.setValue(c.value);
            box.setFocus();
            QSignalSpy exits(&box, &TNumEdit::OnExit);
            int outOfRange = 0;
            if (withHandler) {
                QObject::connect(&box, &TNumEdit::OnOutOfRange, [&](TNumEdit* sender) {
                    EXPECT_EQ(sender, &box);
                    ++outOfRange;
                });
            }
            const int beepsBefore = ui.beeps();

            other->setFocus();

            // A refused box keeps the focus, with its text selected for retyping, and sends no
            // OnExit. The exit signal thus means that the value passed the check.
            EXPECT_EQ(box.hasFocus(), !c.passes);
            EXPECT_EQ(exits.count(), c.passes ? 1 : 0);
            EXPECT_EQ(outOfRange, !c.passes && withHandler ? 1 : 0);
            EXPECT_EQ(ui.beeps() - beepsBefore, !c.passes && !withHandler ? 1 : 0);
            if (!c.passes) {
                EXPECT_EQ(box.selectedText(), box.text());
            }
            box.setMinValue(0);  // let the box go
            box.setMaxValue(0);
            other->setFocus();
        }
    }
}

// How many digits fit into 48 pixels depends on the font, so the test asks for some digits but
// fewer than the 20 typed. The surplus ones are dropped without a beep, unlike keys the typing
// rules refuse.
TEST_F(NumEditTest, NarrowBoxTakesNoMoreDigitsThanFit) {
    edit->setFixedWidth(48);
    edit->setFocus();
    press("12345678901234567890");
    EXPECT_LT(edit->text().size(), 20);
    EXPECT_GT(edit->text().size(), 0);
    EXPECT_EQ(ui.beeps(), 0);
}

TEST_F(NumEditTest, PaintedTextUsesThousandsSeparatorsAndDecimals) {
    struct Case {
        const char* name;
        const char* text;
        quint8 decimals;
        bool separator;
        const char* painted;
    };
    const Case cases[] = {
        {"thousands and decimals", "1234567,5", 2, true, "1.234.567,50"},
        {"without separators", "1234567,5", 2, false, "1234567,50"},
        {"empty text shows zero with the decimals", "", 2, true, "0,00"},
        {"negative", "-1234", 0, true, "-1.234"},
        {"below a thousand", "999", 1, true, "999,0"},
        {"the control's own name reads as zero", "edtValor", 0, true, "0"},
    };
    // The decimals are set before the text, because setDecimals rewrites the text. The other way
    // round, "1234567,5" would already be "1234567,50" before painting had to add the zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setDecimals(c.decimals);
        edit->setShowSeparator(c.separator);
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit->paintedText(), QString::fromLatin1(c.painted));
    }
    edit->setDecimals(2);
    edit->setValue(1234567.5);
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1234567,50");  // focused: plain fixed notation
}

TEST_F(NumEditTest, DecimalsChangeRewritesTheText) {
    edit->setValue(1.5);
    EXPECT_EQ(edit->text(), "1,50");
    edit->setDecimals(3);
    EXPECT_EQ(edit->text(), "1,500");
    // Without decimals the number is rounded and not cut: 1.5 becomes "2".
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), "2");
}

// Needs no window, but the functions under test take their separators from the default locale, so
// the Brazilian settings still have to be in force.
class NumberTextTest : public RegionalSettings {};

TEST_F(NumberTextTest, ValueOfAnyText) {
    struct Case {
        const char* text;
        double value;
    };
    // Characters that do not belong to a number are skipped instead of making the text invalid. A
    // minus counts as the first character alone, so "--3" is -3 and "abc-12x" is 12. In "1,2,3"
    // the second comma is skipped and the digits 2 and 3 both become decimals: 1.23.
    const Case cases[] = {
        {"", 0},
        {"12,5", 12.5},
        {"1.234.567,50", 1234567.5},  // thousands separators are skipped
        {"abc-12x", 12},
        {"-", 0},
        {"-0,5", -0.5},
        {"--3", -3},
        {"1,2,3", 1.23},  // only the first separator counts
        {" 7 ", 7},
        {"12,", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(module::numedit::valueOfText(QString::fromUtf8(c.text)), c.value);
    }
}

TEST_F(NumberTextTest, FixedAndSeparatedNotation) {
    struct Case {
        double value;
        int decimals;
        const char* fixed;
        const char* separated;
    };
    // The sign takes no part in the grouping: -1234 gets its full stop after the 1. A value that
    // rounds to zero loses its minus, so -0.001 with two decimals is "0,00".
    const Case cases[] = {
        {1234567.5, 2, "1234567,50", "1.234.567,50"},
        {-1234.4, 0, "-1234", "-1.234"},
        {0, 2, "0,00", "0,00"},
        {-0.001, 2, "0,00", "0,00"},  // no "-0,00"
        {100000, 0, "100000", "100.000"},
        {0.125, 3, "0,125", "0,125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        EXPECT_EQ(module::numedit::fixedText(c.value, c.decimals), QString::fromLatin1(c.fixed));
        EXPECT_EQ(module::numedit::separatedText(c.value, c.decimals),
                  QString::fromLatin1(c.separated));
    }
}

}  // namespace
