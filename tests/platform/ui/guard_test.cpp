// Exception fences and the application object: what reaches the hook, what the default error
// box shows, and that nothing crosses Qt's event loop.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/testing/scripted_services.h"

using namespace platform::ui;

namespace {

// Runs handlers that throw, abort or return through guard(), runGuarded() and guardedConnect(),
// then looks at the two places where a report can land: the exception hook held by Application and
// the message boxes recorded by ScriptedServices. The fixture's hook writes into hookCalls, so a
// test compares both records with what it expects. The later tests cover Application itself:
// deleting the windows it created, passing back modal results and placing a second window of the
// same class.
struct HookCall {
    QObject* sender;
    QString text;
};

class GuardTest : public ::testing::Test {
  protected:
    void installRecordingHook() {
        app.setExceptionHook([this](QObject* sender, const std::exception& e) {
            // The text is copied into a QString here because the exception object is gone once the
            // guard has handled it.
            hookCalls.push_back({sender, QString::fromUtf8(e.what())});
        });
    }
    // Fires a real signal whose connection goes through guard().
    static void emitThrough(std::function<void()> handler) {
        QObject source;
        QObject::connect(&source, &QObject::objectNameChanged, guard(&source, std::move(handler)));
        // A new object has an empty name, so this change emits objectNameChanged exactly once. The
        // connection is direct, so the handler has run before the call returns and source is still
        // alive as the sender.
        source.setObjectName("fired");
    }

    // Declared before app, so the scripted services exist before the Application is built and
    // outlast it.
    ScriptedServices ui;
    Application app;
    std::vector<HookCall> hookCalls;
};

TEST_F(GuardTest, RoutesEachExceptionKind) {
    struct Case {
        const char* name;
        std::function<void()> handler;
        bool hook;
        const char* hookSees;  // nullptr: the hook is not called
        const char* boxShows;  // nullptr: no message box
    };
    const Case cases[] = {
        {"abort with a hook is silent", [] { silentAbort(); }, true, nullptr, nullptr},
        {"abort without a hook is silent", [] { silentAbort(); }, false, nullptr, nullptr},
        {"error goes to the hook only", [] { throw std::runtime_error("ORA-00942: sem tabela"); },
         true, "ORA-00942: sem tabela", nullptr},
        {"error without a hook gets the error box",
         [] { throw std::runtime_error("Falha na conexão"); }, false, nullptr, "Falha na conexão"},
        {"non-standard exception still reaches the hook", [] { throw 42; }, true,
         "Unknown exception", nullptr},
        {"normal return reports nothing", [] {}, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hookCalls.clear();
        ui.clearMessageBoxes();
        if (c.hook) {
            installRecordingHook();
        } else {
            // All rows share one Application, so the hook of an earlier row has to be removed
            // explicitly.
            app.setExceptionHook({});
        }

        emitThrough(c.handler);

        // ASSERT rather than EXPECT: a wrong count ends the test before element 0 of an empty list
        // is read.
        ASSERT_EQ(hookCalls.size(), c.hookSees ? 1u : 0u);
        if (c.hookSees) {
            EXPECT_EQ(hookCalls[0].text, QString::fromUtf8(c.hookSees));
        }
        ASSERT_EQ(ui.messageBoxes().size(), c.boxShows ? 1u : 0u);
        if (c.boxShows) {
            const auto& box = ui.messageBoxes()[0];
            EXPECT_EQ(box.text, QString::fromUtf8(c.boxShows));
            EXPECT_EQ(box.icon, MsgIcon::Error);
            EXPECT_EQ(box.buttons, MsgButtons(Ok));
            EXPECT_EQ(box.title, "Error");
        }
    }
}

TEST(GuardWithoutApplicationTest, ErrorsGetTheDefaultBox) {
    ScriptedServices ui;
    {
        Application gone;  // created and released again: its hook must not linger
        gone.setExceptionHook([](QObject*, const std::exception&) { FAIL(); });
    }
    ASSERT_EQ(Application::instance(), nullptr);

    // runGuarded() returns false when the function threw, and a silent abort counts as such too.
    EXPECT_FALSE(runGuarded(nullptr, [] { throw std::logic_error("antes do DBSync"); }));
    EXPECT_FALSE(runGuarded(nullptr, [] { silentAbort(); }));

    // Two guarded calls but one box: the silent abort adds none.
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, "antes do DBSync");
    EXPECT_EQ(ui.messageBoxes()[0].icon, MsgIcon::Error);
}

// An error thrown by the hook replaces the original one in the default box, while a silent abort
// from the hook shows no box at all.
TEST_F(GuardTest, ExceptionsFromTheHookDoNotEscape) {
    app.setExceptionHook([](QObject*, const std::exception&) {
        throw std::runtime_error("dialogo de erro falhou");
    });
    EXPECT_FALSE(runGuarded(nullptr, [] { throw std::runtime_error("original"); }));
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.messageBoxes()[0].text, "dialogo de erro falhou");

