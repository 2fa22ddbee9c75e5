// tollvane_playthrough [--folder DIR] [--mode MODE]: starts the game as the program does (splash,
// hidden board, the real windows and sound) from DIR as the program's folder, and plays it
// through the windows' own elements. Prints what it did as key=value pairs on one line; exits 0
// when the game was playable throughout and no message box came up, 1 otherwise.
//
// Modes:
//   play          click the splash's arrow, deal, play a move, undo it, win a game, read both
//                 help texts, open the example, deal again, turn the whole stock, Exit
//   hammer        hundreds of random clicks on slots, stock, undo and Deal, during the deal's
//                 pause and between deals, then play
//   deals:N       N deals, each with a move, an undo and a stock card, the deal's pause only
//                 handling pending events; reports the resident memory after 10 deals and after N
//   hold:MOMENT   go to MOMENT (splash, deal-pause, applause, help), print "holding MOMENT" and
//                 wait there for a signal; exit 3 when none comes

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/frm_board.h"
#include "board/image_element.h"
#include "support/program_folder.h"
#include "support/sound.h"
#include "tests/common/deals.h"
#include "tests/common/game_invariants.h"
#include "windows/windows.h"

namespace tollvane::reliability {
namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw Failure(what);
    }
}

// What the program holds on the heap. Resident memory would also count library pages first
// touched late and the arenas of threads that start late, which is the machine's doing: on a
// loaded machine it rose 5.5% over a thousand deals while the heap stayed flat.
long HeapKilobytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// Counts every message box that comes up and answers it, so that none blocks the run.
class MessageWatch final : public QObject {
  public:
    MessageWatch() { qApp->installEventFilter(this); }

