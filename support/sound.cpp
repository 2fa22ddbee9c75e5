#include "support/sound.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "support/file_loading.h"
#include "support/pulse.h"
#include "support/sound_handoff.h"
#include "support/sound_stream.h"
#include "support/sound_watch.h"
#include "support/wav.h"

namespace tollvane {

namespace {

// The server's largest buffer for one stream; a longer sound plays its beginning.
constexpr std::size_t kMaxSoundBytes = 4 * 1024 * 1024;
// A sound asked for again within this time of the request that started it goes on.
constexpr std::chrono::milliseconds kSameSoundAgain{30};
// Files larger than this are not sounds the game plays.
constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

}  // namespace

// Requests go from the window's thread through the hand-off to libpulse's own thread, where
// everything else runs under libpulse's lock. The window's thread takes that lock only in the
// destructor, once the hand-off is closed and no request can reach the stream any more.
class ServerSoundPlayer::Impl {
  public:
    explicit Impl(SoundObserver* observer) : watch_(observer), handOff_(watch_) {}

    ~Impl() {
        handOff_.Close();
        if (starter_.joinable()) {
            starter_.join();
        }
        if (loop_ != nullptr) {
            pulse_.pa_threaded_mainloop_lock(loop_);
            stream_.reset();
            pulse_.pa_threaded_mainloop_unlock(loop_);
            pulse_.pa_threaded_mainloop_stop(loop_);
            pulse_.pa_threaded_mainloop_free(loop_);
        }
    }

    void Submit(SoundRequest request) {
        if (handOff_.Submit(std::move(request))) {
            starter_ = std::thread([this] { handOff_.Started(Start()); });
        }
    }

    bool WaitUntilHandled() const { return watch_.WaitUntilHandled(); }

  private:
    // On the starter thread: loads the library and starts its thread, which then takes the
    // requests.
    bool Start() {
        if (!pulse_.Load() || handOff_.WakeFd() < 0) {
            return false;
        }
        pa_threaded_mainloop* loop = pulse_.pa_threaded_mainloop_new();
        if (loop == nullptr) {
            return false;
        }
        stream_ = std::make_unique<SoundStream>(pulse_, loop, watch_);
        pa_mainloop_api* api = pulse_.pa_threaded_mainloop_get_api(loop);
        api->io_new(
            api, handOff_.WakeFd(), PA_IO_EVENT_INPUT,
            [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t ignored = read(fd, &count, sizeof count);
                static_cast<Impl*>(self)->TakeRequest();
            },
            this);
        if (pulse_.pa_threaded_mainloop_start(loop) < 0) {
            stream_.reset();
            pulse_.pa_threaded_mainloop_free(loop);
            return false;
        }
        loop_ = loop;
        return true;
    }

    // On libpulse's thread.
    void TakeRequest() {
        std::optional<SoundRequest> request = handOff_.Take();
        if (request) {
            Play(std::move(*request));
        }
    }

    void Play(SoundRequest request) {
        // The same sound asked for again at once (a deal asks twice in a row) goes on:
        // restarted, it would repeat its first milliseconds if it had reached the sink in
        // between, as it can on a busy machine.
        if (const std::optional<bool> played =
                stream_->Repeats(request.data, request.asked, kSameSoundAgain)) {
            watch_.Saw(SoundEvent::Kind::GoesOn, request.number);
            watch_.Handled(request.number, *played);
            return;
        }
        std::shared_ptr<const std::string> bytes = request.data;
        if (bytes == nullptr) {
            if (std::optional<std::string> file = ReadFileUpTo(request.path, kMaxFileBytes)) {
                bytes = std::make_shared<const std::string>(std::move(*file));
            }
        }
        // A new sound stops the old one even when it cannot be played itself.
        stream_->Stop();
        std::optional<WavSound> wav;
        pa_sample_spec format{};
        if (bytes != nullptr && (wav = ReadWav(*bytes))) {
            format = SampleSpec(*wav);
        }
        if (!wav || !pulse_.pa_sample_spec_valid(&format)) {
            watch_.Handled(request.number, false);
            return;
        }
        const auto frameBytes = static_cast<std::size_t>(wav->BytesPerFrame());
        const std::size_t length =
            std::min(wav->samples.size(), kMaxSoundBytes / frameBytes * frameBytes);
        stream_->Play({format, std::move(bytes), wav->samples.substr(0, length), request.number,
                       std::move(request.data), request.asked});
    }

    SoundWatch watch_;
    SoundHandOff handOff_;
    std::thread starter_;
    Pulse pulse_;
    // Set by the starter before the loop runs; the destructor reads them after joining it.
    pa_threaded_mainloop* loop_ = nullptr;
    std::unique_ptr<SoundStream> stream_;  // under the loop's lock
};

ServerSoundPlayer::ServerSoundPlayer(SoundObserver* observer)
    : impl_(std::make_unique<Impl>(observer)) {}

ServerSoundPlayer::~ServerSoundPlayer() = default;

void ServerSoundPlayer::PlaySoundData(std::shared_ptr<const std::string> data) {
    if (data != nullptr && !data->empty()) {
        impl_->Submit(SoundRequest{std::move(data), {}});
    }
}

void ServerSoundPlayer::PlaySoundFile(const std::string& path) {
    impl_->Submit(SoundRequest{nullptr, path});
}

bool ServerSoundPlayer::WaitUntilHandled() {
    return impl_->WaitUntilHandled();
}

}  // namespace tollvane
