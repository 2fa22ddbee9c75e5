#include "support/sound_stream.h"

#include <utility>

namespace tollvane {

namespace {

// As the desktop entry and the icon theme know the game.
constexpr const char* kApplicationName = "Tollvane";
constexpr const char* kApplicationId = "io.github.quillmark.Tollvane";
constexpr const char* kIconName = "tollvane";
// What the stream asks of the server: small enough that a sound starts within a few ms of
// the uncork, large enough that a busy machine does not starve it (the whole sound is written
// at once, so only the start depends on it).
constexpr pa_usec_t kTargetLatency = 5000;

using Kind = SoundEvent::Kind;

}  // namespace

SoundStream::SoundStream(const Pulse& pulse, pa_threaded_mainloop* loop, SoundWatch& watch)
    : pulse_(pulse),
      loop_(loop),
      watch_(watch),
      ending_(pulse, pulse.pa_threaded_mainloop_get_api(loop), watch) {}

void SoundStream::Play(ServerSound sound) {
    DropWanted();
    wanted_ = std::move(sound);
    Drive();
}

void SoundStream::Stop() {
    last_ = {};
    DropWanted();
    ending_.Cancel();
    if (state_ == State::Ready) {
        // Drops whatever the stream still holds, so that the next sound written starts at once.
        pulse_.Forget(pulse_.pa_stream_flush(stream_, nullptr, nullptr));
        watch_.Saw(Kind::Flushed);
        pulse_.Forget(pulse_.pa_stream_cork(stream_, 1, nullptr, nullptr));
        watch_.Saw(Kind::Corked);
    }
}

std::optional<bool> SoundStream::Repeats(const std::shared_ptr<const std::string>& data,
                                         std::chrono::steady_clock::time_point asked,
                                         std::chrono::milliseconds window) const {
    if (data == nullptr || data != last_.data.lock() || asked - last_.asked >= window) {
        return std::nullopt;
    }
    return last_.played;
}

// Moves the wanted sound one step nearer the speakers; the state callbacks call it again.
void SoundStream::Drive() {
    if (!wanted_) {
        return;
    }
    switch (state_) {
        case State::Offline:
            Connect();
            return;
        case State::Connecting:
        case State::Opening:
            return;  // their state callbacks drive on
        case State::Ready:
            if (SameSpec(spec_, wanted_->format)) {
                Write();
                return;
            }
            CloseStream();
            OpenStream();
            return;
        case State::Connected:
            OpenStream();
            return;
    }
}

void SoundStream::Connect() {
    pa_proplist* properties = Properties();
    context_ = pulse_.pa_context_new_with_proplist(pulse_.pa_threaded_mainloop_get_api(loop_),
                                                   kApplicationName, properties);
    pulse_.pa_proplist_free(properties);
    if (context_ == nullptr) {
        Fail();
        return;
    }
    state_ = State::Connecting;
    pulse_.pa_context_set_state_callback(
        context_,
        [](pa_context*, void* self) { static_cast<SoundStream*>(self)->ContextChanged(); }, this);
    // No autospawn: without a server the game is silent, it does not start one.
    if (pulse_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Fail();
    }
}

// What a mixer shows for the game: its name and icon, and the role its sounds play. "game" and
// not "event": mixers fold event streams into one "system sounds" control and leave them out of
// the list of programs playing, so the game's volume could not be set apart.
pa_proplist* SoundStream::Properties() const {
    pa_proplist* properties = pulse_.pa_proplist_new();
    pulse_.pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, kApplicationName);
    pulse_.pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, kApplicationId);
    pulse_.pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, kIconName);
    pulse_.pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    return properties;
}

void SoundStream::ContextChanged() {
    const pa_context_state_t state = pulse_.pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY && state_ == State::Connecting) {
        state_ = State::Connected;
        Drive();
    } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        Fail();  // the server went away, refused or was never there
    }
}

