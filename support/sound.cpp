#include "support/sound.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "support/wav.h"

namespace tollvane {

namespace {

constexpr const char* kPulseLibrary = "libpulse.so.0";
// As the desktop entry and the icon theme know the game.
constexpr const char* kApplicationName = "Tollvane";
constexpr const char* kApplicationId = "io.github.quillmark.Tollvane";
constexpr const char* kIconName = "tollvane";
// The server's largest buffer for one stream; a longer sound plays its beginning.
constexpr std::size_t kMaxSoundBytes = 4 * 1024 * 1024;
// What the stream asks of the server: small enough that a sound starts within a few ms of
// the uncork, large enough that a busy machine does not starve it (the whole sound is written
// at once, so only the start depends on it).
constexpr pa_usec_t kTargetLatency = 5000;
// The stream is corked again this long after the server has played a sound: longer than an
// output's own latency (Bluetooth's is the longest, some 200 ms).
constexpr pa_usec_t kCorkAfter = 250000;
// A sound asked for again within this time of the last request for it goes on.
constexpr std::chrono::milliseconds kSameSoundAgain{30};
// Files larger than this are not sounds the game plays.
constexpr std::streamsize kMaxFileBytes = 64 * 1024 * 1024;

// libpulse, loaded when the first sound is asked for: linked in, it and the libraries it brings
// (codecs, D-Bus) would load before the first window could appear. Each function is named once
// here; one the library lacks fails the load, so none is ever called through a null pointer.
#define TOLLVANE_PULSE_FUNCTIONS(X)  \
    X(pa_threaded_mainloop_new)      \
    X(pa_threaded_mainloop_free)     \
    X(pa_threaded_mainloop_start)    \
    X(pa_threaded_mainloop_stop)     \
    X(pa_threaded_mainloop_lock)     \
    X(pa_threaded_mainloop_unlock)   \
    X(pa_threaded_mainloop_get_api)  \
    X(pa_proplist_new)               \
    X(pa_proplist_sets)              \
    X(pa_proplist_free)              \
    X(pa_context_new_with_proplist)  \
    X(pa_context_set_state_callback) \
    X(pa_context_connect)            \
    X(pa_context_disconnect)         \
    X(pa_context_unref)              \
    X(pa_context_get_state)          \
    X(pa_context_rttime_new)         \
    X(pa_context_rttime_restart)     \
    X(pa_stream_new_with_proplist)   \
    X(pa_stream_set_state_callback)  \
    X(pa_stream_connect_playback)    \
    X(pa_stream_disconnect)          \
    X(pa_stream_unref)               \
    X(pa_stream_get_state)           \
    X(pa_stream_flush)               \
    X(pa_stream_write)               \
    X(pa_stream_cork)                \
    X(pa_stream_drain)               \
    X(pa_operation_cancel)           \
    X(pa_operation_unref)            \
    X(pa_rtclock_now)                \
    X(pa_usec_to_bytes)              \
    X(pa_sample_spec_valid)          \
    X(pa_channel_map_init_extend)

struct Pulse {
#define TOLLVANE_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    TOLLVANE_PULSE_FUNCTIONS(TOLLVANE_PULSE_MEMBER)
#undef TOLLVANE_PULSE_MEMBER

