/*
 * Tests the help window that ShowHelpWindow opens for a topic, where 0 gives the rules view and 1
 * the about view. The Help fixture points the services at a temporary program folder holding
 * rules.txt and orvik.txt. It also replaces openUrl with a recorder whose result each test can
 * choose. Every test opens the window through Open, which passes the shown window to a callback
 * that must close it, and finds its parts by object name. The tests cover view switching and file
 * reading, focus and Tab order, how Enter and Space press buttons and the link, text display,
 * accessibility and the failure message.
 */
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/windows/window_testing.h"

namespace tollvane {
namespace {

// kRules ends with a newline and kAbout does not, so the exact text comparisons also show that
// nothing is trimmed.
const QByteArray kRules = "How to play\nClear the seven columns.\n";
const QByteArray kAbout = "About\nMade with care.";

// A program folder of its own with both text files, and an opener that records its calls.
class Help : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Points the window at the temporary folder, so each test reads and writes only its own
        // copies of the two files.
        services.programFolder = folder.path().toStdString();
        Write("rules.txt", kRules);
        Write("orvik.txt", kAbout);
        // Records each URL asked for and reports success or failure by openerSucceeds, which a
        // test sets before it opens the window.
        services.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return openerSucceeds;
        };
    }

    // ASSERT_TRUE inside a void function returns from Write on failure; the bytes are written out
    // when file goes out of scope and closes.
    void Write(const char* name, const QByteArray& bytes) const {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Opens the window at `topic` and runs `act` in it; the window must be closed by `act`.
    void Open(std::int16_t topic, const std::function<void(QWidget*)>& act) {
        WithModal([&] { ShowHelpWindow(services, topic); }, act);
    }

    template <typename T>
    static T* Find(QWidget* window, const char* name) {
        auto* found = window->findChild<T*>(QString::fromLatin1(name));
        // A missing child is reported as a failure that names the object, but the null pointer is
        // still returned to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString Text(QWidget* window) {
        return Find<QPlainTextEdit>(window, "txt_help")->toPlainText();
    }

    // Which view the window shows, by its pictures, link and text.
    static void ExpectView(QWidget* window, bool about) {
        // The rules view shows img_help2 and hides the logo and link; the about view shows the
        // logo and link instead, with kAbout as its text.
        EXPECT_EQ(Text(window), QString::fromLatin1(about ? kAbout : kRules));
        EXPECT_EQ(Find<QLabel>(window, "img_help2")->isVisible(), !about);
        EXPECT_EQ(Find<QLabel>(window, "img_logo")->isVisible(), about);
        EXPECT_EQ(Find<QLabel>(window, "lbl_url")->isVisible(), about);
    }

    static void Click(QWidget* window, const char* button) {
        auto* b = Find<QPushButton>(window, button);
        // Clicks at the button's centre so the press and release both land on it.
        QTest::mouseClick(b, Qt::LeftButton, {}, CentreOf(b));
    }

    QTemporaryDir folder;
    std::vector<QUrl> opened;
    bool openerSucceeds = true;
};

class HelpOpens : public Help, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(HelpOpens, InTheTopicsViewWithOkFocusedSoEnterCloses) {
    const bool about = GetParam() == 1;
    Open(GetParam(), [&](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillmark - Help"));
        ExpectView(window, about);
        EXPECT_TRUE(Find<QPushButton>(window, "btn_help4")->hasFocus());
        // Escape leaves the window open, while Return on the focused btn_help4 closes it.
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);  // no cancel button
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(window->isVisible());
    });
}

INSTANTIATE_TEST_SUITE_P(Topics, HelpOpens, ::testing::Values(0, 1));

TEST_P(HelpOpens, WithItsTextEvenWhenNeverActivated) {
    // Kept alive for the whole Open call, so the window is shown and checked without ever becoming
    // active.
    NoWindowActivation neverActive;
    Open(GetParam(), [&](QWidget* window) {
        ExpectView(window, GetParam() == 1);
        EXPECT_EQ(window->focusWidget(), Find<QPushButton>(window, "btn_help4"));
        window->close();
    });
}

TEST_F(Help, ButtonsSwitchViewsAndReadTheFileAnew) {
    Open(1, [&](QWidget* window) {
        // Opened at the about view, the buttons switch to rules and back. A second click on
        // btn_help5 then shows what was just written to orvik.txt, so the file is read on each
        // click.
        Click(window, "btn_help0");
        ExpectView(window, false);
        Click(window, "btn_help5");
        ExpectView(window, true);
        Write("orvik.txt", "Changed on disk");
        Click(window, "btn_help5");
        EXPECT_EQ(Text(window), QStringLiteral("Changed on disk"));
        Click(window, "btn_help4");
    });
    // Restores the about text so the next opening starts from the fixture's files.
    Write("orvik.txt", kAbout);
    Open(0, [&](QWidget* window) {
        ExpectView(window, false);  // whatever view was shown last time
        window->close();
    });
}

