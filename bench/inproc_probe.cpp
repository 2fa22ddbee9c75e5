// tollvane_bench_inproc: figures that need a clock inside the program. It starts the game the
// way the program does (splash, hidden board) and drives it through its widgets.
//
//   tollvane_bench_inproc board
//       the splash arrow clicked -> the board painted and on its way to the screen
//   tollvane_bench_inproc start
//       where the time goes from main() to the splash's first frame, and any event that took
//       long on the way
//   tollvane_bench_inproc play [--deals N] [--clicks N] [--sounds N] [--silences N]
//       CPU of a deal, a slot click handled and repainted, the PlaySoundData call; then the
//       dealing sound N times after 5 s of silence and 10 times 300 ms apart, each call dated
//       ("sound_asked_after_silence T", "sound_asked_in_play T", CLOCK_MONOTONIC ns) for
//       tollvane_sink_probe, which dates its arrival at the sound server's sink
//
// Prints `key value` lines. Needs a display (the benchmark runs it under Xvfb).

#include <time.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/frm_board.h"
#include "engine/game.h"
#include "engine/module1.h"
#include "engine/shuffle.h"
#include "support/program_folder.h"
#include "support/sound.h"
#include "windows/windows.h"

namespace {

using Clock = std::chrono::steady_clock;
using tollvane::frm_board;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "tollvane_bench_inproc: %s\n", what);
    std::exit(1);
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Notes when the board's frame has been painted and handed to the window system: the end of
// the outermost event whose handling painted a widget of the board.
class BenchApp final : public QApplication {
  public:
    using QApplication::QApplication;

    void Watch(QWidget* window) { watched_ = window; }
    Clock::time_point LastFrame() const { return lastFrame_; }
    // Reports every outermost event that takes longer than `ms`, from now on.
    void ReportSlowEvents(double ms) { slowMs_ = ms; }

    bool notify(QObject* receiver, QEvent* event) override {
        const auto start = Clock::now();
        const auto type = event->type();
        ++depth_;
        if (event->type() == QEvent::Paint && watched_ != nullptr && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->window() == watched_) {
            paintedInside_ = true;
        }
        const bool result = QApplication::notify(receiver, event);
        if (--depth_ == 0) {
            const auto end = Clock::now();
            if (paintedInside_) {
                paintedInside_ = false;
                lastFrame_ = end;
            }
            if (slowMs_ > 0 && Ms(start, end) > slowMs_) {
                std::printf("slow_event %s/%s type %d: %.3f ms\n",
                            receiver->metaObject()->className(), qPrintable(receiver->objectName()),
                            static_cast<int>(type), Ms(start, end));
            }
        }
        return result;
    }

  private:
    QWidget* watched_ = nullptr;
    double slowMs_ = 0;
    int depth_ = 0;
    bool paintedInside_ = false;
    Clock::time_point lastFrame_{};
};

BenchApp* App() {
    return static_cast<BenchApp*>(qApp);
}