    // False when the library or one of its functions is missing. It is never unloaded.
    bool Load() {
        void* library = dlopen(kPulseLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
#define TOLLVANE_PULSE_FIND(name)                                      \
    name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (name == nullptr) {                                             \
        return false;                                                  \
    }
        TOLLVANE_PULSE_FUNCTIONS(TOLLVANE_PULSE_FIND)
#undef TOLLVANE_PULSE_FIND
        return true;
    }
};

#undef TOLLVANE_PULSE_FUNCTIONS

pa_sample_format_t SampleFormat(WavEncoding encoding) {
    switch (encoding) {
        case WavEncoding::U8:
            return PA_SAMPLE_U8;
        case WavEncoding::S16:
            return PA_SAMPLE_S16LE;
        case WavEncoding::S24:
            return PA_SAMPLE_S24LE;
        case WavEncoding::S32:
            return PA_SAMPLE_S32LE;
        case WavEncoding::Float32:
            return PA_SAMPLE_FLOAT32LE;
        case WavEncoding::ALaw:
            return PA_SAMPLE_ALAW;
        case WavEncoding::MuLaw:
            return PA_SAMPLE_ULAW;
    }
    return PA_SAMPLE_INVALID;
}

bool SameSpec(const pa_sample_spec& a, const pa_sample_spec& b) {
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

// What the window's thread hands over: a WAV image (shared with the caller), or else the
// path of a file.
struct Request {
    std::shared_ptr<const std::string> data;
    std::string path;
    std::uint64_t number = 0;  // counts the requests
    std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();
};

// Null when the file cannot be read or is too large.
std::shared_ptr<const std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return nullptr;
    }
    std::string bytes;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (static_cast<std::streamsize>(bytes.size()) > kMaxFileBytes) {
            return nullptr;
        }
    }
    return file.bad() ? nullptr : std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace

// Everything after the start runs on libpulse's own thread, under its lock. The window's
// thread never takes that lock: it leaves a request under mutex_ and wakes the loop through an
// eventfd, so a loop busy with the server cannot hold it up.
class ServerSoundPlayer::Impl {
  public:
    ~Impl() {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        if (starter_.joinable()) {
            starter_.join();
        }
        if (loop_ != nullptr) {
            pulse_.pa_threaded_mainloop_lock(loop_);
            Disconnect();
            pulse_.pa_threaded_mainloop_unlock(loop_);
            pulse_.pa_threaded_mainloop_stop(loop_);
            pulse_.pa_threaded_mainloop_free(loop_);
        }
        if (wake_ >= 0) {
            close(wake_);
        }
    }

    void Submit(Request request) {
        const std::lock_guard lock(mutex_);
        request.number = ++submitted_;
        switch (state_) {
            case State::Idle:
                state_ = State::Starting;
                startQueue_ = std::move(request);
                starter_ = std::thread([this] { Start(); });
                return;
            case State::Starting:
                startQueue_ = std::move(request);
                return;
            case State::Unavailable:
                Finish(request.number, false);
                return;
            case State::Running:
                Enqueue(std::move(request));
                return;
        }
    }

    // Touches none of the player's locks: it only watches what the loop publishes.
    bool WaitUntilHandled() {
        std::uint64_t handled = handled_.load();
        while (handled >> 1 != submitted_.load()) {
            handled_.wait(handled);
            handled = handled_.load();
        }
        return (handled & 1) != 0;
    }

  private:
    enum class State { Idle, Starting, Running, Unavailable };

    // On the starter thread: load the library and start its thread, then hand over what was
    // asked meanwhile.
    void Start() {
        pa_threaded_mainloop* loop = nullptr;
        if (pulse_.Load()) {
            loop = pulse_.pa_threaded_mainloop_new();
            wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (loop != nullptr && wake_ >= 0) {
                pa_mainloop_api* api = pulse_.pa_threaded_mainloop_get_api(loop);
                api->io_new(
                    api, wake_, PA_IO_EVENT_INPUT,
                    [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
                        std::uint64_t count = 0;
                        [[maybe_unused]] const ssize_t ignored = read(fd, &count, sizeof count);
                        static_cast<Impl*>(self)->TakeRequest();
                    },
                    this);
            }
            if (loop != nullptr && (wake_ < 0 || pulse_.pa_threaded_mainloop_start(loop) < 0)) {
                pulse_.pa_threaded_mainloop_free(loop);
                loop = nullptr;
            }
        }
        const std::lock_guard lock(mutex_);
        loop_ = loop;
        state_ = loop != nullptr ? State::Running : State::Unavailable;
        if (startQueue_ && !closing_ && loop != nullptr) {
            Enqueue(std::move(*startQueue_));
        } else if (startQueue_) {
            Finish(startQueue_->number, false);
        }
        startQueue_.reset();
    }

