/*
 * Passes only the latest sound request from the window's thread to the player's thread, under one
 * mutex and a condition variable. The first Submit moves Idle to Starting, and Started then
 * settles Running or Unavailable. The player's thread blocks in Next or polls with Take. A request
 * dropped here is reported to the watch as handled and not played.
 */
#include "support/sound_handoff.h"

#include <utility>

namespace tollvane {

bool SoundHandOff::Submit(SoundRequest request) {
    const std::lock_guard lock(mutex_);
    // Numbered under the lock, so numbers rise in the order requests land in waiting_.
    request.number = watch_.Asked();
    waiting_ = std::move(request);
    switch (state_) {
        case State::Idle:
            state_ = State::Starting;
            return true;
        case State::Starting:
            return false;
        case State::Running:
            changed_.notify_all();
            return false;
        case State::Unavailable:
        case State::Closed:
            // No player will ever take it, so it is reported unplayed at once.
            Drop(waiting_);
            return false;
    }
    return false;
}

void SoundHandOff::Started(bool running) {
    const std::lock_guard lock(mutex_);
    if (state_ == State::Closed) {
        return;
    }
    state_ = running ? State::Running : State::Unavailable;
    // A failed start drops what was asked meanwhile, and Unavailable drops every later Submit too.
    if (state_ == State::Running) {
        changed_.notify_all();
    } else {
        Drop(waiting_);
    }
}

std::optional<SoundRequest> SoundHandOff::Next() {
    std::unique_lock lock(mutex_);
    // Unavailable and Closed also end the wait, so the player's thread can leave.
    changed_.wait(lock, [this] {
        return state_ == State::Closed || state_ == State::Unavailable ||
               (state_ == State::Running && waiting_);
    });
    if (state_ != State::Running) {
        return std::nullopt;
    }
    return std::exchange(waiting_, std::nullopt);
}

std::optional<SoundRequest> SoundHandOff::Take() {
    const std::lock_guard lock(mutex_);
    if (state_ != State::Running) {
        return std::nullopt;
    }
    return std::exchange(waiting_, std::nullopt);
}

bool SoundHandOff::Overtaken() const {
    const std::lock_guard lock(mutex_);
    return state_ == State::Closed || waiting_.has_value();
}

void SoundHandOff::Close() {
    const std::lock_guard lock(mutex_);
    state_ = State::Closed;
    // Also wakes a blocked Next, which then returns nothing.
    Drop(waiting_);
    changed_.notify_all();
}

void SoundHandOff::Drop(std::optional<SoundRequest>& request) {
    if (request) {
        watch_.Handled(request->number, false);
        request.reset();
    }
}

}  // namespace tollvane