// Handles events until the board has shown a frame painted after `since`; false on timeout.
bool WaitForFrame(Clock::time_point since, int timeoutMs = 2000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QTimer wake;
    wake.start(5);  // WaitForMoreEvents would otherwise sleep past the deadline
    while (App()->LastFrame() <= since) {
        if (Clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Sample {
    std::vector<double> values;

    void Add(double value) { values.push_back(value); }
    double Median() const {
        if (values.empty()) {
            return -1;
        }
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t mid = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    }
    double Worst() const {
        return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
    }
};

// The program's start-up, as in its main().
struct Program {
    tollvane::ServerSoundPlayer player;
    const tollvane::WindowServices services{player, tollvane::ProgramFolder()};
    tollvane::ClockRandom random;
    std::unique_ptr<frm_board> board;
    QWidget* splash = nullptr;

    void Start() {
        const bool started = tollvane::StartWithSplash(services, [this]() -> QWidget* {
            board = std::make_unique<frm_board>(services, random);
            board->Form_Load();
            return board.get();
        });
        if (!started) {
            Fail("the program refused to start");
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("frm_splash") && window->isVisible()) {
                splash = window;
            }
        }
        if (splash == nullptr || !QTest::qWaitForWindowExposed(splash)) {
            Fail("the splash did not come up");
        }
        App()->Watch(board.get());
    }

    // Clicks the splash arrow; returns the milliseconds until the board's first frame.
    double EnterGame() {
        auto* arrow = splash->findChild<QWidget*>(QStringLiteral("Image1"));
        if (arrow == nullptr) {
            Fail("the splash has no Image1");
        }
        const auto clicked = Clock::now();
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
        if (!WaitForFrame(clicked)) {
            Fail("the board was not painted after the click on the arrow");
        }
        return Ms(clicked, App()->LastFrame());
    }
};

int RunStart(Clock::time_point mainEntered, Clock::time_point appMade) {
    const auto stage = [&](const char* name, Clock::time_point at) {
        std::printf("stage_%s_ms %.3f\n", name, Ms(mainEntered, at));
    };
    stage("qapplication", appMade);
    App()->ReportSlowEvents(0.5);
    tollvane::ServerSoundPlayer player;
    const tollvane::WindowServices services{player, tollvane::ProgramFolder()};
    tollvane::ClockRandom random;
    std::unique_ptr<frm_board> board;
    QWidget* splash = nullptr;
    const bool started = tollvane::StartWithSplash(services, [&]() -> QWidget* {
        stage("splash_loaded", Clock::now());
        board = std::make_unique<frm_board>(services, random);
        stage("board_made", Clock::now());
        board->Form_Load();
        stage("board_loaded", Clock::now());
        return board.get();
    });
    stage("splash_shown", Clock::now());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frm_splash") && window->isVisible()) {
            splash = window;
        }
    }
    if (!started || splash == nullptr) {
        Fail("the splash did not come up");
    }
    App()->Watch(splash);
    if (!WaitForFrame(Clock::time_point{})) {
        Fail("the splash was not painted");
    }
    stage("splash_painted", App()->LastFrame());
    QTest::qWait(300);
    App()->ReportSlowEvents(0);
    return 0;
}

