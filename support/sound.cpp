#include "support/sound.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "support/wav.h"

namespace tollvane {

namespace {

constexpr const char* kPulseLibrary = "libpulse.so.0";
// The server's largest buffer for one stream; a longer sound plays its beginning.
constexpr std::size_t kMaxSoundBytes = 4 * 1024 * 1024;
// What the stream asks of the server: small enough that a sound starts within a few ms of
// the uncork, large enough that a busy machine does not starve it (the whole sound is written
// at once, so only the start depends on it).
constexpr pa_usec_t kTargetLatency = 5000;
// The stream is corked again this long after a sound should have ended.
constexpr pa_usec_t kCorkAfter = 250000;
// Files larger than this are not sounds the game plays.
constexpr std::streamsize kMaxFileBytes = 64 * 1024 * 1024;

// libpulse, loaded when the first sound is asked for: linked in, it and the libraries it brings
// (codecs, D-Bus) would load before the first window could appear.
struct Pulse {
    decltype(&pa_threaded_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_threaded_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_threaded_mainloop_start) mainloop_start = nullptr;
    decltype(&pa_threaded_mainloop_stop) mainloop_stop = nullptr;
    decltype(&pa_threaded_mainloop_lock) mainloop_lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) mainloop_unlock = nullptr;
    decltype(&pa_threaded_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_rttime_new) context_rttime_new = nullptr;
    decltype(&pa_context_rttime_restart) context_rttime_restart = nullptr;
    decltype(&pa_stream_new) stream_new = nullptr;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&pa_stream_connect_playback) stream_connect_playback = nullptr;
    decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&pa_stream_unref) stream_unref = nullptr;
    decltype(&pa_stream_get_state) stream_get_state = nullptr;
    decltype(&pa_stream_flush) stream_flush = nullptr;
    decltype(&pa_stream_write) stream_write = nullptr;
    decltype(&pa_stream_cork) stream_cork = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
    decltype(&pa_rtclock_now) rtclock_now = nullptr;
    decltype(&pa_usec_to_bytes) usec_to_bytes = nullptr;
    decltype(&pa_sample_spec_valid) sample_spec_valid = nullptr;

    // False when the library or one of its functions is missing. It is never unloaded.
    bool Load() {
        void* library = dlopen(kPulseLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        bool found = true;
        const auto find = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            found = found && function != nullptr;
        };
        find(mainloop_new, "pa_threaded_mainloop_new");
        find(mainloop_free, "pa_threaded_mainloop_free");
        find(mainloop_start, "pa_threaded_mainloop_start");
        find(mainloop_stop, "pa_threaded_mainloop_stop");
        find(mainloop_lock, "pa_threaded_mainloop_lock");
        find(mainloop_unlock, "pa_threaded_mainloop_unlock");
        find(mainloop_get_api, "pa_threaded_mainloop_get_api");
        find(context_new, "pa_context_new");
        find(context_set_state_callback, "pa_context_set_state_callback");
        find(context_connect, "pa_context_connect");
        find(context_disconnect, "pa_context_disconnect");
        find(context_unref, "pa_context_unref");
        find(context_get_state, "pa_context_get_state");
        find(context_rttime_new, "pa_context_rttime_new");
        find(context_rttime_restart, "pa_context_rttime_restart");
        find(stream_new, "pa_stream_new");
        find(stream_set_state_callback, "pa_stream_set_state_callback");
        find(stream_connect_playback, "pa_stream_connect_playback");
        find(stream_disconnect, "pa_stream_disconnect");
        find(stream_unref, "pa_stream_unref");
        find(stream_get_state, "pa_stream_get_state");
        find(stream_flush, "pa_stream_flush");
        find(stream_write, "pa_stream_write");
        find(stream_cork, "pa_stream_cork");
        find(operation_unref, "pa_operation_unref");
        find(rtclock_now, "pa_rtclock_now");
        find(usec_to_bytes, "pa_usec_to_bytes");
        find(sample_spec_valid, "pa_sample_spec_valid");
        return found;
    }
};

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
    std::uint64_t number = 0;  // counts the requests handed to the loop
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
            pulse_.mainloop_lock(loop_);
            Disconnect();
            pulse_.mainloop_unlock(loop_);
            pulse_.mainloop_stop(loop_);
            pulse_.mainloop_free(loop_);
        }
        if (wake_ >= 0) {
            close(wake_);
        }
    }

    void Submit(Request request) {
        std::unique_lock lock(mutex_);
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
                return;
            case State::Running:
                Enqueue(std::move(request));
                return;
        }
    }

    bool WaitUntilHandled() {
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [this] { return state_ != State::Starting; });
            if (state_ != State::Running) {
                return false;
            }
        }
        std::unique_lock lock(countMutex_);
        handled_.wait(lock, [this] { return handledNumber_ == submitted_; });
        return lastPlayed_;
    }

  private:
    enum class State { Idle, Starting, Running, Unavailable };

    // On the starter thread: load the library and start its thread, then hand over what was
    // asked meanwhile.
    void Start() {
        pa_threaded_mainloop* loop = nullptr;
        if (pulse_.Load()) {
            loop = pulse_.mainloop_new();
            wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (loop != nullptr && wake_ >= 0) {
                pa_mainloop_api* api = pulse_.mainloop_get_api(loop);
                api->io_new(
                    api, wake_, PA_IO_EVENT_INPUT,
                    [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
                        std::uint64_t count = 0;
                        [[maybe_unused]] const ssize_t ignored = read(fd, &count, sizeof count);
                        static_cast<Impl*>(self)->TakeRequest();
                    },
                    this);
            }
            if (loop != nullptr && (wake_ < 0 || pulse_.mainloop_start(loop) < 0)) {
                pulse_.mainloop_free(loop);
                loop = nullptr;
            }
        }
        const std::lock_guard lock(mutex_);
        loop_ = loop;
        state_ = loop != nullptr ? State::Running : State::Unavailable;
        if (startQueue_ && !closing_ && loop != nullptr) {
            Enqueue(std::move(*startQueue_));
        }
        startQueue_.reset();
        started_.notify_all();
    }

    // Under mutex_, with the loop running. Only the latest request matters: one that the loop
    // has not taken yet is replaced.
    void Enqueue(Request request) {
        {
            const std::lock_guard count(countMutex_);
            request.number = ++submitted_;
        }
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
        std::shared_ptr<const std::string> bytes =
            request.data ? std::move(request.data) : ReadFile(request.path);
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
        if (!wav || !pulse_.sample_spec_valid(&format)) {
            Finish(request.number, false);
            return;
        }
        const std::size_t frameBytes = static_cast<std::size_t>(wav->BytesPerFrame());
        const std::size_t length =
            std::min(wav->samples.size(), kMaxSoundBytes / frameBytes * frameBytes);
        wanted_ = Sound{format, std::move(bytes), wav->samples.substr(0, length),
                        length / frameBytes * 1000000 / wav->rate, request.number};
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
        if (pulse_.context_get_state(context_) != PA_CONTEXT_READY) {
            return;  // the state callback drives on
        }
        if (stream_ != nullptr && !SameSpec(streamSpec_, wanted_->format)) {
            DropStream();
        }
        if (stream_ == nullptr) {
            OpenStream();
            return;
        }
        if (pulse_.stream_get_state(stream_) != PA_STREAM_READY) {
            return;
        }
        Sound sound = std::move(*wanted_);
        wanted_.reset();
        // The flush drops whatever the stream still holds, so the new sound starts at once.
        Forget(pulse_.stream_flush(stream_, nullptr, nullptr));
        // The samples' one copy on their way: libpulse's, into its blocks (memory it shares with
        // a local server; it would copy even with a free callback then). They go as they are, the
        // stream being in their own format.
        const bool written =
            pulse_.stream_write(stream_, sound.samples.data(), sound.samples.size(), nullptr, 0,
                                PA_SEEK_RELATIVE) == 0;
        Forget(pulse_.stream_cork(stream_, 0, nullptr, nullptr));
        const pa_usec_t corkAt = pulse_.rtclock_now() + sound.length + kCorkAfter;
        if (corkTimer_ == nullptr) {
            corkTimer_ = pulse_.context_rttime_new(context_, corkAt, CorkWhenSilent, this);
        } else {
            pulse_.context_rttime_restart(context_, corkTimer_, corkAt);
        }
        Finish(sound.number, written);
    }

    void Connect() {
        pa_mainloop_api* api = pulse_.mainloop_get_api(loop_);
        context_ = pulse_.context_new(api, "Tollvane");
        if (context_ == nullptr) {
            Fail();
            return;
        }
        pulse_.context_set_state_callback(
            context_, [](pa_context*, void* self) { static_cast<Impl*>(self)->ContextChanged(); },
            this);
        // No autospawn: without a server the game is silent, it does not start one.
        if (pulse_.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            Fail();
        }
    }

    void ContextChanged() {
        if (context_ == nullptr) {
            return;
        }
        const pa_context_state_t state = pulse_.context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            Drive();
        } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            Fail();  // the server went away, refused or was never there
        }
    }

    void OpenStream() {
        streamSpec_ = wanted_->format;
        stream_ = pulse_.stream_new(context_, "Card sounds", &streamSpec_, nullptr);
        if (stream_ == nullptr) {
            Drop();
            return;
        }
        pulse_.stream_set_state_callback(
            stream_, [](pa_stream*, void* self) { static_cast<Impl*>(self)->StreamChanged(); },
            this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength =
            static_cast<std::uint32_t>(pulse_.usec_to_bytes(kTargetLatency, &streamSpec_));
        attributes.prebuf = 0;  // plays as soon as the first bytes arrive
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pulse_.stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) <
            0) {
            DropStream();
            Drop();
        }
    }

    void StreamChanged() {
        if (stream_ == nullptr) {
            return;
        }
        const pa_stream_state_t state = pulse_.stream_get_state(stream_);
        if (state == PA_STREAM_READY) {
            Drive();
        } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
            DropStream();
            Drop();
        }
    }

    static void CorkWhenSilent(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->stream_ != nullptr &&
            impl->pulse_.stream_get_state(impl->stream_) == PA_STREAM_READY) {
            // Corked, the stream asks the server for nothing and the server asks nothing of us.
            impl->Forget(impl->pulse_.stream_cork(impl->stream_, 1, nullptr, nullptr));
        }
    }

    // Stops the sound that plays, if any.
    void Stop() {
        if (stream_ != nullptr && pulse_.stream_get_state(stream_) == PA_STREAM_READY) {
            Forget(pulse_.stream_flush(stream_, nullptr, nullptr));
            Forget(pulse_.stream_cork(stream_, 1, nullptr, nullptr));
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
        if (stream_ != nullptr) {
            pulse_.stream_set_state_callback(stream_, nullptr, nullptr);
            if (pulse_.stream_get_state(stream_) == PA_STREAM_READY ||
                pulse_.stream_get_state(stream_) == PA_STREAM_CREATING) {
                pulse_.stream_disconnect(stream_);
            }
            pulse_.stream_unref(stream_);
            stream_ = nullptr;
        }
    }

    void Disconnect() {
        DropStream();
        if (corkTimer_ != nullptr) {
            pulse_.mainloop_get_api(loop_)->time_free(corkTimer_);
            corkTimer_ = nullptr;
        }
        if (context_ != nullptr) {
            pulse_.context_set_state_callback(context_, nullptr, nullptr);
            pulse_.context_disconnect(context_);
            pulse_.context_unref(context_);
            context_ = nullptr;
        }
    }

    void Forget(pa_operation* operation) {
        if (operation != nullptr) {
            pulse_.operation_unref(operation);
        }
    }

    // A request, and every one before it, has been played or dropped.
    void Finish(std::uint64_t number, bool played) {
        const std::lock_guard lock(countMutex_);
        handledNumber_ = number;
        lastPlayed_ = played;
        handled_.notify_all();
    }

    struct Sound {
        pa_sample_spec format;
        std::shared_ptr<const std::string> bytes;  // the WAV image, kept while `samples` is used
        std::string_view samples;                  // inside `bytes`: what plays
        pa_usec_t length;
        std::uint64_t number;
    };

    Pulse pulse_;

    // Lock order: the loop's lock, then mutex_, then countMutex_.
    std::mutex mutex_;  // guards what the window's thread, the starter and the loop share
    std::condition_variable started_;
    State state_ = State::Idle;
    std::optional<Request> startQueue_;
    std::thread starter_;
    bool closing_ = false;
    pa_threaded_mainloop* loop_ = nullptr;
    int wake_ = -1;                  // eventfd: a request waits in queued_
    std::optional<Request> queued_;  // the latest request the loop has not taken

    std::mutex countMutex_;  // for WaitUntilHandled
    std::condition_variable handled_;
    std::uint64_t submitted_ = 0;
    std::uint64_t handledNumber_ = 0;
    bool lastPlayed_ = false;

    // Under the loop's lock.
    std::optional<Sound> wanted_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_sample_spec streamSpec_{};
    pa_time_event* corkTimer_ = nullptr;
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
