#include "support/sound.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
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
// Room for a WAV file's header and the chunks before its samples: of a file, no more than these
// and the samples that can play is read, however large it is.
constexpr std::size_t kMaxFileBytes = kMaxSoundBytes + 1024 * 1024;
// A sound asked for again within this time of the request that started it goes on.
constexpr std::chrono::milliseconds kSameSoundAgain{30};

}  // namespace

// Requests go from the window's thread through the hand-off to the player's own thread, which
// reads files without any lock held and takes libpulse's lock only to act on the stream; libpulse's
// thread runs the stream's callbacks under the same lock. The window's thread takes that lock
// only in the destructor, once the player's thread has ended.
class ServerSoundPlayer::Impl {
  public:
    explicit Impl(SoundObserver* observer) : watch_(observer), handOff_(watch_) {}

    ~Impl() {
        handOff_.Close();
        if (thread_.joinable()) {
            thread_.join();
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
            thread_ = std::thread([this] { Run(); });
        }
    }

    bool WaitUntilHandled() const { return watch_.WaitUntilHandled(); }

  private:
    class Locked {
      public:
        explicit Locked(const Impl& impl) : impl_(impl) {
            impl_.pulse_.pa_threaded_mainloop_lock(impl_.loop_);
        }
        ~Locked() { impl_.pulse_.pa_threaded_mainloop_unlock(impl_.loop_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        const Impl& impl_;
    };

    // The player's thread, from the first request until the player goes.
    void Run() {
        const bool running = Start();
        handOff_.Started(running);
        while (std::optional<SoundRequest> request = handOff_.Next()) {
            Take(std::move(*request));
        }
    }

    // Loads the library and starts libpulse's thread.
    bool Start() {
        if (!pulse_.Load()) {
            return false;
        }
        pa_threaded_mainloop* loop = pulse_.pa_threaded_mainloop_new();
        if (loop == nullptr) {
            return false;
        }
        stream_ = std::make_unique<SoundStream>(pulse_, loop, watch_);
        if (pulse_.pa_threaded_mainloop_start(loop) < 0) {
            stream_.reset();
            pulse_.pa_threaded_mainloop_free(loop);
            return false;
        }
        loop_ = loop;
        return true;
    }

    void Take(SoundRequest request) {
        if (request.data != nullptr) {
            const Locked lock(*this);
            // The same sound asked for again at once (a deal asks twice in a row) goes on:
            // restarted, it would repeat its first milliseconds if it had reached the sink in
            // between, as it can on a busy machine.
            if (const std::optional<bool> played =
                    stream_->Repeats(request.data, request.asked, kSameSoundAgain)) {
                watch_.Saw(SoundEvent::Kind::GoesOn, request.number);
                watch_.Handled(request.number, *played);
                return;
            }
            stream_->Stop();
            std::shared_ptr<const std::string> data = request.data;
            Play(std::move(request), std::move(data));
            return;
        }
        // A new sound stops the old one at once, even when it cannot be played itself; the file
        // is then read with the lock free, so that libpulse's thread is never held up by a disk.
        {
            const Locked lock(*this);
            stream_->Stop();
        }
        std::shared_ptr<const std::string> bytes;
        if (std::optional<std::string> file = ReadFileUpTo(request.path, kMaxFileBytes)) {
            bytes = std::make_shared<const std::string>(std::move(*file));
        }
        if (handOff_.Overtaken()) {
            watch_.Handled(request.number, false);
            return;
        }
        const Locked lock(*this);
        Play(std::move(request), std::move(bytes));
    }

    // Under the lock, the old sound stopped.
    void Play(SoundRequest request, std::shared_ptr<const std::string> bytes) {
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
    std::thread thread_;
    Pulse pulse_;
    // Set by the player's thread before it takes a request; the destructor reads them after
    // joining it.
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