int RunBoard() {
    Program program;
    program.Start();
    // As a player would: the splash stays up a moment and plays its sound.
    QTest::qWait(300);
    std::printf("board_ms %.3f\n", program.EnterGame());
    return 0;
}

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int RunPlay(int deals, int clicks, int sounds, int silences) {
    Program program;
    program.Start();
    QTest::qWait(300);
    program.EnterGame();
    frm_board& board = *program.board;
    const tollvane::Module1& vars = board.game().Vars();
    QTest::qWait(200);

    // The first PlaySoundData of a run, as the first deal makes it.
    {
        const auto before = Clock::now();
        program.player.PlaySoundData(vars.DealSound);
        std::printf("sound_first_call_ms %.4f\n", Ms(before, Clock::now()));
        QTest::qWait(200);
    }

    auto* deal = board.findChild<QAction*>(QStringLiteral("mnu_deal"));
    if (deal == nullptr) {
        Fail("the board has no mnu_deal");
    }
    Sample dealCpu;
    Sample dealWall;
    const auto dealOnce = [&](bool keep) {
        QTest::qWait(150);  // the previous deal's sound has ended
        const double cpu = ProcessCpuMs();
        const auto start = Clock::now();
        deal->trigger();
        WaitForFrame(start);
        if (keep) {
            dealCpu.Add(ProcessCpuMs() - cpu);
            dealWall.Add(Ms(start, Clock::now()));
        }
    };
    dealOnce(false);
    for (int i = 0; i < deals; ++i) {
        dealOnce(true);
    }

    // Slot clicks over many deals: every card that fits is played until the stock runs out.
    const tollvane::Game& game = board.game();
    Sample click;
    const int warmUp = 5;
    int measured = -warmUp;
    int guard = 0;
    while (measured < clicks && ++guard < 100000) {
        const tollvane::BoardModel& model = game.Board();
        int hidden = 0;
        std::int16_t fit = 0;
        for (std::int16_t s = 1; s <= tollvane::kSlotCount; ++s) {
            const auto& slot = model.img_row1[s];
            hidden += slot.visible ? 0 : 1;
            if (fit == 0 && slot.visible && slot.enabled &&
                tollvane::MoveStep(vars.CardRank[s], vars.TopRank) != 0) {
                fit = s;
            }
        }
        // A winning move would open the win window, a modal loop of its own: deal instead.
        if (fit != 0 && hidden < tollvane::kSlotCount - 1) {
            auto* slot = board.findChild<QWidget*>(QStringLiteral("img_row1_%1").arg(fit));
            const auto start = Clock::now();
            QTest::mouseClick(slot, Qt::LeftButton, {}, QPoint(5, 5));
            if (!WaitForFrame(start)) {
                Fail("a slot click was not repainted");
            }
            if (measured++ >= 0) {
                click.Add(Ms(start, App()->LastFrame()));
            }
        } else if (model.img_deck.visible && model.img_deck.enabled && vars.DeckPosition < 52) {
            auto* stock = board.findChild<QWidget*>(QStringLiteral("img_deck"));
            const auto start = Clock::now();
            QTest::mouseClick(stock, Qt::LeftButton, {}, QPoint(5, 5));
            WaitForFrame(start);
        } else {
            dealOnce(false);
        }
    }

    Sample call;
    for (int i = 0; i < sounds; ++i) {
        const auto before = Clock::now();
        program.player.PlaySoundData(vars.DealSound);
        call.Add(Ms(before, Clock::now()));
        QTest::qWait(3);
    }

    // Dated calls, for the sink probe: after silence, and a card every 300 ms.
    for (int i = 0; i < silences; ++i) {
        QTest::qWait(5000);
        std::printf("sound_asked_after_silence %lld\n", MonotonicNs());
        std::fflush(stdout);
        program.player.PlaySoundData(vars.DealSound);
    }
    QTest::qWait(1000);
    for (int i = 0; i < 10; ++i) {
        std::printf("sound_asked_in_play %lld\n", MonotonicNs());
        std::fflush(stdout);
        program.player.PlaySoundData(vars.DealSound);
        QTest::qWait(300);
    }

    std::printf("deal_cpu_ms %.3f\n", dealCpu.Median());
    std::printf("deal_cpu_worst_ms %.3f\n", dealCpu.Worst());
    std::printf("deal_wall_ms %.3f\n", dealWall.Median());
    std::printf("click_ms %.3f\n", click.Median());
    std::printf("click_worst_ms %.3f\n", click.Worst());
    std::printf("click_count %zu\n", click.values.size());
    std::printf("sound_call_ms %.4f\n", call.Median());
    std::printf("sound_call_worst_ms %.4f\n", call.Worst());
    return 0;
}

int IntOption(int argc, char** argv, const char* name, int fallback) {
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Fail(
            "usage: tollvane_bench_inproc start | board | play [--deals N] [--clicks N] "
            "[--sounds N] [--silences N]");
    }
    const auto mainEntered = Clock::now();
    const std::string mode = argv[1];
    int qtArgc = 1;
    BenchApp app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollvane"));
    const auto appMade = Clock::now();
    int status = 0;
    if (mode == "start") {
        status = RunStart(mainEntered, appMade);
    } else if (mode == "board") {
        status = RunBoard();
    } else if (mode == "play") {
        status =
            RunPlay(IntOption(argc, argv, "--deals", 5), IntOption(argc, argv, "--clicks", 200),
                    IntOption(argc, argv, "--sounds", 200), IntOption(argc, argv, "--silences", 3));
    } else {
        Fail("unknown mode");
    }
    std::fflush(stdout);
    return status;
}
