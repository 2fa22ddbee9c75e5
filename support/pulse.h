#pragma once

#include <pulse/pulseaudio.h>

#include "support/wav.h"

namespace tollvane {

// libpulse, loaded when the first sound is asked for: linked in, it and the libraries it brings
// (codecs, D-Bus) would load before the first window could appear. Each function is named once
// here; one the library lacks fails the load, so none is ever called through a null pointer.
#define TOLLVANE_PULSE_FUNCTIONS(X)     \
    X(pa_threaded_mainloop_new)         \
    X(pa_threaded_mainloop_free)        \
    X(pa_threaded_mainloop_start)       \
    X(pa_threaded_mainloop_stop)        \
    X(pa_threaded_mainloop_lock)        \
    X(pa_threaded_mainloop_unlock)      \
    X(pa_threaded_mainloop_get_api)     \
    X(pa_proplist_new)                  \
    X(pa_proplist_sets)                 \
    X(pa_proplist_free)                 \
    X(pa_context_new_with_proplist)     \
    X(pa_context_set_state_callback)    \
    X(pa_context_connect)               \
    X(pa_context_disconnect)            \
    X(pa_context_unref)                 \
    X(pa_context_get_state)             \
    X(pa_context_rttime_new)            \
    X(pa_context_rttime_restart)        \
    X(pa_stream_new_with_proplist)      \
    X(pa_stream_set_state_callback)     \
    X(pa_stream_set_underflow_callback) \
    X(pa_stream_set_overflow_callback)  \
    X(pa_stream_set_started_callback)   \
    X(pa_stream_connect_playback)       \
    X(pa_stream_disconnect)             \
    X(pa_stream_unref)                  \
    X(pa_stream_get_state)              \
    X(pa_stream_get_buffer_attr)        \
    X(pa_stream_get_sample_spec)        \
    X(pa_stream_flush)                  \
    X(pa_stream_write)                  \
    X(pa_stream_cork)                   \
    X(pa_stream_drain)                  \
    X(pa_operation_cancel)              \
    X(pa_operation_unref)               \
    X(pa_rtclock_now)                   \
    X(pa_usec_to_bytes)                 \
    X(pa_bytes_to_usec)                 \
    X(pa_sample_spec_valid)             \
    X(pa_channel_map_init_extend)

struct Pulse {
#define TOLLVANE_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    TOLLVANE_PULSE_FUNCTIONS(TOLLVANE_PULSE_MEMBER)
#undef TOLLVANE_PULSE_MEMBER

    // False when the library or one of its functions is missing. It is never unloaded.
    bool Load();

    // An operation whose end nobody waits for.
    void Forget(pa_operation* operation) const {
        if (operation != nullptr) {
            pa_operation_unref(operation);
        }
    }
};

// The server's format for a WAV's samples, which it plays as they are.
pa_sample_spec SampleSpec(const WavSound& wav);

bool SameSpec(const pa_sample_spec& a, const pa_sample_spec& b);

}  // namespace tollvane