TEST_F(Help, TabOrderRunsFromTextToOkAboutRules) {
    Open(0, [&](QWidget* window) {
        Find<QPlainTextEdit>(window, "txt_help")->setFocus();
        // From the text, Tab passes btn_help4, btn_help5 and btn_help0 and wraps back to the text.
        // The link is hidden in the rules view, so it takes no focus.
        for (const char* next : {"btn_help4", "btn_help5", "btn_help0", "txt_help"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
        }
        window->close();
    });
}

TEST_F(Help, TextRefusesTypingButCanBeCopied) {
    Open(0, [&](QWidget* window) {
        auto* text = Find<QPlainTextEdit>(window, "txt_help");
        text->setFocus();
        // Typing, Backspace and Delete must all leave the text as loaded, while select-all and
        // copy still put the whole file on the clipboard.
        QTest::keyClicks(text, "typed");
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClick(text, Qt::Key_Delete);
        EXPECT_EQ(text->toPlainText(), QString::fromLatin1(kRules));
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(kRules));
        window->close();
    });
}

TEST_F(Help, ShowsEveryByteAsOneCharacter) {
    struct Row {
        const char* name;
        QByteArray file;
        QString shown;
    };
    // Each row rewrites rules.txt and reopens the window. Every byte, including NUL and bytes
    // above 127, maps to the Latin-1 character of the same value. Spaces are kept, and CR LF
    // becomes one line break.
    const Row rows[] = {
        {"ControlAndHighBytes", QByteArray("a\0b\xe9\xff\x01z", 7),
         QString::fromLatin1(QByteArray("a\0b\xe9\xff\x01z", 7))},
        {"LeadingAndTrailingSpaces", "  x  \n", QStringLiteral("  x  \n")},
        {"CrLfIsOneLineBreak", "one\r\ntwo", QStringLiteral("one\ntwo")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("rules.txt", row.file);
        Open(0, [&](QWidget* window) {
            EXPECT_EQ(Text(window), row.shown);
            window->close();
        });
    }
}

TEST_F(Help, MissingRulesFileIsCreatedEmptyAndShowsNothing) {
    // Removes the rules file first; opening the rules view must then show nothing and leave an
    // empty rules.txt behind.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("rules.txt"))));
    Open(0, [&](QWidget* window) {
        EXPECT_TRUE(Text(window).isEmpty());
        window->close();
    });
    QFile created(folder.filePath(QStringLiteral("rules.txt")));
    EXPECT_TRUE(created.exists());
    EXPECT_EQ(created.size(), 0);
}

// No button is ever the default: not after a click into the text, not after switching views, not
// while the window is inactive; Enter presses the focused button only and does nothing in the text.
TEST_F(Help, NoButtonIsTheDefaultAndEnterInTheTextKeepsTheView) {
    Open(0, [&](QWidget* window) {
        // Checks each button three ways: it is not the default, not auto-default, and not reported
        // as the default button to assistive technology.
        const auto noDefault = [&](const char* when) {
            for (const char* name : {"btn_help0", "btn_help5", "btn_help4"}) {
                auto* button = Find<QPushButton>(window, name);
                EXPECT_FALSE(button->isDefault()) << name << " " << when;
                EXPECT_FALSE(button->autoDefault()) << name << " " << when;
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
                EXPECT_FALSE(a->state().defaultButton) << name << " " << when;
            }
        };
        auto* text = Find<QPlainTextEdit>(window, "txt_help");
        noDefault("when shown");
        // A click at (20, 20) inside the viewport gives the text the focus, as the ASSERT below
        // requires.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(text->hasFocus());
        noDefault("after a click into the text");
        // Neither Return nor keypad Enter in the text changes the view or closes the window.
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
        ExpectView(window, false);
        EXPECT_TRUE(window->isVisible());

        Click(window, "btn_help5");
        noDefault("after switching to the about view");
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(text, Qt::Key_Return);
        ExpectView(window, true);
        noDefault("after Enter in the text");

        // Activating a second window makes the help window inactive for the next check, then the
        // help window is activated again.
        QWidget other;
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        noDefault("while inactive");
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));

        // Enter on a focused button presses it; with a modifier held it does nothing.
        Find<QPushButton>(window, "btn_help0")->setFocus();
        // Return with Ctrl held leaves the about view, while plain Return on btn_help0 switches to
        // rules.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        ExpectView(window, true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ExpectView(window, false);
        noDefault("after Enter on a button");
        // It presses on its release, and only the button its press came to.
        Find<QPushButton>(window, "btn_help4")->setFocus();
        // Return is pressed on btn_help4 and, after a Tab, released on btn_help5. The press alone
        // must not close the window. The release on a control that never got the press must not
        // switch to the about view.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(window->isVisible()) << "OK closed on the press";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Find<QPushButton>(window, "btn_help5"));
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        ExpectView(window, false);
        EXPECT_TRUE(window->isVisible());
        Find<QPushButton>(window, "btn_help4")->setFocus();
        // Keypad Enter on btn_help4 closes the window. The close below runs only when it did not,
        // so Open can still return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_FALSE(window->isVisible()) << "Enter on OK closes";
        if (window->isVisible()) {
            window->close();
        }
    });
}

