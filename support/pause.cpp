#include "support/pause.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace tollvane {

void Pause(float seconds) {
    if (!(seconds > 0)) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    // A day at most keeps the deadline and the timer's milliseconds in range.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(seconds, 86400.0f)));
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        timedOut = false;
        timer.start(left);
        loop.exec();
        if (!timedOut) {
            // The application is quitting: its exit ends every event loop, ours included.
            return;
        }
    }
}

}  // namespace tollvane
