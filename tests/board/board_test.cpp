#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "board/board_geometry.h"
#include "board/frm_board.h"
#include "board/image_element.h"
#include "tests/common/deals.h"
#include "tests/common/recording_sound_player.h"

namespace tollvane {
namespace {

class BoardTest : public testing::Test {
  protected:
    // Columns are played bottom to top, left to right: 2 up to King, a stock Ace, 2 up to King,
    // a stock Ace, 2 up to Queen.
    BoardTest() : deck_(DrawsFor(ChainDeal(nullptr).deck)) {}

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        services_.programFolder = folder_.path().toStdString();
        board_ = std::make_unique<frm_board>(services_, deck_);
        board_->Form_Load();
        board_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board_.get()));
    }
    void TearDown() override { board_.reset(); }

    ImageElement* Element(const QString& name) {
        auto* element = board_->findChild<ImageElement*>(name);
        EXPECT_NE(element, nullptr) << name.toStdString();
        return element;
    }
    ImageElement* Slot(int s) { return Element(QStringLiteral("img_row1_%1").arg(s)); }
    QLabel* Counter() { return board_->findChild<QLabel*>(QStringLiteral("lbl_counter")); }
    QAction* Action(const char* name) {
        return board_->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Clicks in the strip of a slot that no lower card covers.
    void ClickSlot(int s) { QTest::mouseClick(Slot(s), Qt::LeftButton, {}, QPoint(36, 20)); }
    void ClickStock() { QTest::mouseClick(Element(QStringLiteral("img_deck")), Qt::LeftButton); }
    void Deal() { Action("mnu_deal")->trigger(); }

    QTemporaryDir folder_;
    RecordingSoundPlayer player_;
    WindowServices services_{player_, {}};
    ScriptedRandom deck_;
    std::unique_ptr<frm_board> board_;
    const Module1& vars() const { return board_->game().Vars(); }
};

TEST_F(BoardTest, ElementsStandWhereTheLayoutPutsThemBeforeAndAfterADeal) {
    struct Row {
        QString name;
        QPoint position;
        QSize atStart;
        QSize afterDeal;
    };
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
    QApplication::processEvents();
    const QImage shot = board_->centralWidget()->grab().toImage();
    for (int column = 1; column <= 7; ++column) {
        SCOPED_TRACE(column);
        const int bottom = column * 5;
        const QPoint corner = SlotPosition(static_cast<std::int16_t>(bottom));
        const QImage above = Slot(bottom - 1)->Picture().toImage();
        const QImage own = Slot(bottom)->Picture().toImage();
        ASSERT_EQ(qAlpha(own.pixel(0, 0)), 0) << "card corners must be transparent";
        // The bottom card's top-left corner lies 40 px down the card above it.
        EXPECT_EQ(shot.pixel(corner), above.pixel(0, 40));
        EXPECT_EQ(shot.pixel(corner + QPoint(36, 50)), own.pixel(36, 50));
    }
}

TEST_F(BoardTest, BeforeTheFirstDealNoClickChangesAnything) {
    EXPECT_EQ(Counter()->text(), QStringLiteral("52"));
    EXPECT_EQ(Element(QStringLiteral("img_deck"))->Picture().toImage(),
              QPixmap(QStringLiteral(":/cards/0.gif")).toImage());
    EXPECT_TRUE(Element(QStringLiteral("img_dealt"))->Picture().isNull());
    EXPECT_FALSE(Element(QStringLiteral("img_undo"))->isVisible());
    EXPECT_EQ(vars().GameOver, kTrue);

    const BoardModel board = board_->game().Board();
    const Module1 before = vars();
    for (int s : {1, 5, 18, 35}) {
        ClickSlot(s);
    }
    ClickStock();
    QTest::mouseClick(board_->centralWidget(), Qt::LeftButton, {}, kUndoPosition + QPoint(5, 5));
    EXPECT_EQ(board_->game().Board(), board);
    EXPECT_EQ(vars().Deck, before.Deck);
    EXPECT_EQ(vars().TopRank, before.TopRank);
    EXPECT_EQ(Counter()->text(), QStringLiteral("52"));
}