// Without a mouse: Tab reaches the link after the buttons, Space and Enter press it.
TEST_F(Help, TheLinkIsReachedWithTabAndPressedWithKeys) {
    Open(1, [&](QWidget* window) {
        QStringList order;
        // Records the focus before each of five Tabs, starting from btn_help4 in the about view,
        // where the visible link joins the chain before the text.
        for (int i = 0; i < 5; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order.join(QLatin1Char(' ')),
                  QStringLiteral("btn_help4 btn_help5 btn_help0 lbl_url txt_help"));
        auto* link = Find<QLabel>(window, "lbl_url");
        link->setFocus();
        // Space and Return each open the site but Ctrl+Space does not, so two URLs are recorded.
        QTest::keyClick(link, Qt::Key_Space);
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Space, Qt::ControlModifier);
        window->close();
    });
    EXPECT_EQ(opened, (std::vector<QUrl>{kMakerSite, kMakerSite}));
}

// Enter pressed on a control, the focus taken away by a mouse click, Enter released there, the
// focus back by Tab: a release alone, or repeats and a release, then click nothing, since the
// press went elsewhere.
TEST_F(Help, AnEnterWhosePressWasLeftBehindClicksNothing) {
    struct Row {
        const char* control;
        std::int16_t topic;
        // The Tabs needed from the text back to the control: four in the about view (btn_help4,
        // btn_help5, btn_help0, lbl_url), two in the rules view (btn_help4, btn_help5).
        int tabsFromText;
        std::vector<KeyStroke> afterTabs;
    };
    const std::vector<KeyStroke> releaseAlone = {{QEvent::KeyRelease, Qt::Key_Return}};
    // Strokes whose fourth field is true are marked as repeats of a held key; the final release is
    // not.
    const std::vector<KeyStroke> repeatsThenRelease = {
        {QEvent::KeyPress, Qt::Key_Return, 0, true},
        {QEvent::KeyRelease, Qt::Key_Return, 0, true},
        {QEvent::KeyPress, Qt::Key_Return, 0, true},
        {QEvent::KeyRelease, Qt::Key_Return},
    };
    const Row rows[] = {
        {"lbl_url", 1, 4, releaseAlone},
        {"lbl_url", 1, 4, repeatsThenRelease},
        {"btn_help5", 0, 2, releaseAlone},
        {"btn_help5", 0, 2, repeatsThenRelease},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << row.control << ", " << row.afterTabs.size() << " keys");
        Open(row.topic, [&](QWidget* window) {
            auto* control = Find<QWidget>(window, row.control);
            auto* text = Find<QPlainTextEdit>(window, "txt_help");
            control->setFocus();
            // The press lands on the control, then a click moves the focus to the text, where the
            // matching release arrives.
            QTest::keyPress(control, Qt::Key_Return);
            QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            ASSERT_TRUE(text->hasFocus());
            QTest::keyRelease(text, Qt::Key_Return);
            for (int i = 0; i < row.tabsFromText; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            ASSERT_EQ(QApplication::focusWidget(), control);
            KeySequence sequence;
            // Whatever comes after the Tabs belongs to a press made before the focus left, so the
            // link must not open and the view must stay as opened.
            sequence.Send(control, row.afterTabs);
            EXPECT_TRUE(opened.empty()) << "the link opened";
            // A click on btn_help5 would switch topic 0 to the about view, so an unchanged view
            // means it did not click.
            ExpectView(window, row.topic == 1);
            window->close();
        });
    }
}