    std::vector<std::string> texts;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                texts.push_back(box->text().toStdString());
                QTimer::singleShot(0, box, [box = QPointer<QMessageBox>(box)] {
                    if (box) {
                        box->done(QMessageBox::Ok);
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Says where the driver is and waits there, handling events, for a signal to end the process.
[[noreturn]] void Hold(const char* moment) {
    std::printf("holding %s\n", moment);
    std::fflush(stdout);
    QTest::qWait(20000);
    std::fprintf(stderr, "playthrough: no signal came while holding %s\n", moment);
    std::_Exit(3);
}

class Driver {
  public:
    Driver(std::string mode, std::string folder)
        : mode_(std::move(mode)), services_{player_, std::move(folder)}, rng_(20240611) {
        const WinnableDeal deal = ChainDeal(&rng_);
        deck_ = deal.deck;
        plan_ = deal.plan;
        scripted_.SetDraws(DrawsFor(deck_));
    }

    // Start-up as main() does it; false when the splash refused to go on.
    bool Start() {
        random_ = mode_ == "hammer" ? static_cast<RandomSource*>(&seeded_) : &scripted_;
        // Many deals in a row need the windows' work, not the wall-clock wait of each deal.
        if (mode_.rfind("deals:", 0) == 0) {
            services_.pause = [](float) { QApplication::processEvents(); };
        }
        return StartWithSplash(services_, [this]() -> QWidget* {
            board_ = std::make_unique<frm_board>(services_, *random_);
            board_->Form_Load();
            return board_.get();
        });
    }

    // Runs the mode from inside the event loop; the return is the exit status.
    int Run() {
        try {
            EnterGame();
            if (mode_ == "play") {
                Play();
            } else if (mode_ == "hammer") {
                Hammer();
                Play();
            } else if (mode_.rfind("deals:", 0) == 0) {
                ManyDeals(std::atoi(mode_.c_str() + 6));
            } else if (mode_.rfind("hold:", 0) == 0) {
                HoldAt(mode_.substr(5));
            } else {
                throw Failure("unknown mode " + mode_);
            }
        } catch (const Failure& failure) {
            std::fprintf(stderr, "playthrough: %s\n", failure.what());
            if (board_) {
                std::fprintf(stderr, "%s\n", StateText(board_->game().State()).c_str());
            }
            return 1;
        }
        return 0;
    }

    void Report(const MessageWatch& messages) const {
        std::printf(
            "playthrough: mode=%s deals=%d moves=%d undos=%d stock=%d wins=%d clicks=%d "
            "rules_chars=%lld about_chars=%lld deal_sound_bytes=%zu heap_after_10=%ld "
            "heap_at_end=%ld messages=%zu\n",
            mode_.c_str(), deals_, moves_, undos_, stock_, wins_, clicks_, rulesChars_, aboutChars_,
            board_ ? DealSoundBytes() : dealSoundBytes_, heap10_, heapEnd_, messages.texts.size());
        for (const std::string& text : messages.texts) {
            std::printf("message: %s\n", text.c_str());
        }
    }

    void Close() {
        if (board_) {
            dealSoundBytes_ = DealSoundBytes();
        }
        board_.reset();
    }

    // True when the run ended with the Exit command, which ends the program by itself.
    bool ExitedByMenu() const { return exitByMenu_; }

  private:
    std::size_t DealSoundBytes() const {
        const auto& sound = board_->game().Vars().DealSound;
        return sound != nullptr ? sound->size() : 0;
    }
    ImageElement* Element(const QString& name) {
        auto* element = board_->findChild<ImageElement*>(name);
        Require(element != nullptr, "no element " + name.toStdString());
        return element;
    }
    ImageElement* Slot(int s) { return Element(QStringLiteral("img_row1_%1").arg(s)); }
    QString Counter() { return board_->findChild<QLabel*>(QStringLiteral("lbl_counter"))->text(); }
    void Trigger(const char* action) {
        auto* found = board_->findChild<QAction*>(QString::fromLatin1(action));
        Require(found != nullptr, std::string("no menu item ") + action);
        found->trigger();
    }
    // A click in the strip of the slot that no lower card covers.
    void ClickSlot(int s) {
        ++clicks_;
        QTest::mouseClick(Slot(s), Qt::LeftButton, {}, QPoint(36, 20));
    }
    void ClickStock() {
        ++clicks_;
        QTest::mouseClick(Element(QStringLiteral("img_deck")), Qt::LeftButton);
    }
    void ClickUndo() {
        ++clicks_;
        QTest::mouseClick(Element(QStringLiteral("img_undo")), Qt::LeftButton, {}, QPoint(13, 13));
    }

    void CheckState(const char* when) {
        const std::string broken = CheckGameState(board_->game().State());
        Require(broken.empty(), std::string(when) + ": " + broken);
    }

    // Runs `act` on the modal window named `name` once it is up, from a timer that fires inside
    // the window's own loop. Up means active, as a player finds it; or, since which window gets
    // the focus is the window manager's call (without one an X server now and then leaves it
    // nowhere), exposed for a second. Acting the moment a window is exposed is quicker than any
    // player, and Qt 6.4's Wayland plugin was seen to crash closing a window that early.
    static void WhenModal(const QString& name, std::function<void(QWidget*)> act) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        auto check = [poll, name, act, deadline = QDeadlineTimer(30000),
                      exposed = QElapsedTimer()]() mutable {
            QWidget* modal = QApplication::activeModalWidget();
            const bool shown = modal != nullptr && modal->objectName() == name &&
                               modal->windowHandle() != nullptr &&
                               modal->windowHandle()->isExposed();
            if (shown && !exposed.isValid()) {
                exposed.start();
            }
            if (shown && (modal->isActiveWindow() || exposed.hasExpired(1000))) {
                poll->stop();
                poll->deleteLater();
                act(modal);
            } else if (deadline.hasExpired()) {
                poll->stop();
                poll->deleteLater();
                std::fprintf(stderr, "playthrough: %s never came up\n", qPrintable(name));
                std::_Exit(1);
            }
        };
        QObject::connect(poll, &QTimer::timeout, std::move(check));
        poll->start();
    }

    static void ClickButton(QWidget* window, const char* name) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        if (button == nullptr) {
            std::fprintf(stderr, "playthrough: no button %s\n", name);
            std::_Exit(1);
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void EnterGame() {
        QWidget* splash = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("frm_splash")) {
                splash = window;
            }
        }
        Require(splash != nullptr, "no splash window");
        Require(QTest::qWaitForWindowExposed(splash), "the splash never showed");
        if (mode_ == "hold:splash") {
            Hold("splash");
        }
        auto* arrow = splash->findChild<QWidget*>(QStringLiteral("Image1"));
        Require(arrow != nullptr, "no arrow on the splash");
        QPointer<QWidget> splashAlive(splash);
        QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(26, 23));
        Require(board_ && board_->isVisible(), "the arrow did not show the board");
        QApplication::processEvents();
        Require(splashAlive.isNull() || !splashAlive->isVisible(), "the splash stayed");
        Require(Counter() == QStringLiteral("52"), "counter before the first deal");
    }

    void Deal() {
        Trigger("mnu_deal");
        ++deals_;
        Require(!board_->game().Dealing(), "the deal did not finish");
        Require(Counter() == QStringLiteral("16"), "counter after a deal");
        for (int s = 1; s <= kSlotCount; ++s) {
            Require(Slot(s)->isVisible() && !Slot(s)->Picture().isNull(),
                    "slot " + std::to_string(s) + " after a deal");
        }
        CheckState("after a deal");
    }

    // Plays the winnable deal through its plan, undoing and replaying its first move, and
    // closes the win window from inside it.
    void PlayToWin() {
        Deal();
        bool winWindow = false;
        for (std::size_t step = 0; step < plan_.size(); ++step) {
            const std::int16_t s = plan_[step];
            if (s == 0) {
                ClickStock();
                ++stock_;
                continue;
            }
            if (step + 1 == plan_.size()) {
                WhenModal(QStringLiteral("frm_win"), [&](QWidget* window) {
                    winWindow = true;
                    if (mode_ == "hold:applause") {
                        Hold("applause");
                    }
                    ClickButton(window, "btn_OK");
                });
            }
            ClickSlot(s);
            ++moves_;
            Require(!Slot(s)->isVisible(), "planned move to slot " + std::to_string(s));
            if (step == 0) {
                Require(Element(QStringLiteral("img_undo"))->isVisible(), "no undo button");
                ClickUndo();
                ++undos_;
                Require(Slot(s)->isVisible(), "undo did not bring the card back");
                CheckState("after undo");
                ClickSlot(s);
                Require(!Slot(s)->isVisible(), "replaying the undone move");
            }
            CheckState("during play");
        }
        Require(winWindow, "no win window");
        Require(board_->game().Vars().GameOver == kTrue, "the game did not end");
        ++wins_;
    }

    void ReadHelp() {
        WhenModal(QStringLiteral("frm_help"), [this](QWidget* window) {
            if (mode_ == "hold:help") {
                Hold("help");
            }
            auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("txt_help"));
            rulesChars_ = text->toPlainText().size();
            ClickButton(window, "btn_help5");
            aboutChars_ = text->toPlainText().size();
            ClickButton(window, "btn_help4");
        });
        Trigger("mnu_rules");
        WhenModal(QStringLiteral("frm_help"),
                  [](QWidget* window) { ClickButton(window, "btn_help4"); });
        Trigger("mnu_about");
        WhenModal(QStringLiteral("ScrollerForm"), [](QWidget* window) { window->close(); });
        Trigger("mnu_example");
        Require(QApplication::activeModalWidget() == nullptr, "a window stayed open");
    }

