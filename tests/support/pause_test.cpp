#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "support/pause.h"

namespace tollvane {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

class Receiver : public QObject {
  public:
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

TEST(Pause, NothingOrLessReturnsAtOnceWithoutHandlingEvents) {
    for (const float seconds : {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(seconds);
        Receiver receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        const auto start = Clock::now();
        Pause(seconds);
        EXPECT_LT(Seconds(Clock::now() - start).count(), 0.05);
        EXPECT_EQ(receiver.handled, 0);
        QCoreApplication::removePostedEvents(&receiver);
    }
}

TEST(Pause, HandlesEventsWhileItWaits) {
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    bool timerRan = false;
    QTimer::singleShot(30, &receiver, [&] { timerRan = true; });
    Pause(0.1f);
    EXPECT_EQ(receiver.handled, 1);
    EXPECT_TRUE(timerRan);
}

TEST(Pause, LastsItsDurationWithoutBurningTheProcessor) {
    for (const float seconds : {0.001f, 0.15f, 0.4f}) {
        SCOPED_TRACE(seconds);
        const double cpuStart = CpuSeconds();
        const auto start = Clock::now();
        Pause(seconds);
        const double elapsed = Seconds(Clock::now() - start).count();
        EXPECT_GE(elapsed, seconds);
        EXPECT_LT(elapsed, seconds + 0.25);
        EXPECT_LT(CpuSeconds() - cpuStart, 0.02 + seconds / 4);
    }
}

TEST(Pause, EndsPromptlyWhenTheApplicationQuits) {
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    Pause(3.0f);
    EXPECT_LT(Seconds(Clock::now() - start).count(), 1.0);
    EXPECT_LT(CpuSeconds() - cpuStart, 0.5);

    // Only the application's own loop clears the quit, so later tests can wait again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

}  // namespace
}  // namespace tollvane