TEST_F(BoardTest, AGameThroughTheMouse) {
    Deal();
    EXPECT_EQ(Counter()->text(), QStringLiteral("16"));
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
    EXPECT_EQ(vars().TopRank, 2);

    // Slot 10 holds a 7: no fit on a 2.
    ClickSlot(10);
    EXPECT_TRUE(Slot(10)->isVisible());
    EXPECT_EQ(vars().TopRank, 2);

    QTest::mouseClick(Element(QStringLiteral("img_undo")), Qt::LeftButton);
    EXPECT_TRUE(Slot(5)->isVisible());
    EXPECT_FALSE(Element(QStringLiteral("img_undo"))->isVisible());
    EXPECT_EQ(vars().TopRank, 1);

    ClickSlot(5);
    ClickStock();
    EXPECT_FALSE(Element(QStringLiteral("img_undo"))->isVisible());
    EXPECT_EQ(Counter()->text(), QStringLiteral("15"));
    for (int i = 0; i < 15; ++i) {
        ClickStock();
    }
    EXPECT_EQ(Counter()->text(), QStringLiteral("0"));
    EXPECT_FALSE(Element(QStringLiteral("img_deck"))->isVisible());
}

TEST_F(BoardTest, UndoButtonShowsTheHandAndTakesOnlyAClickThatEndsOnIt) {
    Deal();
    ClickSlot(5);
    ImageElement* undo = Element(QStringLiteral("img_undo"));
    ASSERT_TRUE(undo->isVisible());
    EXPECT_EQ(undo->toolTip(), QStringLiteral("Undo last move"));
    EXPECT_EQ(undo->cursor().shape(), Qt::BitmapCursor);
    EXPECT_NE(undo->cursor().hotSpot(), QPoint(0, 0));
    EXPECT_EQ(board_->centralWidget()->cursor().shape(), Qt::ArrowCursor);

    QTest::mousePress(undo, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(undo, QPoint(60, 10));
    QTest::mouseRelease(undo, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(undo->isVisible());
    EXPECT_FALSE(Slot(5)->isVisible());
}

TEST_F(BoardTest, PlayingAllThirtyFiveCardsShowsTheWinWindowOnce) {
    int winWindows = 0;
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
        for (int s = column * 5; s > column * 5 - 5; --s) {
            if (played == 34) {
                QTimer::singleShot(0, closeWinWindow);
            }
            ClickSlot(s);
            ASSERT_FALSE(Slot(s)->isVisible()) << "slot " << s;
            if (++played == 12 || played == 24) {
                ClickStock();
            }
        }
    }
    EXPECT_EQ(winWindows, 1);
    EXPECT_EQ(vars().GameOver, kTrue);
    for (int s = 1; s <= kSlotCount; ++s) {
        EXPECT_FALSE(Slot(s)->isVisible());
    }
    // The undo button stays, but does nothing after a win.
    ImageElement* undo = Element(QStringLiteral("img_undo"));
    EXPECT_TRUE(undo->isVisible());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_FALSE(Slot(31)->isVisible());
}

TEST_F(BoardTest, MenusCarryTheirCaptionsAndAccessKeys) {
    struct Row {
        const char* name;
        const char* caption;
    };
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
        EXPECT_TRUE(action->shortcut().isEmpty());
        EXPECT_TRUE(action->isEnabled());
    }
    const QList<QAction*> top = board_->menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Help"));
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
    QTest::keyClick(board_.get(), Qt::Key_F, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_D);
    EXPECT_EQ(Counter()->text(), QStringLiteral("16"));
    EXPECT_EQ(vars().GameOver, kFalse);

    Action("mnu_exit")->trigger();
    EXPECT_FALSE(board_->isVisible());
}

}  // namespace
}  // namespace tollvane
