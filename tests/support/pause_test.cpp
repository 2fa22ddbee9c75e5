#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cmath>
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

// Counts the times the event loop wakes up: a pause that polls wakes hundreds of times a second,
// one that sleeps in the loop wakes for its timer and little else. Unlike the processor time it
// spends, the count does not change with the load of the machine.
class WakeCounter {
  public:
    WakeCounter() {
        connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                       &QAbstractEventDispatcher::awake, [this] { ++count_; });
    }
    ~WakeCounter() { QObject::disconnect(connection_); }
    WakeCounter(const WakeCounter&) = delete;
    WakeCounter& operator=(const WakeCounter&) = delete;
    int count() const { return count_; }

  private:
    QMetaObject::Connection connection_;
    int count_ = 0;
};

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

TEST(Pause, LastsItsDurationSleepingInTheEventLoop) {
    for (const float seconds : {0.001f, 0.15f, 0.4f}) {
        SCOPED_TRACE(seconds);
        const WakeCounter wakes;
        const auto start = Clock::now();
        Pause(seconds);
        const double elapsed = Seconds(Clock::now() - start).count();
        EXPECT_GE(elapsed, seconds);
        // Only a pause that overruns by whole multiples of itself fails here, not a busy machine.
        EXPECT_LT(elapsed, 2 * seconds + 1.0);
        EXPECT_LE(wakes.count(), 10);
    }
}

TEST(Pause, EndsWhenTheApplicationQuits) {
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    const WakeCounter wakes;
    const auto start = Clock::now();
    Pause(30.0f);
    EXPECT_LT(Seconds(Clock::now() - start).count(), 30.0);
    EXPECT_LE(wakes.count(), 10);

    // Only the application's own loop clears the quit, so later tests can wait again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

}  // namespace
}  // namespace tollvane
