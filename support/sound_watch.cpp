/*
 * Numbers requests, keeps the last one handled, and forwards events to an optional observer.
 * WaitUntilHandled blocks on that atomic until it reaches the number last asked.
 */
#include "support/sound_watch.h"

namespace tollvane {

std::uint64_t SoundWatch::Asked() {
    const std::uint64_t number = ++asked_;
    Saw(SoundEvent::Kind::Asked, number);
    return number;
}

void SoundWatch::Handled(std::uint64_t number, bool played) {
    if (!played) {
        Saw(SoundEvent::Kind::Dropped, number);
    }
    // Number and outcome share one word, so a waiter never sees one without the other: request 5
    // played stores 11.
    handled_.store(number << 1 | (played ? 1 : 0));
    handled_.notify_all();
}

void SoundWatch::Saw(SoundEvent::Kind kind, std::uint64_t number, std::size_t bytes,
                     SoundEvent::Format format) const {
    if (observer_ != nullptr) {
        observer_->Saw({kind, number, bytes, std::chrono::steady_clock::now(), format});
    }
}

bool SoundWatch::WaitUntilHandled() const {
    std::uint64_t handled = handled_.load();
    while (handled >> 1 != asked_.load()) {
        handled_.wait(handled);
        handled = handled_.load();
    }
    return (handled & 1) != 0;
}

}  // namespace tollvane