    // Without this the box of the first half would still be listed and the empty() check below
    // would fail.
    ui.clearMessageBoxes();
    app.setExceptionHook([](QObject*, const std::exception&) { silentAbort(); });
    EXPECT_FALSE(runGuarded(nullptr, [] { throw std::runtime_error("original"); }));
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST_F(GuardTest, HandlerThrowingInsideARealClickReachesTheHookWithItsButton) {
    installRecordingHook();
    QWidget window;
    auto* button = new QPushButton("B_Visualiza", &window);
    int clicks = 0;
    guardedConnect(button, &QPushButton::clicked, &window, [&clicks] {
        ++clicks;
        throw std::runtime_error("ORA-01403: no data found");
    });
    showActive(window);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(clicks, 2);  // the event loop survived the first exception
    ASSERT_EQ(hookCalls.size(), 2u);
    // The hook is given the emitting button, not the window passed as the connection's context.
    EXPECT_EQ(hookCalls[0].sender, button);
    EXPECT_EQ(hookCalls[0].text, "ORA-01403: no data found");
}

TEST_F(GuardTest, HandlerGetsTheLeadingSignalArgumentsAndALostReporterIsNull) {
    installRecordingHook();
    QLineEdit edit;
    QString seen;
    guardedConnect(&edit, &QLineEdit::textChanged, &edit,
                   [&seen](const QString& text) { seen = text; });
    int bare = 0;
    // textChanged carries one QString; a handler may take fewer arguments, here none.
    guardedConnect(&edit, &QLineEdit::textChanged, &edit, [&bare] { ++bare; });
    struct Receiver : QObject {
        void onText(const QString& text) { last = text; }
        QString last;
    } receiver;
    guardedConnect(&edit, &QLineEdit::textChanged, &receiver, &Receiver::onText);
    edit.setText("12");
    EXPECT_EQ(seen, "12");
    EXPECT_EQ(bare, 1);
    EXPECT_EQ(receiver.last, "12");

    auto* doomed = new QObject;
    // The reporter dies before the exception is caught, so the guard has to notice the deletion
    // and pass null instead of a dangling pointer.
    auto handler = guard(doomed, [doomed] {
        delete doomed;
        throw std::runtime_error("after delete");
    });
    handler();
    // The three textChanged handlers above reported nothing, so this is the only call.
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(hookCalls[0].sender, nullptr);
}

TEST(ApplicationTest, OwnsItsWindowsAndNeverLetsThemEndTheHostLoop) {
    ScriptedServices ui;
    // QPointer turns null when its object is deleted, which lets the test check ownership even
    // after the Application is gone.
    QPointer<QWidget> kept, released;
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    {
        Application app;
        kept = app.create<QWidget>();
        released = app.create<QWidget>();
        EXPECT_TRUE(app.owns(kept));
        EXPECT_FALSE(kept->testAttribute(Qt::WA_QuitOnClose));

        app.showNonModal(*kept);
        EXPECT_TRUE(kept->isVisible());
        kept->close();
        // Lets events queued by the close run now, so that a lastWindowClosed they cause is
        // counted by the spy.
        QCoreApplication::processEvents();

        app.release(released);
        EXPECT_TRUE(released.isNull());
        EXPECT_FALSE(kept.isNull());

        // Queued before showModal(), which runs it on the window; the 5 given to closeModal()
        // comes back as showModal()'s result.
        ui.onNextModal([](QWidget& w) { closeModal(w, 5); });
        EXPECT_EQ(app.showModal(*kept), 5);
    }
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(lastClosed.count(), 0);
    // The earlier showNonModal() is not recorded as a modal run.
    ASSERT_EQ(ui.modalRuns().size(), 1u);
}

TEST(ApplicationTest, ASecondWindowOfAKindOpensCascaded) {
    Application app;
    auto* first = app.create<QWidget>();
    first->resize(300, 200);
    first->move(100, 100);
    app.showNonModal(*first);
    auto* second = app.create<QWidget>();
    second->resize(300, 200);
    app.showNonModal(*second);
    auto* other = app.create<QLabel>();  // another kind keeps its own place
    other->move(5, 5);
    app.showNonModal(*other);

    // The size of the step is left open: with the first window at (100, 100), any (100 + n, 100 +
    // n) with n above 0 passes.
    const QPoint step = second->pos() - first->pos();
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(step.x(), step.y());
    EXPECT_EQ(other->pos(), QPoint(5, 5));
}

}  // namespace
