// The floor: the least a Qt Widgets program can do to put a window like the board's on screen,
// a menu bar over one picture.
//
//   tollvane_bench_floor              quits once the picture has been painted
//   tollvane_bench_floor --stay       stays open, untouched
//   tollvane_bench_floor --measure N  prints, from inside: show() to the first frame; a click
//                                     repainting a card-sized patch (median of N); the CPU of
//                                     repainting the whole window (median of N); then quits

#include <time.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The end of the outermost event that painted something: the frame has gone to the screen.
class FloorApp final : public QApplication {
  public:
    using QApplication::QApplication;
    Clock::time_point lastFrame{};

    bool notify(QObject* receiver, QEvent* event) override {
        ++depth_;
        painted_ = painted_ || event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (--depth_ == 0 && painted_) {
            painted_ = false;
            lastFrame = Clock::now();
        }
        return result;
    }

  private:
    int depth_ = 0;
    bool painted_ = false;
};

class Picture final : public QWidget {
  public:
    explicit Picture(bool quitWhenPainted)
        : picture_(QStringLiteral(":/floor/background.jpg")), quit_(quitWhenPainted) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawPixmap(0, 0, picture_);
        if (quit_ && !painted_) {
            // A moment on screen lets the benchmark see the frame before the window goes.
            QTimer::singleShot(250, qApp, &QCoreApplication::quit);
        }
        painted_ = true;
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        update(QRect(event->position().toPoint(), QSize(72, 100)));
    }

  private:
    QPixmap picture_;
    bool quit_;
    bool painted_ = false;
};

bool WaitForFrame(FloorApp& app, Clock::time_point since) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    QTimer wake;
    wake.start(5);
    while (app.lastFrame <= since) {
        if (Clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int Measure(FloorApp& app, QMainWindow& window, Picture& picture, int rounds) {
    const auto shown = Clock::now();
    window.show();
    if (!WaitForFrame(app, shown)) {
        std::fputs("tollvane_bench_floor: no first frame\n", stderr);
        return 1;
    }
    std::printf("show_ms %.3f\n", Ms(shown, app.lastFrame));
    std::vector<double> click;
    std::vector<double> fullCpu;
    for (int i = -3; i < rounds; ++i) {
        const QPointF at(40 + 74 * (i & 7), 5 + 40 * (i & 3));
        const auto start = Clock::now();
        QMouseEvent press(QEvent::MouseButtonPress, at, picture.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, picture.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picture, &press);
        QApplication::sendEvent(&picture, &release);
        WaitForFrame(app, start);
        const double clickMs = Ms(start, app.lastFrame);

        const double cpu = ProcessCpuMs();
        const auto full = Clock::now();
        window.update();
        picture.update();
        WaitForFrame(app, full);
        if (i >= 0) {
            click.push_back(clickMs);
            fullCpu.push_back(ProcessCpuMs() - cpu);
        }
    }
    std::printf("click_ms %.3f\n", Median(click));
    std::printf("repaint_cpu_ms %.3f\n", Median(fullCpu));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool stay = argc == 2 && std::strcmp(argv[1], "--stay") == 0;
    const int rounds = argc == 3 && std::strcmp(argv[1], "--measure") == 0 ? std::atoi(argv[2]) : 0;
    int qtArgc = 1;
    FloorApp app(qtArgc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.menuBar()->setNativeMenuBar(false);
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Exit"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto* picture = new Picture(!stay && rounds == 0);
    window.setCentralWidget(picture);
    picture->setFixedSize(605, 405);
    if (rounds > 0) {
        return Measure(app, window, *picture, rounds);
    }
    window.show();
    return QApplication::exec();
}