void SoundStream::OpenStream() {
    spec_ = wanted_->format;
    pa_proplist* properties = Properties();
    pulse_.pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Card sounds");
    // The server's own default map knows at most six channels; this one, any number.
    pa_channel_map channels{};
    pulse_.pa_channel_map_init_extend(&channels, spec_.channels, PA_CHANNEL_MAP_DEFAULT);
    stream_ =
        pulse_.pa_stream_new_with_proplist(context_, "Card sounds", &spec_, &channels, properties);
    pulse_.pa_proplist_free(properties);
    if (stream_ == nullptr) {
        DropWanted();
        return;
    }
    state_ = State::Opening;
    pulse_.pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<SoundStream*>(self)->StreamChanged(); },
        this);
    // What the server says of the stream, for a test to tell its faults from the player's.
    pulse_.pa_stream_set_underflow_callback(
        stream_, [](pa_stream*, void* w) { static_cast<SoundWatch*>(w)->Saw(Kind::Underflow); },
        &watch_);
    pulse_.pa_stream_set_overflow_callback(
        stream_, [](pa_stream*, void* w) { static_cast<SoundWatch*>(w)->Saw(Kind::Overflow); },
        &watch_);
    pulse_.pa_stream_set_started_callback(
        stream_, [](pa_stream*, void* w) { static_cast<SoundWatch*>(w)->Saw(Kind::Started); },
        &watch_);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength =
        static_cast<std::uint32_t>(pulse_.pa_usec_to_bytes(kTargetLatency, &spec_));
    // The server's default (the whole sound is there before the uncork, so it starts at once);
    // with none, PulseAudio feeds the sink silence after the sound and never reports the
    // stream drained.
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pulse_.pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) <
        0) {
        CloseStream();
        DropWanted();
    }
}

void SoundStream::StreamChanged() {
    const pa_stream_state_t state = pulse_.pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY && state_ == State::Opening) {
        state_ = State::Ready;
        // What the server took the stream's samples to be, for a test to check against the file.
        const pa_sample_spec* taken = pulse_.pa_stream_get_sample_spec(stream_);
        const pa_sample_spec samples = taken != nullptr ? *taken : pa_sample_spec{};
        watch_.Saw(Kind::Opened, 0, 0, {samples.format, samples.rate, samples.channels});
        Drive();
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        CloseStream();
        DropWanted();
    }
}

void SoundStream::Write() {
    ServerSound sound = std::move(*wanted_);
    wanted_.reset();
    // The samples' one copy on their way: libpulse's, into its blocks (memory it shares with a
    // local server; it would copy even with a free callback then). They go as they are, the
    // stream being in their own format.
    const bool written = pulse_.pa_stream_write(stream_, sound.samples.data(), sound.samples.size(),
                                                nullptr, 0, PA_SEEK_RELATIVE) == 0;
    if (written) {
        watch_.Saw(Kind::Written, sound.number, sound.samples.size());
    }
    last_ = {sound.data, sound.asked, written};
    pulse_.Forget(pulse_.pa_stream_cork(stream_, 0, nullptr, nullptr));
    watch_.Saw(Kind::Uncorked);
    ending_.Await(context_, stream_);
    watch_.Handled(sound.number, written);
}

void SoundStream::CloseStream() {
    ending_.Cancel();
    if (stream_ == nullptr) {
        return;
    }
    pulse_.pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_started_callback(stream_, nullptr, nullptr);
    const pa_stream_state_t state = pulse_.pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY || state == PA_STREAM_CREATING) {
        pulse_.pa_stream_disconnect(stream_);
    }
    pulse_.pa_stream_unref(std::exchange(stream_, nullptr));
    state_ = State::Connected;
}

void SoundStream::Disconnect() {
    CloseStream();
    ending_.Close();
    if (context_ != nullptr) {
        pulse_.pa_context_set_state_callback(context_, nullptr, nullptr);
        pulse_.pa_context_disconnect(context_);
        pulse_.pa_context_unref(std::exchange(context_, nullptr));
    }
    state_ = State::Offline;
}

void SoundStream::Fail() {
    Disconnect();
    DropWanted();
}

// The wanted sound cannot be played: silence.
void SoundStream::DropWanted() {
    if (wanted_) {
        watch_.Handled(wanted_->number, false);
        wanted_.reset();
    }
}

}  // namespace tollvane
