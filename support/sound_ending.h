#pragma once

#include "support/pulse.h"
#include "support/sound_watch.h"

namespace tollvane {

// When a sound has ended, the stream is corked: corked, it asks the server for nothing and the
// server asks nothing of it, so the idle game makes no wake-ups. The end is the server's word
// (a drain), not the sound's length: an output that wakes late (a sink resumed from suspend, a
// Bluetooth or HDMI device) delays it, however long. Under libpulse's lock.
class SoundEnding {
  public:
    SoundEnding(const Pulse& pulse, pa_mainloop_api* api, SoundWatch& watch)
        : pulse_(pulse), api_(api), watch_(watch) {}
    ~SoundEnding() { Close(); }
    SoundEnding(const SoundEnding&) = delete;
    SoundEnding& operator=(const SoundEnding&) = delete;

    // Everything the sound needs has been written to `stream`, on `context`.
    void Await(pa_context* context, pa_stream* stream);
    // The sound was stopped: it has no end to wait for.
    void Cancel();
    // Before the stream or its context goes.
    void Close();

  private:
    enum class Phase {
        Silent,     // nothing to wait for
        Draining,   // until the server has played all that was written
        Lingering,  // until the output has played it too, then the cork
    };

    static void Drained(pa_stream* stream, int success, void* self);
    static void CorkNow(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);

    const Pulse& pulse_;
    pa_mainloop_api* api_;
    SoundWatch& watch_;
    Phase phase_ = Phase::Silent;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_operation* drain_ = nullptr;   // while Draining
    pa_time_event* timer_ = nullptr;  // made once, armed while Lingering
};

}  // namespace tollvane