    // Under mutex_, with the loop running. Only the latest request matters: one that the loop
    // has not taken yet is replaced.
    void Enqueue(Request request) {
        queued_ = std::move(request);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(wake_, &one, sizeof one);
    }

    // The rest runs on libpulse's thread.

    void TakeRequest() {
        std::unique_lock lock(mutex_);
        if (!queued_) {
            return;  // taken by an earlier pass
        }
        Request request = std::move(*queued_);
        queued_.reset();
        lock.unlock();
        // The same sound asked for again at once (a deal asks twice in a row) goes on: restarted,
        // it would repeat its first milliseconds if it had reached the sink in between, as it
        // can on a busy machine.
        if (request.data != nullptr && request.data == lastData_.lock() &&
            request.asked - lastAsked_ < kSameSoundAgain) {
            Finish(request.number, lastPlayed_);
            return;
        }
        std::shared_ptr<const std::string> bytes =
            request.data ? request.data : ReadFile(request.path);
        // A new sound stops the old one even when it cannot be played itself.
        wanted_.reset();
        Stop();
        std::optional<WavSound> wav;
        if (bytes != nullptr) {
            wav = ReadWav(*bytes);
        }
        pa_sample_spec format{};
        if (wav) {
            format = {SampleFormat(wav->encoding), wav->rate,
                      static_cast<std::uint8_t>(wav->channels)};
        }
        if (!wav || !pulse_.pa_sample_spec_valid(&format)) {
            Finish(request.number, false);
            return;
        }
        const std::size_t frameBytes = static_cast<std::size_t>(wav->BytesPerFrame());
        const std::size_t length =
            std::min(wav->samples.size(), kMaxSoundBytes / frameBytes * frameBytes);
        wanted_ = Sound{format,         std::move(bytes), wav->samples.substr(0, length),
                        request.number, request.data,     request.asked};
        Drive();
    }

    // Moves the wanted sound one step nearer the speakers: connects, opens a stream for its
    // format, plays it. Called again from the state callbacks until done.
    void Drive() {
        if (!wanted_) {
            return;
        }
        if (context_ == nullptr) {
            Connect();
            return;
        }
        if (pulse_.pa_context_get_state(context_) != PA_CONTEXT_READY) {
            return;  // the state callback drives on
        }
        if (stream_ != nullptr && !SameSpec(streamSpec_, wanted_->format)) {
            DropStream();
        }
        if (stream_ == nullptr) {
            OpenStream();
            return;
        }
        if (pulse_.pa_stream_get_state(stream_) != PA_STREAM_READY) {
            return;
        }
        Sound sound = std::move(*wanted_);
        wanted_.reset();
        // The samples' one copy on their way: libpulse's, into its blocks (memory it shares with
        // a local server; it would copy even with a free callback then). They go as they are, the
        // stream being in their own format.
        const bool written =
            pulse_.pa_stream_write(stream_, sound.samples.data(), sound.samples.size(), nullptr, 0,
                                   PA_SEEK_RELATIVE) == 0;
        lastData_ = sound.data;
        lastAsked_ = sound.asked;
        lastPlayed_ = written;
        Forget(pulse_.pa_stream_cork(stream_, 0, nullptr, nullptr));
        // The server says when it has played it all: an output that wakes late (a sink resumed
        // from suspend, a Bluetooth or HDMI device) delays that, however long.
        draining_ = pulse_.pa_stream_drain(stream_, Drained, this);
        Finish(sound.number, written);
    }

    void Connect() {
        pa_proplist* properties = Properties();
        context_ = pulse_.pa_context_new_with_proplist(pulse_.pa_threaded_mainloop_get_api(loop_),
                                                       kApplicationName, properties);
        pulse_.pa_proplist_free(properties);
        if (context_ == nullptr) {
            Fail();
            return;
        }
        pulse_.pa_context_set_state_callback(
            context_, [](pa_context*, void* self) { static_cast<Impl*>(self)->ContextChanged(); },
            this);
        // No autospawn: without a server the game is silent, it does not start one.
        if (pulse_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            Fail();
        }
    }

