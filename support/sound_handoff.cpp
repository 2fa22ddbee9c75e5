#include "support/sound_handoff.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

namespace tollvane {

namespace {

void Wake(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = write(fd, &one, sizeof one);
}

}  // namespace

SoundHandOff::~SoundHandOff() {
    if (wake_ >= 0) {
        close(wake_);
    }
}

bool SoundHandOff::Submit(SoundRequest request) {
    const std::lock_guard lock(mutex_);
    request.number = watch_.Asked();
    waiting_ = std::move(request);
    switch (state_) {
        case State::Idle:
            // Made with the first sound, as everything else the player needs.
            wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            state_ = State::Starting;
            return true;
        case State::Starting:
            return false;
        case State::Running:
            Wake(wake_);
            return false;
        case State::Unavailable:
        case State::Closed:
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
    state_ = running && wake_ >= 0 ? State::Running : State::Unavailable;
    if (state_ == State::Running && waiting_) {
        Wake(wake_);
    } else {
        Drop(waiting_);
    }
}

std::optional<SoundRequest> SoundHandOff::Take() {
    const std::lock_guard lock(mutex_);
    if (state_ != State::Running) {
        return std::nullopt;
    }
    return std::exchange(waiting_, std::nullopt);
}

void SoundHandOff::Close() {
    const std::lock_guard lock(mutex_);
    state_ = State::Closed;
    Drop(waiting_);
}

void SoundHandOff::Drop(std::optional<SoundRequest>& request) {
    if (request) {
        watch_.Handled(request->number, false);
        request.reset();
    }
}

}  // namespace tollvane
