/*
 * Ends a sound in two steps on libpulse's thread: it drains the stream, then corks it 250 ms after
 * a drain succeeds. phase_ moves from Silent to Draining in Await, then to Lingering in Drained,
 * then back to Silent in CorkNow. Cancel returns it to Silent at any step, so a late callback
 * finds the wrong phase and does nothing. The one timer is kept and rearmed; Close frees it.
 */
#include "support/sound_ending.h"

#include <utility>

namespace tollvane {

namespace {

// Longer than an output's own latency (Bluetooth's is the longest, some 200 ms): corking at
// once would take back what the server has passed on to the output but it has not yet played.
constexpr pa_usec_t kCorkAfter = 250000;

}  // namespace

void SoundEnding::Await(pa_context* context, pa_stream* stream) {
    Cancel();
    context_ = context;
    stream_ = stream;
    drain_ = pulse_.pa_stream_drain(stream, Drained, this);
    // No drain operation means nothing will call back, so the ending is Silent at once.
    phase_ = drain_ != nullptr ? Phase::Draining : Phase::Silent;
}

void SoundEnding::Cancel() {
    if (drain_ != nullptr) {
        pulse_.pa_operation_cancel(drain_);
        pulse_.Forget(std::exchange(drain_, nullptr));
    }
    if (timer_ != nullptr) {
        // PA_USEC_INVALID disarms the timer but keeps it, so Drained can restart it.
        pulse_.pa_context_rttime_restart(context_, timer_, PA_USEC_INVALID);
    }
    phase_ = Phase::Silent;
}

void SoundEnding::Close() {
    Cancel();
    if (timer_ != nullptr) {
        api_->time_free(std::exchange(timer_, nullptr));
    }
}

void SoundEnding::Drained(pa_stream*, int success, void* self) {
    auto* ending = static_cast<SoundEnding*>(self);
    ending->pulse_.Forget(std::exchange(ending->drain_, nullptr));
    if (ending->phase_ != Phase::Draining) {
        return;
    }
    ending->watch_.Saw(SoundEvent::Kind::Drained, 0, success != 0 ? 1 : 0);
    // A failed drain leaves the stream uncorked.
    if (success == 0) {
        ending->phase_ = Phase::Silent;
        return;
    }
    ending->phase_ = Phase::Lingering;
    // For example, a clock of 10 000 000 µs corks at 10 250 000.
    const pa_usec_t corkAt = ending->pulse_.pa_rtclock_now() + kCorkAfter;
    if (ending->timer_ == nullptr) {
        ending->timer_ =
            ending->pulse_.pa_context_rttime_new(ending->context_, corkAt, CorkNow, ending);
    } else {
        ending->pulse_.pa_context_rttime_restart(ending->context_, ending->timer_, corkAt);
    }
}

void SoundEnding::CorkNow(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* ending = static_cast<SoundEnding*>(self);
    if (ending->phase_ != Phase::Lingering) {
        return;
    }
    ending->phase_ = Phase::Silent;
    // Only a ready stream is corked, and the cork's result is not awaited.
    if (ending->pulse_.pa_stream_get_state(ending->stream_) == PA_STREAM_READY) {
        ending->pulse_.Forget(ending->pulse_.pa_stream_cork(ending->stream_, 1, nullptr, nullptr));
        ending->watch_.Saw(SoundEvent::Kind::Corked);
    }
}

}  // namespace tollvane