// While the link's failure message is open, a press on the link through assistive technology
// does nothing: no second message.
TEST_F(Help, ThePressOfTheLinkWaitsForNoModalWindow) {
    // A failing opener makes the link show a message box, which stays modal while it is open.
    openerSucceeds = false;
    int messages = 0;
    Open(1, [&](QWidget* window) {
        QAccessibleInterface* link =
            QAccessible::queryAccessibleInterface(Find<QWidget>(window, "lbl_url"));
        QTimer poll;
        // Every 10 ms, looks for an active modal message box. The pressed property makes each box
        // handled once: it is counted, the link is pressed again behind it, and OK is clicked 100
        // ms later.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->property("pressed").toBool()) {
                return;
            }
            box->setProperty("pressed", true);
            ++messages;
            link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTimer::singleShot(100, box, [box] { box->button(QMessageBox::Ok)->click(); });
        });
        poll.start(10);
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return messages == 1; }));
        // Waits long enough for a second box, had the repeated press made one, to appear and be
        // counted.
        QTest::qWait(200);
        EXPECT_EQ(QApplication::activeModalWidget(), window) << "no second message";
        window->close();
    });
    // Only the first press reached the opener.
    EXPECT_EQ(opened.size(), 1u);
}

// One link click: whether the release lands on the link, whether the opener succeeds, and whether
// a URL and a message are expected.
struct LinkCase {
    const char* name;
    bool releaseOnLink;
    bool openerSucceeds;
    bool opens;
    bool message;
};

// Lets gtest print each case by its name.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpLink : public Help, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(HelpLink, OpensTheSiteAndOwnsUpToFailure) {
    const LinkCase& c = GetParam();
    openerSucceeds = c.openerSucceeds;
    // Constructed before Open and read after it. Its fields tell whether a message was shown and
    // with what text, title, buttons and icon.
    MessageAnswerer message;
    Open(1, [&](QWidget* window) {
        auto* link = Find<QLabel>(window, "lbl_url");
        EXPECT_EQ(link->text(), kMakerSite.host());
        EXPECT_GE(link->contentsRect().width(), link->fontMetrics().horizontalAdvance(link->text()))
            << "the host name shows whole";
        EXPECT_NE(link->cursor().shape(), Qt::ArrowCursor);
        auto* about = Find<QPushButton>(window, "btn_help5");
        about->setFocus();
        // Rewrites orvik.txt so that a reload of the about view, after the click or the
        // reactivation, would show up in the text checked below.
        Write("orvik.txt", "shown only if the view were entered again");
        const QPoint onLink = link->geometry().center();
        // Pressing and releasing through the window handle lets Qt deliver to the widget under the
        // point. For ReleasedOffTheLink, the release lands 60 px to the left.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, onLink);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {},
                            c.releaseOnLink ? onLink : onLink - QPoint(60, 0));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << "the help window stays open";
        // Coming back to the window, after the message or from elsewhere, changes nothing.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_EQ(Text(window), QString::fromLatin1(kAbout));
        EXPECT_TRUE(about->hasFocus());
        window->close();
    });
    // OpenerFails still records the URL because the opener was called; only ReleasedOffTheLink
    // calls nothing.
    EXPECT_EQ(opened, c.opens ? std::vector<QUrl>{kMakerSite} : std::vector<QUrl>{});
    EXPECT_EQ(message.shown, c.message);
    if (c.message) {
        EXPECT_EQ(message.text, QStringLiteral("oops, unable to link you there"));
        EXPECT_EQ(message.title, QStringLiteral("Tollvane"));
        EXPECT_EQ(message.buttons, QMessageBox::Ok);
        EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    }
}

// What assistive technology is told of the parts that are pictures or act as a link.
TEST_F(Help, PicturesAndTheLinkHaveNamesAndRoles) {
    Open(1, [&](QWidget* window) {
        const struct {
            const char* object;
            QAccessible::Role role;
            QString name;
        } rows[] = {
            {"img_help2", QAccessible::Graphic, QStringLiteral("Tollvane")},
            {"img_logo", QAccessible::Graphic, QStringLiteral("Quillmark")},
            {"lbl_url", QAccessible::Link, kMakerSite.host()},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.object);
            QAccessibleInterface* part =
                QAccessible::queryAccessibleInterface(Find<QWidget>(window, row.object));
            ASSERT_NE(part, nullptr);
            // Both pictures report as Graphic with a name, and the link reports as Link named by
            // the site's host, matching the text it shows.
            EXPECT_EQ(part->role(), row.role);
            EXPECT_EQ(part->text(QAccessible::Name), row.name);
        }
        QAccessibleInterface* link =
            QAccessible::queryAccessibleInterface(Find<QWidget>(window, "lbl_url"));
        ASSERT_NE(link->actionInterface(), nullptr);
        // The press may run from the event loop, so the test waits for the opener to be called.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !opened.empty(); }));
        window->close();
    });
    EXPECT_EQ(opened, std::vector<QUrl>{kMakerSite});
}

// Each case is named in the test output by its name field.
INSTANTIATE_TEST_SUITE_P(Clicks, HelpLink,
                         ::testing::Values(LinkCase{"Opened", true, true, true, false},
                                           LinkCase{"OpenerFails", true, false, true, true},
                                           LinkCase{"ReleasedOffTheLink", false, false, false,
                                                    false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tollvane