    void TurnWholeStock() {
        Deal();
        for (int i = 0; i < 16; ++i) {
            ClickStock();
            ++stock_;
        }
        Require(Counter() == QStringLiteral("0"), "counter after the whole stock");
        Require(!Element(QStringLiteral("img_deck"))->isVisible(), "empty stock still shown");
        CheckState("after the whole stock");
    }

    void Play() {
        PlayToWin();
        ReadHelp();
        TurnWholeStock();
        // Exit closes the board; with no window left the program ends.
        QTimer::singleShot(10000, [] {
            std::fprintf(stderr, "playthrough: Exit did not end the program\n");
            std::_Exit(1);
        });
        Trigger("mnu_exit");
        Require(!board_->isVisible(), "Exit left the board open");
        exitByMenu_ = true;
    }

    // Random clicks, from a timer that keeps firing inside the deal's pause. A second timer
    // plays the player who closes the win window when a random click wins.
    void Hammer() {
        std::mt19937_64 rng(7);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        closer.start(5);
        QTimer hammer;
        QObject::connect(&hammer, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != nullptr) {
                return;
            }
            const int roll = static_cast<int>(rng() % 10);
            if (roll == 0) {
                ++clicks_;
                Trigger("mnu_deal");
            } else if (roll == 1) {
                if (Element(QStringLiteral("img_deck"))->isVisible()) {
                    ClickStock();
                }
            } else if (roll == 2) {
                if (Element(QStringLiteral("img_undo"))->isVisible()) {
                    ClickUndo();
                }
            } else {
                const int s = 1 + static_cast<int>(rng() % kSlotCount);
                if (Slot(s)->isVisible()) {
                    ClickSlot(s);
                }
            }
        });
        hammer.start(1);
        for (int round = 0; round < 15; ++round) {
            Trigger("mnu_deal");
            ++deals_;
            QTest::qWait(30);
            CheckState("while hammering");
        }
        hammer.stop();
        closer.stop();
        QApplication::processEvents();
        CheckState("after hammering");
        Require(clicks_ >= 300, "only " + std::to_string(clicks_) + " clicks");
        // The board keeps the random source it was made with: from now on it replays the
        // planned deck.
        seeded_.Replay(DrawsFor(deck_));
    }

    void ManyDeals(int count) {
        Require(count >= 10, "deals:N needs N of at least 10");
        for (int i = 1; i <= count; ++i) {
            Deal();
            ClickSlot(plan_[0]);
            ++moves_;
            ClickUndo();
            ++undos_;
            ClickStock();
            ++stock_;
            QApplication::processEvents();
            if (i == 10) {
                heap10_ = HeapKilobytes();
            }
        }
        heapEnd_ = HeapKilobytes();
        CheckState("after the deals");
    }

    void HoldAt(const std::string& moment) {
        if (moment == "deal-pause") {
            // Fires inside the deal's pause.
            QTimer::singleShot(50, [] { Hold("deal-pause"); });
            Trigger("mnu_deal");
            throw Failure("the deal's pause ended without the hold");
        }
        if (moment == "applause") {
            PlayToWin();
        } else if (moment == "help") {
            ReadHelp();
        }
        throw Failure("cannot hold at " + moment);
    }

    // Seeded draws that can be switched to a fixed script.
    class SwitchableRandom final : public RandomSource {
      public:
        void Reseed() override { next_ = 0; }
        float Draw() override {
            if (!script_.empty()) {
                return next_ < script_.size() ? script_[next_++] : 0.0f;
            }
            return seeded_.Draw();
        }
        void Replay(std::vector<float> script) {
            script_ = std::move(script);
            next_ = 0;
        }

      private:
        StreamRandom seeded_{99};
        std::vector<float> script_;
        std::size_t next_ = 0;
    };

    std::string mode_;
    ServerSoundPlayer player_;
    WindowServices services_;
    std::mt19937_64 rng_;
    std::vector<Card> deck_;
    std::vector<std::int16_t> plan_;
    ScriptedRandom scripted_;
    SwitchableRandom seeded_;
    RandomSource* random_ = nullptr;
    std::unique_ptr<frm_board> board_;
    int deals_ = 0;
    int moves_ = 0;
    int undos_ = 0;
    int stock_ = 0;
    int wins_ = 0;
    int clicks_ = 0;
    long long rulesChars_ = -1;
    long long aboutChars_ = -1;
    long heap10_ = -1;
    long heapEnd_ = -1;
    bool exitByMenu_ = false;
    std::size_t dealSoundBytes_ = 0;  // kept for the report once the board is gone
};

}  // namespace
}  // namespace tollvane::reliability

int main(int argc, char** argv) {
    using namespace tollvane::reliability;
    std::string mode = "play";
    std::string folder = tollvane::ProgramFolder();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--mode") {
            mode = argv[i + 1];
        } else if (option == "--folder") {
            folder = argv[i + 1];
        }
    }
    QApplication app(argc, argv);
    MessageWatch messages;
    Driver driver(mode, folder);
    if (!driver.Start()) {
        driver.Report(messages);
        std::fprintf(stderr, "playthrough: the splash refused to start\n");
        return 1;
    }
    int status = 0;
    QTimer::singleShot(0, [&] {
        status = driver.Run();
        if (status != 0 || !driver.ExitedByMenu()) {
            QApplication::exit(status);
        }
    });
    const int loop = QApplication::exec();
    driver.Close();
    driver.Report(messages);
    if (status == 0 && loop != 0) {
        status = loop;
    }
    return status == 0 && messages.texts.empty() ? 0 : 1;
}
