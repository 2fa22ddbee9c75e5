/*
 * Widget tests for frm_board under Qt, covering layout, painting, mouse play, menus, keyboard
 * focus, accessibility interfaces, spoken announcements and modal windows. BoardTest writes a deal
 * sound into a temporary program folder, then builds, loads and shows the board with the ChainDeal
 * scripted deck. KeyboardTest adds key driving plus a timer that closes each win window with
 * Return. AccessibleBoardTest adds presses made through accessible actions. Tests check the
 * widgets against the game's variables, board model and state, read through board_->game().
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "board/announcer.h"
#include "board/board_geometry.h"
#include "board/focus_mark.h"
#include "board/frm_board.h"
#include "board/image_element.h"
#include "tests/common/deals.h"
#include "tests/common/recording_sound_player.h"
#include "widgets/message_box.h"

namespace tollvane {
namespace {

class BoardTest : public testing::Test {
  protected:
    // Written into the temporary program folder as SOUND/DEALSOFT.WAV. The mouse game test expects
    // these exact bytes in vars().DealSound.
    static constexpr const char* kDealSound = "the dealing sound's bytes";

    // Columns are played bottom to top, left to right: 2 up to King, a stock Ace, 2 up to King,
    // a stock Ace, 2 up to Queen.
    BoardTest() : deck_(DrawsFor(ChainDeal(nullptr).deck)) {}

    // Order matters: the program folder and its sound file exist before the board is built and
    // loaded, and the board is shown and exposed before any test clicks it or grabs its picture.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        services_.programFolder = folder_.path().toStdString();
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("SOUND")));
        QFile sound(folder_.filePath(QStringLiteral("SOUND/DEALSOFT.WAV")));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        // write returns the number of bytes written. Comparing it with strlen checks that the
        // whole text went out, without its terminating zero.
        ASSERT_EQ(sound.write(kDealSound), qint64(std::strlen(kDealSound)));
        sound.close();
        // The board gets the services and the scripted deck, so every deal in these tests is the
        // ChainDeal.
        board_ = std::make_unique<frm_board>(services_, deck_);
        board_->Form_Load();
        board_->show();
        // Waiting for exposure makes later grabs and clicks reach a window that is mapped and
        // painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board_.get()));
    }
    // The board is destroyed first, while the player, services and deck it was given still exist.
    void TearDown() override { board_.reset(); }

    // EXPECT rather than ASSERT, so a missing element is reported by name; the caller then gets
    // null.
    ImageElement* Element(const QString& name) {
        auto* element = board_->findChild<ImageElement*>(name);
        EXPECT_NE(element, nullptr) << name.toStdString();
        return element;
    }
    // Slot s is the widget named img_row1_s. As the painting test uses it, slot column*5 is a
    // column's bottom card, the free one.
    ImageElement* Slot(int s) { return Element(QStringLiteral("img_row1_%1").arg(s)); }
    QLabel* Counter() { return board_->findChild<QLabel*>(QStringLiteral("lbl_counter")); }
    QAction* Action(const char* name) {
        return board_->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Clicks in the strip of a slot that no lower card covers.
    void ClickSlot(int s) { QTest::mouseClick(Slot(s), Qt::LeftButton, {}, QPoint(36, 20)); }
    // Clicks the middle of the stock, which is where QTest clicks when no position is given.
    void ClickStock() { QTest::mouseClick(Element(QStringLiteral("img_deck")), Qt::LeftButton); }
    void Deal() { Action("mnu_deal")->trigger(); }
    // A picture of the board's surface alone, without the menu bar, for pixel comparisons.
    QImage Shot() { return board_->centralWidget()->grab().toImage(); }

    QTemporaryDir folder_;
    RecordingSoundPlayer player_;
    // Built from player_, which is declared above it; the second argument is left empty.
    WindowServices services_{player_, {}};
    ScriptedRandom deck_;
    // Declared last, so it is destroyed before the members it was given.
    std::unique_ptr<frm_board> board_;
    // Read through the board each time instead of being kept, so the values are current after
    // every press.
    const Module1& vars() const { return board_->game().Vars(); }
};

TEST_F(BoardTest, ElementsStandWhereTheLayoutPutsThemBeforeAndAfterADeal) {
    struct Row {
        QString name;
        QPoint position;
        QSize atStart;
        QSize afterDeal;
    };
    // Every slot starts at kUnsetCardSize and takes kCardSize with the deal. The stock always has
    // a card's size, the pile only after a deal, and the undo button keeps its own fixed size. No
    // element moves.
    std::vector<Row> rows;
    for (int s = 1; s <= kSlotCount; ++s) {
        rows.push_back(
            {QStringLiteral("img_row1_%1").arg(s), SlotPosition(s), kUnsetCardSize, kCardSize});
    }
    rows.push_back({QStringLiteral("img_deck"), kDeckPosition, kCardSize, kCardSize});
    rows.push_back({QStringLiteral("img_dealt"), kDealtPosition, kUnsetCardSize, kCardSize});
    rows.push_back({QStringLiteral("img_undo"), kUndoPosition, kUndoSize, kUndoSize});

    const auto check = [&](bool dealt) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name.toStdString() + (dealt ? " after deal" : " at start"));
            ImageElement* element = Element(row.name);
            EXPECT_EQ(element->pos(), row.position);
            EXPECT_EQ(element->size(), dealt ? row.afterDeal : row.atStart);
        }
        EXPECT_EQ(Counter()->geometry(), kCounterRect);
        // The surface keeps the same size before and after a deal.
        EXPECT_EQ(board_->centralWidget()->size(), QSize(605, 405));
    };
    check(false);
    Deal();
    check(true);
    // Two pixels of background between neighbouring columns.
    EXPECT_EQ(SlotPosition(6).x() - (SlotPosition(1).x() + kCardSize.width()), 2);
}

TEST_F(BoardTest, BottomCardsCornersShowTheCardAboveNotTheBackground) {
    Deal();
    // Lets the deal's repaint happen before the picture is grabbed.
    QApplication::processEvents();
    const QImage shot = board_->centralWidget()->grab().toImage();
    for (int column = 1; column <= 7; ++column) {
        SCOPED_TRACE(column);
        // Each column's bottom card is slot column*5 (slots 5, 10 and so on up to 35), and it lies
        // over slot column*5-1.
        const int bottom = column * 5;
        const QPoint corner = SlotPosition(static_cast<std::int16_t>(bottom));
        const QImage above = Slot(bottom - 1)->Picture().toImage();
        const QImage own = Slot(bottom)->Picture().toImage();
        // The transparent corners are what let the card above show through, so the check below
        // means nothing without them.
        ASSERT_EQ(qAlpha(own.pixel(0, 0)), 0) << "card corners must be transparent";
        // The bottom card's top-left corner lies 40 px down the card above it.
        EXPECT_EQ(shot.pixel(corner), above.pixel(0, 40));
        // Away from the corner, the bottom card's own pixels are painted, here 36 px in and 50 px
        // down.
        EXPECT_EQ(shot.pixel(corner + QPoint(36, 50)), own.pixel(36, 50));
    }
}

TEST_F(BoardTest, BeforeTheFirstDealNoClickChangesAnything) {
    EXPECT_EQ(Counter()->text(), QStringLiteral("52"));
    EXPECT_EQ(Element(QStringLiteral("img_deck"))->Picture().toImage(),
              QPixmap(QStringLiteral(":/cards/0.gif")).toImage());
    // With no deal, the pile holds no picture and the undo button is hidden.
    EXPECT_TRUE(Element(QStringLiteral("img_dealt"))->Picture().isNull());
    EXPECT_FALSE(Element(QStringLiteral("img_undo"))->isVisible());
    EXPECT_EQ(vars().GameOver, kTrue);

    // The board model and the variables are copied now, so the clicks below can be compared
    // against them.
    const BoardModel board = board_->game().Board();
    const Module1 before = vars();
    for (int s : {1, 5, 18, 35}) {
        ClickSlot(s);
    }
    // Clicks on slots from every part of the board, on the stock and on the undo button's place
    // must all leave the game untouched.
    ClickStock();
    // The undo button is hidden, so a click on its place reaches the surface instead.
    QTest::mouseClick(board_->centralWidget(), Qt::LeftButton, {}, kUndoPosition + QPoint(5, 5));
    EXPECT_EQ(board_->game().Board(), board);
    EXPECT_EQ(vars().Deck, before.Deck);
    EXPECT_EQ(vars().TopRank, before.TopRank);
    EXPECT_EQ(Counter()->text(), QStringLiteral("52"));
}

TEST_F(BoardTest, AGameThroughTheMouse) {
    Deal();
    // 52 cards, less 35 on the board and 1 on the pile, leaves 16 in the stock.
    EXPECT_EQ(Counter()->text(), QStringLiteral("16"));
    // The pile's picture is the deck entry at index 36.
    EXPECT_EQ(board_->game().Board().img_dealt.picture, vars().Deck[36]);
    EXPECT_EQ(Element(QStringLiteral("img_dealt"))->accessibleName(),
              QStringLiteral("Discard pile: Ace of Spades"));
    EXPECT_EQ(Element(QStringLiteral("img_deck"))->accessibleName(),
              QStringLiteral("Stock, 16 cards"));

    // A covered card takes no click; the bottom 2 plays onto the Ace.
    ClickSlot(4);
    EXPECT_TRUE(Slot(4)->isVisible());
    ClickSlot(5);
    EXPECT_FALSE(Slot(5)->isVisible());
    EXPECT_TRUE(Element(QStringLiteral("img_undo"))->isVisible());
    // TopRank follows the pile's card: 2 after the 2 went onto the Ace.
    EXPECT_EQ(vars().TopRank, 2);

    // Slot 10 holds a 7: no fit on a 2.
    ClickSlot(10);
    EXPECT_TRUE(Slot(10)->isVisible());
    EXPECT_EQ(vars().TopRank, 2);

    // An undo puts the 2 back in slot 5, hides the button again and returns the pile to the Ace,
    // rank 1.
    QTest::mouseClick(Element(QStringLiteral("img_undo")), Qt::LeftButton);
    EXPECT_TRUE(Slot(5)->isVisible());
    EXPECT_FALSE(Element(QStringLiteral("img_undo"))->isVisible());
    EXPECT_EQ(vars().TopRank, 1);

    ClickSlot(5);
    // Turning a stock card hides the undo button and brings the counter down by one, to 15.
    ClickStock();
    EXPECT_FALSE(Element(QStringLiteral("img_undo"))->isVisible());
    EXPECT_EQ(Counter()->text(), QStringLiteral("15"));
    for (int i = 0; i < 15; ++i) {
        ClickStock();
    }
    EXPECT_EQ(Counter()->text(), QStringLiteral("0"));
    // With all 16 cards turned, the counter reads 0 and the stock element itself is hidden.
    EXPECT_FALSE(Element(QStringLiteral("img_deck"))->isVisible());

    // Two sounds for the deal, one for each move, the undo and each stock card: every one the
    // bytes loaded at start, handed through to the player without a copy.
    ASSERT_NE(vars().DealSound, nullptr);
    EXPECT_EQ(*vars().DealSound, kDealSound);
    // 2 sounds for the deal, 2 for the two plays of slot 5, 1 for the undo and 16 for the stock
    // turns: 21 in all. The covered and misfit clicks play no sound.
    EXPECT_EQ(player_.data_played.size(), 21u);
    for (std::size_t i = 0; i < player_.data_played.size(); ++i) {
        // Compared as shared pointers, so equality means the very same object.
        EXPECT_EQ(player_.data_played[i], vars().DealSound) << "sound " << i;
    }
}

TEST_F(BoardTest, UndoButtonShowsTheHandAndTakesOnlyAClickThatEndsOnIt) {
    Deal();
    ClickSlot(5);
    ImageElement* undo = Element(QStringLiteral("img_undo"));
    ASSERT_TRUE(undo->isVisible());
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Undo last move"));
    // The hand is a bitmap cursor with its own hot spot, while the surface keeps the arrow.
    EXPECT_EQ(undo->cursor().shape(), Qt::BitmapCursor);
    EXPECT_NE(undo->cursor().hotSpot(), QPoint(0, 0));
    EXPECT_EQ(board_->centralWidget()->cursor().shape(), Qt::ArrowCursor);

    // The press lands on the button but the release comes 60 px along, which the test expects to
    // be off the button. So nothing is undone.
    QTest::mousePress(undo, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(undo, QPoint(60, 10));
    QTest::mouseRelease(undo, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(undo->isVisible());
    EXPECT_FALSE(Slot(5)->isVisible());
}

TEST_F(BoardTest, PlayingAllThirtyFiveCardsShowsTheWinWindowOnce) {
    int winWindows = 0;
    // The win window is modal, so the winning click returns only once it is closed. This callback
    // runs inside the window's loop and retries every 10 ms until a modal widget exists, then
    // counts it and closes it.
    std::function<void()> closeWinWindow = [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++winWindows;
            modal->close();
        } else {
            QTimer::singleShot(10, closeWinWindow);
        }
    };
    Deal();
    int played = 0;
    for (int column = 1; column <= 7; ++column) {
        // Within a column, slots are played from the bottom, column*5, up to column*5-4.
        for (int s = column * 5; s > column * 5 - 5; --s) {
            if (played == 34) {
                // Scheduled just before the 35th click, the one expected to win, so no earlier
                // window is closed by it.
                QTimer::singleShot(0, closeWinWindow);
            }
            ClickSlot(s);
            ASSERT_FALSE(Slot(s)->isVisible()) << "slot " << s;
            // Following the fixture's deal, the first 12 plays run 2 to King and then a stock Ace
            // is needed; the same happens after 24. The last 11 plays run 2 to Queen: 12 + 12 + 11
            // = 35.
            if (++played == 12 || played == 24) {
                ClickStock();
            }
        }
    }
    EXPECT_EQ(winWindows, 1);
    // After a win the game is over again, as before the first deal.
    EXPECT_EQ(vars().GameOver, kTrue);
    for (int s = 1; s <= kSlotCount; ++s) {
        EXPECT_FALSE(Slot(s)->isVisible());
    }
    // The undo button stays, with its hand (Qt shows no pointer of a disabled widget), but
    // does nothing after a win.
    ImageElement* undo = Element(QStringLiteral("img_undo"));
    EXPECT_TRUE(undo->isVisible());
    EXPECT_TRUE(undo->isEnabled());
    // A click on the button after the win must not bring back slot 31, the last card played.
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_FALSE(Slot(31)->isVisible());
}

TEST_F(BoardTest, MenusCarryTheirCaptionsAndAccessKeys) {
    struct Row {
        const char* name;
        const char* caption;
    };
    // Captions keep the ampersand that marks the access key.
    const Row rows[] = {{"mnu_deal", "&Deal"},
                        {"mnu_exit", "&Exit"},
                        {"mnu_rules", "&Rules"},
                        {"mnu_example", "&Example"},
                        {"mnu_about", "&About..."}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QAction* action = Action(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(row.caption));
        // No item has a keyboard shortcut; access keys are the only way to them from the keyboard.
        EXPECT_TRUE(action->shortcut().isEmpty());
        EXPECT_TRUE(action->isEnabled());
    }
    const QList<QAction*> top = board_->menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Help"));
    // Assistive technology names a menu by its caption.
    EXPECT_EQ(top[0]->menu()->accessibleName(), QStringLiteral("File"));
    EXPECT_EQ(top[1]->menu()->accessibleName(), QStringLiteral("Help"));
    // Joins each menu's item texts with |, with a separator written as -.
    const auto layout = [](QAction* menu) {
        QStringList items;
        for (QAction* a : menu->menu()->actions()) {
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        return items.join(QLatin1Char('|'));
    };
    EXPECT_EQ(layout(top[0]), QStringLiteral("&Deal|-|&Exit"));
    EXPECT_EQ(layout(top[1]), QStringLiteral("&Rules|-|&Example|-|&About..."));
}

TEST_F(BoardTest, AltFThenDDealsAndExitClosesTheWindow) {
    board_->activateWindow();
    // Alt+F opens the File menu as a popup, and D in it triggers Deal through its access key.
    QTest::keyClick(board_.get(), Qt::Key_F, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_D);
    EXPECT_EQ(Counter()->text(), QStringLiteral("16"));
    // The deal sets GameOver to false, so play can begin.
    EXPECT_EQ(vars().GameOver, kFalse);

    Action("mnu_exit")->trigger();
    // Exit hides the board window.
    EXPECT_FALSE(board_->isVisible());
}

}  // namespace
}  // namespace tollvane

namespace tollvane {
namespace {

// The keyboard player's view: keys go where the application sends them, and the win window is
// closed with Enter as soon as it shows.
class KeyboardTest : public BoardTest {
  protected:
    // The window is activated and waited for before any key is sent. The timer then checks every 5
    // ms for a new modal window. It counts that window, keeps its accessible description and
    // presses Return in it, which closes it.
    void SetUp() override {
        BoardTest::SetUp();
        board_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(board_.get()));
        winWatch_.setInterval(5);
        QObject::connect(&winWatch_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // lastWin_ keeps a window that is still closing from being counted twice.
            if (modal == nullptr || modal == lastWin_) {
                return;
            }
            lastWin_ = modal;
            ++winWindows_;
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(modal);
            winDescription_ = window->text(QAccessible::Description);
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        });
        winWatch_.start();
    }

    // One token a key: Tab, Backtab, Left, Right, Up, Down, Space, Return, Enter (the keypad's),
    // or Deal (Alt+F, then D).
    void Press(const QString& token) {
        // Keys go to the focused widget, or to the board when nothing has the focus.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) {
            target = board_.get();
        }
        if (token == QStringLiteral("Deal")) {
            QTest::keyClick(board_.get(), Qt::Key_F, Qt::AltModifier);
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(popup, Qt::Key_D);
            // The offscreen platform leaves the closed menu as the active window.
            ActivateBoard();
            return;
        }
        // Backtab is sent with Shift, and the keypad's Enter with the keypad modifier.
        static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
            {QStringLiteral("Backtab"), {Qt::Key_Backtab, Qt::ShiftModifier}},
            {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier}},
            {QStringLiteral("Right"), {Qt::Key_Right, Qt::NoModifier}},
            {QStringLiteral("Up"), {Qt::Key_Up, Qt::NoModifier}},
            {QStringLiteral("Down"), {Qt::Key_Down, Qt::NoModifier}},
            {QStringLiteral("Space"), {Qt::Key_Space, Qt::NoModifier}},
            {QStringLiteral("Return"), {Qt::Key_Return, Qt::NoModifier}},
            {QStringLiteral("Enter"), {Qt::Key_Enter, Qt::KeypadModifier}},
        };
        const auto key = keys.find(token);
        // ASSERT leaves only Press: an unknown token records a failure and sends no key.
        ASSERT_NE(key, keys.end()) << token.toStdString();
        QTest::keyClick(target, key->second.first, key->second.second);
        // A key may have closed a menu or a win window, so the board is made active again before
        // the next key.
        ReactivateBoard();
    }

    // The offscreen platform leaves a closed menu or win window as the active window.
    void ReactivateBoard() {
        // While a modal window is showing, it keeps the activation so the watcher can find it and
        // close it.
        if (QApplication::activeModalWidget() == nullptr) {
            ActivateBoard();
        }
    }

    // The activation arrives later, as a window-system event; until then the closed menu is
    // the application's active window although the board reports itself active.
    void ActivateBoard() {
        board_->activateWindow();
        // qWaitFor processes events and polls until the board is the active window, or it times
        // out.
        const auto active = [this] { return QApplication::activeWindow() == board_.get(); };
        ASSERT_TRUE(QTest::qWaitFor(active));
    }

    // The element that holds the focus, by its short name: a slot number, "deck", "undo", or
    // "" for the board itself.
    QString Focused() {
        // Returns "" for the surface and a message naming the class for anything off the board.
        // Otherwise it returns the shortened object name: img_row1_5 becomes 5, img_deck becomes
        // deck.
        QWidget* focus = QApplication::focusWidget();
        if (focus == board_->centralWidget()) {
            return {};
        }
        if (qobject_cast<ImageElement*>(focus) == nullptr) {
            return QStringLiteral("not on the board: ") +
                   (focus ? QString::fromLatin1(focus->metaObject()->className()) : QString());
        }
        QString name = focus->objectName();
        // img_row1_ is removed first; removing img_ first would leave row1_5.
        name.remove(QStringLiteral("img_row1_")).remove(QStringLiteral("img_"));
        return name;
    }

    // findChild returns the first FocusMark found under the board.
    FocusMark* Mark() { return board_->findChild<FocusMark*>(); }

    QTimer winWatch_;
    // The last win window seen, compared only by address.
    QWidget* lastWin_ = nullptr;
    int winWindows_ = 0;
    QString winDescription_;
};

TEST_F(KeyboardTest, FocusOrderAndKeysThroughTwoDeals) {
    // The deal: columns bottom to top, 1: 2 3 4 5 6, 2: 7 8 9 10 J, 3: Q K 2 3 4, 4: 5 6 7 8 9,
    // 5: 10 J Q K 2, 6: 3 4 5 6 7, 7: 8 9 10 J Q; the pile starts on an Ace, and the stock's
    // next two cards are Aces. Column middles: 76, 150, 224, 298, 372, 446, 520; the stock's
    // 267, the undo button's 413.
    struct Step {
        const char* keys;
        const char* focus;  // after the keys
        const char* why;
    };
    // The steps run in one game, each from where the last one left off. Adding or changing a step
    // therefore shifts the focus of every later step. The keys of a step are split on spaces and
    // pressed one by one.
    const Step steps[] = {
        {"Tab", "", "before the first deal nothing takes a click"},
        {"Backtab Right Down Space", "", "nor with arrows"},
        {"Deal", "", "a deal puts no focus on the board by itself"},
        {"Tab", "5", "the free card of the first column first"},
        {"Tab", "10", "then the next column's"},
        {"Backtab", "5", "and back"},
        {"Backtab", "deck", "backwards past the first comes the last: the stock"},
        {"Tab", "5", "forwards past the last comes the first"},
        {"Right", "10", "a column to the right"},
        {"Left", "5", "a column to the left"},
        {"Left", "5", "no wrap at the left edge"},
        {"Up", "5", "nothing above the free cards"},
        {"Down", "deck", "down to the stock row"},
        {"Down", "deck", "nothing below it"},
        {"Right", "deck", "the undo button is hidden"},
        {"Up", "20", "up to the column nearest the stock"},
        {"Left Left Left", "5", "three columns left"},
        {"Space", "4", "the 2 plays; the focus goes to the card it uncovered"},
        {"Backtab", "undo", "the undo button, shown after a play, is last in the order"},
        {"Backtab", "deck", "the stock before it"},
        {"Tab", "undo", "and after the stock"},
        {"Right", "undo", "no wrap at the right edge"},
        {"Up", "30", "up to the column nearest the undo button"},
        {"Down", "undo", "down to the stock row element nearest the column"},
        {"Enter", "5", "the keypad's Enter takes the 2 back; the focus goes with it"},
        {"Return", "4", "Return plays it again"},
        {"Space Space Space", "1", "the 3, 4 and 5"},
        {"Space", "10", "the 6 empties the column: the nearest column's free card"},
        {"Space Space Space Space Space", "15", "7 to Jack, then to the right"},
        {"Space Space", "13", "Queen and King; a 2 comes free"},
        {"Space", "13", "nothing goes onto a King: the focus stays"},
        {"Down", "deck", "the stock lies nearer than the undo button"},
        {"Right", "undo", ""},
        {"Left Space", "deck", "an Ace turns up; the focus stays on the stock"},
        {"Right", "deck", "turning a stock card hides the undo button"},
        {"Up Left", "13", ""},
        {"Space Space Space", "20", "2, 3, 4; the column empties: to the right"},
        {"Space Space Space Space Space", "25", "5 to 9"},
        {"Space Space Space Space", "21", "10 to King"},
        {"Down", "undo", "the undo button lies nearer column 5 than the stock"},
        {"Left Space Up", "21", "the last Ace the deal needs"},
        {"Space", "30", "the 2; columns 3 and 4 are empty, so column 6"},
        {"Space Space Space Space Space", "35", "3 to 7"},
        {"Space Space Space Space", "31", "8 to Jack"},
        {"Space", "", "the Queen wins; Enter closes the win window; nothing takes a click"},
        {"Tab Backtab Down Space Return", "", "after a win"},
        {"Deal", "", "a new deal"},
        {"Tab Backtab", "deck", ""},
        {"Space Space Space Space Space Space Space Space Space Space Space Space Space Space "
         "Space",
         "deck", "fifteen stock cards"},
        {"Space", "20", "the last stock card: the stock goes, the focus to the nearest column"},
        {"Tab Tab Tab Tab", "5", "without a stock the order wraps from the last column"},
        {"Backtab", "35", ""},
        {"Down", "35", "the stock row is empty"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.keys) + ": " + step.why);
        for (const QString& token : QString::fromLatin1(step.keys).split(QLatin1Char(' '))) {
            Press(token);
        }
        // ASSERT, since every later step depends on this focus.
        ASSERT_EQ(Focused(), QString::fromLatin1(step.focus));
        // A key moved the focus in every step since the first Tab: the mark stays with it.
        QWidget* focus = QApplication::focusWidget();
        // Off the board the mark is hidden. On an element, the mark is a frame kWidth wide around
        // it, and the element must be visible and take the focus by Tab.
        if (Focused().isEmpty()) {
            EXPECT_FALSE(Mark()->Marking());
        } else {
            EXPECT_TRUE(Mark()->Marking());
            EXPECT_EQ(Mark()->geometry(),
                      focus->geometry().adjusted(-FocusMark::kWidth, -FocusMark::kWidth,
                                                 FocusMark::kWidth, FocusMark::kWidth));
            EXPECT_TRUE(focus->isVisible());
            EXPECT_EQ(focus->focusPolicy(), Qt::TabFocus);
        }
    }
    // One win in the whole run, closed by the watcher with Return. The message is read from the
    // win window's accessible description.
    EXPECT_EQ(winWindows_, 1);
    EXPECT_EQ(winDescription_, QStringLiteral("Well Done! You have won the game."));
}

// The whole winnable deal with Tab and Space alone, as a player who knows the plan would.
TEST_F(KeyboardTest, AWholeDealWonWithTabAndSpace) {
    // The plan lists the deal's moves in order: 0 for a stock turn, otherwise the slot to play.
    const WinnableDeal deal = ChainDeal(nullptr);
    Press(QStringLiteral("Deal"));
    for (std::int16_t move : deal.plan) {
        const QString target = move == 0 ? QStringLiteral("deck") : QString::number(move);
        SCOPED_TRACE(target.toStdString());
        // Tabs until the focus lands on the move's element. More than 10 Tabs means the element is
        // not in the focus order.
        for (int tabs = 0; Focused() != target; ++tabs) {
            ASSERT_LT(tabs, 10) << "Tab never reaches it";
            Press(QStringLiteral("Tab"));
        }
        Press(QStringLiteral("Space"));
    }
    EXPECT_EQ(winWindows_, 1);
    EXPECT_EQ(vars().GameOver, kTrue);
    for (int s = 1; s <= kSlotCount; ++s) {
        EXPECT_FALSE(Slot(s)->isVisible());
    }
}

// A screen reader's player: each element found by its accessible name and pressed through its
// press action.
TEST_F(KeyboardTest, AWholeDealWonThroughPressActions) {
    const WinnableDeal deal = ChainDeal(nullptr);
    Press(QStringLiteral("Deal"));
    // The pile's accessible name changing is how the test knows that each press has run.
    QAccessibleInterface* pile =
        QAccessible::queryAccessibleInterface(Element(QStringLiteral("img_dealt")));
    ASSERT_NE(pile, nullptr);
    for (std::int16_t move : deal.plan) {
        // Each element is reached by its interface alone, as a screen reader would reach it.
        ImageElement* element = move == 0 ? Element(QStringLiteral("img_deck")) : Slot(move);
        QAccessibleInterface* target = QAccessible::queryAccessibleInterface(element);
        ASSERT_NE(target, nullptr);
        const QString name = target->text(QAccessible::Name);
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(target->role(), QAccessible::Button);
        ASSERT_TRUE(target->state().focusable && !target->state().disabled);
        // A played card's name reappears on the pile after the prefix. The card a stock turn puts
        // on the pile is not predicted, so only a change is checked for it.
        const QString played = move == 0 ? QString() : QStringLiteral("Discard pile: ") + name;
        const QString before = pile->text(QAccessible::Name);
        // doAction only asks for the press; the wait below lets the queued press run.
        target->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return pile->text(QAccessible::Name) != before; }))
            << "the pile's name did not change";
        if (move != 0) {
            EXPECT_EQ(pile->text(QAccessible::Name), played);
        }
    }
    // The watcher may count the win window after the last press returns, so the count is waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return winWindows_ == 1; }));
    EXPECT_EQ(vars().GameOver, kTrue);
}

TEST_F(KeyboardTest, TheMarkIsARingThatAMousePressPutsAway) {
    Deal();
    const QImage before = Shot();
    Press(QStringLiteral("Tab"));
    ASSERT_EQ(Focused(), QStringLiteral("5"));
    const QImage marked = Shot();
    // From the card's left edge outwards: light, dark, dark, light.
    const QPoint edge = SlotPosition(5) + QPoint(0, 60);
    EXPECT_EQ(marked.pixelColor(edge - QPoint(1, 0)), QColor(Qt::white));
    EXPECT_EQ(marked.pixelColor(edge - QPoint(2, 0)), QColor(Qt::black));
    EXPECT_EQ(marked.pixelColor(edge - QPoint(3, 0)), QColor(Qt::black));
    EXPECT_EQ(marked.pixelColor(edge - QPoint(4, 0)), QColor(Qt::white));
    // Five pixels out the ring has ended, and the board shows there as before.
    EXPECT_EQ(marked.pixelColor(edge - QPoint(5, 0)), before.pixelColor(edge - QPoint(5, 0)));
    // Inside the card nothing changes.
    EXPECT_EQ(marked.copy(QRect(SlotPosition(5), kCardSize)),
              before.copy(QRect(SlotPosition(5), kCardSize)));

    // A click on empty board near the bottom left keeps the focus on slot 5 but takes the ring
    // away, so the picture matches the unmarked one.
    QTest::mouseClick(board_->centralWidget(), Qt::LeftButton, {}, QPoint(10, 380));
    EXPECT_EQ(Focused(), QStringLiteral("5"));
    EXPECT_EQ(Shot(), before);
}

TEST_F(BoardTest, MousePlayLooksTheSameAsTheSameGameWithoutAFocus) {
    // The window takes the focus to a free card when it is activated; a mouse player never
    // moves it with a key.
    Deal();
    Slot(5)->setFocus();
    ASSERT_TRUE(Slot(5)->hasFocus());
    ClickSlot(5);
    ClickSlot(4);
    ClickStock();
    ClickSlot(3);
    const QImage mouse = Shot();

    // A second board with its own copy of the deck, sharing the services, in which no element ever
    // takes the focus.
    ScriptedRandom deck(DrawsFor(ChainDeal(nullptr).deck));
    frm_board direct(services_, deck);
    direct.Form_Load();
    direct.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&direct));
    const auto click = [&direct](const QString& name, QPoint at) {
        QTest::mouseClick(direct.findChild<ImageElement*>(name), Qt::LeftButton, {}, at);
    };
    direct.findChild<QAction*>(QStringLiteral("mnu_deal"))->trigger();
    click(QStringLiteral("img_row1_5"), QPoint(36, 20));
    click(QStringLiteral("img_row1_4"), QPoint(36, 20));
    click(QStringLiteral("img_deck"), QPoint(36, 48));
    click(QStringLiteral("img_row1_3"), QPoint(36, 20));
    // Confirms the second board really never focused an element, so any difference in the pictures
    // comes from the focus in the first.
    ASSERT_EQ(direct.focusWidget(), direct.centralWidget()) << "no element has had the focus";
    EXPECT_EQ(mouse, direct.centralWidget()->grab().toImage());
}

TEST_F(BoardTest, TheCounterPaintsTextColourOnBaseColour) {
    const QPalette palette = Counter()->palette();
    // If Base equalled Window, the test could not tell the label's fill from the board around it.
    ASSERT_NE(palette.color(QPalette::Base), palette.color(QPalette::Window));
    const QImage counter = Shot().copy(kCounterRect);
    int text = 0;
    for (int y = 0; y < counter.height(); ++y) {
        for (int x = 0; x < counter.width(); ++x) {
            // Counts pixels painted exactly in the text colour. Shaded edge pixels of the digits
            // do not count, so more than 10 is the bar.
            text += counter.pixelColor(x, y) == palette.color(QPalette::Text) ? 1 : 0;
        }
    }
    EXPECT_EQ(counter.pixelColor(0, 0), palette.color(QPalette::Base));
    EXPECT_EQ(counter.pixelColor(27, 19), palette.color(QPalette::Base));
    EXPECT_GT(text, 10) << "the digits are drawn in the text colour";
}

// What assistive technology sees: roles, names, states and actions. Qt sends no accessibility
// events on the offscreen platform; the end-to-end screen reader test listens for them.
class AccessibleBoardTest : public BoardTest {
  protected:
    QAccessibleInterface* Of(QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget);
    }
    // Presses through the action interface, as a screen reader does, and lets the press run.
    void PressThroughAction(QWidget* widget) {
        // A press action is required, as a screen reader would look for one. processEvents then
        // lets the queued press run.
        QAccessibleActionInterface* actions = Of(widget)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();
    }
};

TEST_F(AccessibleBoardTest, ElementsAreButtonsWithTrueStatesAndHelpersAreGone) {
    struct Row {
        const char* name;
        QAccessible::Role role;
        const char* text;
        bool focusable;
        bool enabled;
        bool showing;
    };
    // For each row: role, name and states as listed, and a press action on buttons and only on
    // buttons.
    const auto check = [&](const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            QAccessibleInterface* element = Of(Element(QString::fromLatin1(row.name)));
            EXPECT_EQ(element->role(), row.role);
            EXPECT_EQ(element->text(QAccessible::Name), QString::fromLatin1(row.text));
            const QAccessible::State state = element->state();
            EXPECT_EQ(bool(state.focusable), row.focusable);
            EXPECT_EQ(!state.disabled, row.enabled);
            EXPECT_EQ(!state.invisible, row.showing);
            const bool pressable = element->actionInterface() != nullptr &&
                                   element->actionInterface()->actionNames().contains(
                                       QAccessibleActionInterface::pressAction());
            EXPECT_EQ(pressable, row.role == QAccessible::Button);
        }
    };
    using R = QAccessible::Role;
    // Before a deal, slot 5 is an empty place and the stock is full, both disabled. The pile is
    // static text without a press action, and the undo button is hidden.
    check({{"img_row1_5", R::Button, "Empty place", false, false, true},
           {"img_deck", R::Button, "Stock, 52 cards", false, false, true},
           {"img_dealt", R::StaticText, "Discard pile: empty", false, true, true},
           {"img_undo", R::Button, "Undo last move", false, false, false}});
    Deal();
    ClickSlot(5);
    // After the 2 is played, slot 5 is hidden but keeps its card's name. Free cards, the stock and
    // the undo button are focusable and enabled. A covered card, like slot 3, is neither.
    check({{"img_row1_5", R::Button, "2 of Spades", false, false, false},
           {"img_row1_4", R::Button, "3 of Spades", true, true, true},
           {"img_row1_3", R::Button, "4 of Spades", false, false, true},
           {"img_row1_10", R::Button, "7 of Spades", true, true, true},
           {"img_deck", R::Button, "Stock, 16 cards", true, true, true},
           {"img_dealt", R::StaticText, "Discard pile: 2 of Spades", false, true, true},
           {"img_undo", R::Button, "Undo last move", true, true, true}});

    // The board holds its 35 places, the stock, the pile, the counter and the undo button;
    // nothing unnamed, no picture holder, no focus mark.
    QAccessibleInterface* surface = Of(board_->centralWidget());
    EXPECT_EQ(surface->text(QAccessible::Name), QStringLiteral("Board"));
    EXPECT_EQ(Of(Counter())->text(QAccessible::Description),
              QStringLiteral("Cards left in the stock"));
    // 35 slots plus the stock, pile, counter and undo button: 39 children, each with a name.
    ASSERT_EQ(surface->childCount(), kSlotCount + 4);
    for (int i = 0; i < surface->childCount(); ++i) {
        EXPECT_FALSE(surface->child(i)->text(QAccessible::Name).isEmpty()) << i;
    }
    // These helper widgets must not exist under the board at all.
    EXPECT_EQ(board_->findChild<QWidget*>(QStringLiteral("img_Card_0")), nullptr);
    EXPECT_EQ(board_->findChild<QWidget*>(QStringLiteral("img_blank")), nullptr);
    EXPECT_EQ(board_->findChild<QWidget*>(QStringLiteral("lbl_splash")), nullptr);
}

TEST_F(AccessibleBoardTest, PressActionsDoWhatAClickDoes) {
    Deal();
    PressThroughAction(Slot(5));
    EXPECT_FALSE(Slot(5)->isVisible());
    EXPECT_EQ(Of(Element(QStringLiteral("img_dealt")))->text(QAccessible::Name),
              QStringLiteral("Discard pile: 2 of Spades"));

    // A card that does not fit: nothing changes.
    PressThroughAction(Slot(10));
    EXPECT_TRUE(Slot(10)->isVisible());

    PressThroughAction(Element(QStringLiteral("img_undo")));
    EXPECT_TRUE(Slot(5)->isVisible());
    EXPECT_EQ(Of(Element(QStringLiteral("img_dealt")))->text(QAccessible::Name),
              QStringLiteral("Discard pile: Ace of Spades"));

    // A stock turn changes both the stock's name and the counter's to 15, and puts a new card on
    // the pile.
    PressThroughAction(Element(QStringLiteral("img_deck")));
    EXPECT_EQ(Of(Element(QStringLiteral("img_deck")))->text(QAccessible::Name),
              QStringLiteral("Stock, 15 cards"));
    EXPECT_EQ(Of(Counter())->text(QAccessible::Name), QStringLiteral("15"));
    const QString pile = Of(Element(QStringLiteral("img_dealt")))->text(QAccessible::Name);
    EXPECT_NE(pile, QStringLiteral("Discard pile: Ace of Spades"));

    // A covered card's press does nothing, as a click on it does nothing.
    PressThroughAction(Slot(3));
    EXPECT_TRUE(Slot(3)->isVisible());
    // Compared with the pile's name after the turn, so nothing went onto the pile.
    EXPECT_EQ(Of(Element(QStringLiteral("img_dealt")))->text(QAccessible::Name), pile);
}

// Each action is said once through a notification that shows nothing; the elements' texts say
// what the eye sees when the focus comes to them.
TEST_F(AccessibleBoardTest, EachActionIsSaidAndTheFocusTellsTheRest) {
    auto* announcer = board_->findChild<Announcer*>();
    ASSERT_NE(announcer, nullptr);
    EXPECT_EQ(Of(announcer)->role(), QAccessible::Notification);
    // Runs the action, then checks that exactly one new phrase was said, that the announcer's name
    // is that phrase, and that the announcer takes no space on screen.
    const auto said = [&](const std::function<void()>& action, const char* phrase) {
        SCOPED_TRACE(phrase);
        const int before = announcer->PhrasesSaid();
        action();
        EXPECT_EQ(announcer->PhrasesSaid(), before + 1) << "said once";
        EXPECT_EQ(Of(announcer)->text(QAccessible::Name), QString::fromLatin1(phrase));
        EXPECT_TRUE(announcer->size().isEmpty()) << "nothing to see";
    };
    const auto description = [&](QWidget* element) {
        return Of(element)->text(QAccessible::Description).toStdString();
    };
    ImageElement* stock = Element(QStringLiteral("img_deck"));
    ImageElement* undo = Element(QStringLiteral("img_undo"));

    said([&] { Deal(); }, "Ace of Spades on the pile, 16 cards in the stock.");
    EXPECT_EQ(description(Slot(5)), "fits on Ace of Spades");
    EXPECT_EQ(description(Slot(10)), "does not fit on Ace of Spades");
    EXPECT_EQ(description(Slot(4)), "covered");
    EXPECT_EQ(description(stock), "Ace of Spades on the pile");
    // A misfit is said each time, whether clicked or pressed through the action, so the repeated
    // phrase counts anew.
    said([&] { ClickSlot(10); }, "7 of Spades does not fit on Ace of Spades.");
    said([&] { PressThroughAction(Slot(10)); }, "7 of Spades does not fit on Ace of Spades.");
    said([&] { ClickSlot(5); }, "2 of Spades onto the pile, 3 of Spades free.");
    EXPECT_EQ(description(Slot(4)), "fits on 2 of Spades");
    // After a play, the undo button describes the pile's card.
    EXPECT_EQ(description(undo), "2 of Spades on the pile");
    said([&] { QTest::mouseClick(undo, Qt::LeftButton); },
         "2 of Spades back on the board, Ace of Spades on the pile.");
    said([&] { ClickStock(); }, "Ace of Diamonds on the pile, 15 cards left.");
    EXPECT_EQ(Of(stock)->text(QAccessible::Name), QStringLiteral("Stock, 15 cards"));

    // A press that does nothing says nothing.
    const int before = announcer->PhrasesSaid();
    ClickSlot(4);
    EXPECT_EQ(announcer->PhrasesSaid(), before);
}

// A press through assistive technology runs after the request has returned, and not at all while
// a modal window other than the board has the program; the board's menu commands likewise.
TEST_F(AccessibleBoardTest, NoPressGetsPastAModalWindow) {
    Deal();
    PressThroughAction(Slot(5));
    ASSERT_TRUE(Element(QStringLiteral("img_undo"))->isVisible());

    QAccessibleActionInterface* card = Of(Slot(4))->actionInterface();
    // doAction returns before the press has run; processEvents then lets it through.
    card->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Slot(4)->isVisible()) << "the press ran before the request returned";
    QApplication::processEvents();
    EXPECT_FALSE(Slot(4)->isVisible());
    PressThroughAction(Element(QStringLiteral("img_undo")));
    ASSERT_TRUE(Slot(4)->isVisible());

    // Each entry opens a modal window: the rules, example and about windows, and a message box.
    const struct {
        const char* name;
        std::function<void()> open;
    } modals[] = {
        {"rules", [this] { board_->mnu_rules_Click(); }},
        {"example", [this] { board_->mnu_example_Click(); }},
        {"about", [this] { board_->mnu_about_Click(); }},
        {"message", [this] { ShowMessage(board_.get(), QStringLiteral("a message")); }},
    };
    for (const auto& modal : modals) {
        SCOPED_TRACE(modal.name);
        GameState before;
        bool pressed = false;
        // The single-shot runs inside the modal window's own loop, since open returns only once
        // the window has closed.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            before = board_->game().State();  // as the window's opening left it
            // Presses on a free card, the stock and the undo button are all tried while the window
            // is up, and so is every menu command.
            for (QWidget* element : {static_cast<QWidget*>(Slot(4)),
                                     static_cast<QWidget*>(Element(QStringLiteral("img_deck"))),
                                     static_cast<QWidget*>(Element(QStringLiteral("img_undo")))}) {
                Of(element)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
            for (const char* item :
                 {"mnu_deal", "mnu_rules", "mnu_example", "mnu_about", "mnu_exit"}) {
                Action(item)->trigger();
            }
            // 20 ms lets any queued press run, so a press that slipped past the window would show
            // in the state.
            QTest::qWait(20);
            pressed = true;
            EXPECT_EQ(QApplication::activeModalWidget(), window) << "no other window opened";
            window->close();
        });
        modal.open();
        // The single-shot ran, so the checks inside it happened.
        EXPECT_TRUE(pressed);
        // Any press still queued runs now, and the state must still equal the snapshot taken
        // inside the window.
        QApplication::processEvents();
        EXPECT_TRUE(board_->game().State() == before) << "the game changed behind the modal window";
        EXPECT_TRUE(board_->isVisible());
    }
}

// A key clicks on its release, once its own press came to the same card alone and fresh: keys
// with a modifier belong to other commands, a held key acts once, and a key whose press went
// elsewhere (or came before the window did) clicks nothing.
TEST_F(KeyboardTest, OnlyTheReleaseOfAPlainFreshPressActs) {
    struct Key {
        bool press;  // else a release
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        int at;  // the slot whose card gets it
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int at = 5) {
        return Key{true, key, modifiers, false, at};
    };
    const auto release = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int at = 5) {
        return Key{false, key, modifiers, false, at};
    };
    // Auto-repeat events for Space on slot 5: a press when down is true, a release otherwise.
    const auto repeat = [](bool down) { return Key{down, Qt::Key_Space, {}, true, 5}; };
    struct Row {
        const char* why;
        std::vector<Key> keys;
        bool plays;
    };
    const std::vector<Row> rows = {
        {"a press alone", {press(Qt::Key_Space)}, false},
        {"a press and its release", {press(Qt::Key_Space), release(Qt::Key_Space)}, true},
        {"Return", {press(Qt::Key_Return), release(Qt::Key_Return)}, true},
        {"a release alone", {release(Qt::Key_Space)}, false},
        {"a release after another key's press",
         {press(Qt::Key_Return), release(Qt::Key_Space)},
         false},
        {"a press held with repeats",
         {press(Qt::Key_Space), repeat(false), repeat(true), repeat(false), repeat(true),
          release(Qt::Key_Space)},
         true},
        {"repeats of a key held from before",
         {repeat(true), repeat(false), repeat(true), release(Qt::Key_Space)},
         false},
        {"Ctrl", {press(Qt::Key_Space, Qt::ControlModifier), release(Qt::Key_Space)}, false},
        {"Alt", {press(Qt::Key_Return, Qt::AltModifier), release(Qt::Key_Return)}, false},
        {"Shift", {press(Qt::Key_Space, Qt::ShiftModifier), release(Qt::Key_Space)}, false},
        {"Meta", {press(Qt::Key_Space, Qt::MetaModifier), release(Qt::Key_Space)}, false},
        {"a press that came to another card",
         {press(Qt::Key_Space, {}, 10), release(Qt::Key_Space, {}, 5)},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row deals anew, so every row starts from the same dealt board.
        Press(QStringLiteral("Deal"));
        const GameState dealt = board_->game().State();
        for (const Key& key : row.keys) {
            // The card is given the focus before each event, so the event comes to the card that
            // has the focus.
            Slot(key.at)->setFocus(Qt::TabFocusReason);
            QKeyEvent event(key.press ? QEvent::KeyPress : QEvent::KeyRelease, key.key,
                            key.modifiers,
                            key.key == Qt::Key_Space ? QStringLiteral(" ") : QString(), key.repeat);
            QApplication::sendEvent(Slot(key.at), &event);
        }
        // Slot 5's 2 of Spades is hidden exactly when the row plays.
        ASSERT_EQ(Slot(5)->isVisible(), !row.plays);
        if (!row.plays) {
            EXPECT_TRUE(board_->game().State() == dealt) << "the game changed";
        } else {
            // Rank 2 on the pile means the 2 went onto the Ace and nothing more.
            EXPECT_EQ(vars().TopRank, 2) << "one card played, and only one";
        }
    }
}

// The winning card's key opens the win window on its release, never from inside its press.
TEST_F(KeyboardTest, TheLastCardWinsOnTheKeysRelease) {
    const WinnableDeal deal = ChainDeal(nullptr);
    Press(QStringLiteral("Deal"));
    // Every move but the last is made with the mouse; a 0 in the plan is a stock turn.
    for (std::size_t i = 0; i + 1 < deal.plan.size(); ++i) {
        if (deal.plan[i] == 0) {
            ClickStock();
        } else {
            ClickSlot(deal.plan[i]);
        }
    }
    ImageElement* last = Slot(deal.plan.back());
    ASSERT_TRUE(last->isVisible());
    last->setFocus(Qt::TabFocusReason);
    // The press alone must not play the winning card.
    QTest::keyPress(last, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(winWindows_, 0);
    EXPECT_EQ(vars().GameOver, kFalse);
    EXPECT_TRUE(last->isVisible());
    // The release plays it, and by the time the release returns the watcher has seen and counted
    // the win window.
    QTest::keyRelease(last, Qt::Key_Return);
    EXPECT_EQ(winWindows_, 1);
    EXPECT_EQ(vars().GameOver, kTrue);
}

TEST_F(AccessibleBoardTest, TheFocusStateFollowsPlay) {
    Deal();
    board_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(board_.get()));
    // Tab from the active window puts the focus on slot 5, the first free card.
    QTest::keyClick(board_.get(), Qt::Key_Tab);
    ASSERT_TRUE(Slot(5)->hasFocus());
    EXPECT_TRUE(Of(Slot(5))->state().focused);
    // Space plays the 2. The focus moves to slot 4, the card it uncovered, and the played slot can
    // no longer take the focus.
    QTest::keyClick(Slot(5), Qt::Key_Space);
    ASSERT_TRUE(Slot(4)->hasFocus());
    EXPECT_TRUE(Of(Slot(4))->state().focused);
    EXPECT_FALSE(Of(Slot(5))->state().focused);
    EXPECT_FALSE(Of(Slot(5))->state().focusable);
}

}  // namespace
}  // namespace tollvane