    // What a mixer shows for the game: its name and icon, and the role its sounds play.
    // "game" and not "event": mixers fold event streams into one "system sounds" control and
    // leave them out of the list of programs playing, so the game's volume could not be set
    // apart.
    pa_proplist* Properties() {
        pa_proplist* properties = pulse_.pa_proplist_new();
        pulse_.pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, kApplicationName);
        pulse_.pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, kApplicationId);
        pulse_.pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, kIconName);
        pulse_.pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
        return properties;
    }

    void ContextChanged() {
        if (context_ == nullptr) {
            return;
        }
        const pa_context_state_t state = pulse_.pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            Drive();
        } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            Fail();  // the server went away, refused or was never there
        }
    }

    void OpenStream() {
        streamSpec_ = wanted_->format;
        pa_proplist* properties = Properties();
        pulse_.pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, "Card sounds");
        // The server's own default map knows at most six channels; this one, any number.
        pa_channel_map channels{};
        pulse_.pa_channel_map_init_extend(&channels, streamSpec_.channels, PA_CHANNEL_MAP_DEFAULT);
        stream_ = pulse_.pa_stream_new_with_proplist(context_, "Card sounds", &streamSpec_,
                                                     &channels, properties);
        pulse_.pa_proplist_free(properties);
        if (stream_ == nullptr) {
            Drop();
            return;
        }
        pulse_.pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* self) { static_cast<Impl*>(self)->StreamChanged(); },
            this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength =
            static_cast<std::uint32_t>(pulse_.pa_usec_to_bytes(kTargetLatency, &streamSpec_));
        // The server's default (the whole sound is there before the uncork, so it starts at once);
        // with none, PulseAudio feeds the sink silence after the sound and never reports the
        // stream drained.
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pulse_.pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr,
                                              nullptr) < 0) {
            DropStream();
            Drop();
        }
    }

    void StreamChanged() {
        if (stream_ == nullptr) {
            return;
        }
        const pa_stream_state_t state = pulse_.pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) {
            Drive();
        } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            DropStream();
            Drop();
        }
    }

    // The server has played everything written. What it has passed on to the output still
    // plays for the output's latency; corking at once would take that back.
    static void Drained(pa_stream*, int success, void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->Forget(std::exchange(impl->draining_, nullptr));
        if (success == 0 || impl->context_ == nullptr) {
            return;
        }
        const pa_usec_t corkAt = impl->pulse_.pa_rtclock_now() + kCorkAfter;
        if (impl->corkTimer_ == nullptr) {
            impl->corkTimer_ =
                impl->pulse_.pa_context_rttime_new(impl->context_, corkAt, CorkWhenSilent, impl);
        } else {
            impl->pulse_.pa_context_rttime_restart(impl->context_, impl->corkTimer_, corkAt);
        }
    }

    static void CorkWhenSilent(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* impl = static_cast<Impl*>(self);
        impl->Cork();
    }

    // Corked, the stream asks the server for nothing and the server asks nothing of us.
    void Cork() {
        if (stream_ != nullptr && pulse_.pa_stream_get_state(stream_) == PA_STREAM_READY) {
            Forget(pulse_.pa_stream_cork(stream_, 1, nullptr, nullptr));
        }
    }

    // Stops the sound that plays, if any, and forgets its end. The flush drops whatever the
    // stream still holds, so that the next sound written starts at once.
    void Stop() {
        lastData_.reset();
        StopWaitingForTheEnd();
        if (stream_ != nullptr && pulse_.pa_stream_get_state(stream_) == PA_STREAM_READY) {
            Forget(pulse_.pa_stream_flush(stream_, nullptr, nullptr));
            Forget(pulse_.pa_stream_cork(stream_, 1, nullptr, nullptr));
        }
    }

    void CancelDrain() {
        if (draining_ != nullptr) {
            pulse_.pa_operation_cancel(draining_);
            Forget(std::exchange(draining_, nullptr));
        }
    }

    void StopWaitingForTheEnd() {
        CancelDrain();
        if (corkTimer_ != nullptr) {
            pulse_.pa_context_rttime_restart(context_, corkTimer_, PA_USEC_INVALID);
        }
    }

    void Fail() {
        Disconnect();
        Drop();
    }

    // The wanted sound cannot be played: silence.
    void Drop() {
        if (wanted_) {
            Finish(wanted_->number, false);
            wanted_.reset();
        }
    }

    void DropStream() {
        CancelDrain();
        if (stream_ != nullptr) {
            pulse_.pa_stream_set_state_callback(stream_, nullptr, nullptr);
            if (pulse_.pa_stream_get_state(stream_) == PA_STREAM_READY ||
                pulse_.pa_stream_get_state(stream_) == PA_STREAM_CREATING) {
                pulse_.pa_stream_disconnect(stream_);
            }
            pulse_.pa_stream_unref(stream_);
            stream_ = nullptr;
        }
    }

    void Disconnect() {
        DropStream();
        if (corkTimer_ != nullptr) {
            pulse_.pa_threaded_mainloop_get_api(loop_)->time_free(corkTimer_);
            corkTimer_ = nullptr;
        }
        if (context_ != nullptr) {
            pulse_.pa_context_set_state_callback(context_, nullptr, nullptr);
            pulse_.pa_context_disconnect(context_);
            pulse_.pa_context_unref(context_);
            context_ = nullptr;
        }
    }

    void Forget(pa_operation* operation) {
        if (operation != nullptr) {
            pulse_.pa_operation_unref(operation);
        }
    }

    // A request, and every one before it, has been played or dropped.
    void Finish(std::uint64_t number, bool played) {
        handled_.store(number << 1 | (played ? 1 : 0));
        handled_.notify_all();
    }

    struct Sound {
        pa_sample_spec format;
        std::shared_ptr<const std::string> bytes;  // the WAV image, kept while `samples` is used
        std::string_view samples;                  // inside `bytes`: what plays
        std::uint64_t number;
        std::shared_ptr<const std::string> data;  // as asked for; null for a file
        std::chrono::steady_clock::time_point asked;
    };

    Pulse pulse_;

    // Lock order: the loop's lock, then mutex_.
    std::mutex mutex_;  // guards what the window's thread, the starter and the loop share
    State state_ = State::Idle;
    std::optional<Request> startQueue_;
    std::thread starter_;
    bool closing_ = false;
    pa_threaded_mainloop* loop_ = nullptr;
    int wake_ = -1;                  // eventfd: a request waits in queued_
    std::optional<Request> queued_;  // the latest request the loop has not taken

    // For WaitUntilHandled: the requests' count, and the last one handled (its number, shifted
    // left, with whether it was handed to the server in the low bit).
    std::atomic<std::uint64_t> submitted_{0};
    std::atomic<std::uint64_t> handled_{0};

    // Under the loop's lock.
    std::optional<Sound> wanted_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_sample_spec streamSpec_{};
    pa_operation* draining_ = nullptr;  // until the server has played the last sound
    pa_time_event* corkTimer_ = nullptr;
    // The last sound written.
    std::weak_ptr<const std::string> lastData_;
    std::chrono::steady_clock::time_point lastAsked_;
    bool lastPlayed_ = false;
};

ServerSoundPlayer::ServerSoundPlayer() : impl_(std::make_unique<Impl>()) {}

ServerSoundPlayer::~ServerSoundPlayer() = default;

void ServerSoundPlayer::PlaySoundData(std::shared_ptr<const std::string> data) {
    if (data != nullptr && !data->empty()) {
        impl_->Submit(Request{std::move(data), {}, 0});
    }
}

void ServerSoundPlayer::PlaySoundFile(const std::string& path) {
    impl_->Submit(Request{nullptr, path, 0});
}

bool ServerSoundPlayer::WaitUntilHandled() {
    return impl_->WaitUntilHandled();
}

}  // namespace tollvane
