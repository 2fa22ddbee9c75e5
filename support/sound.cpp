#include "support/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace tollvane {

namespace {

// A short buffer keeps a card's sound close to the click: 256 frames are 5.8 ms at 44.1 kHz,
// and SDL's ALSA backend holds two of them at the device.
constexpr int kChunkFrames = 256;
constexpr int kChannel = 0;
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
// An open device costs CPU even in silence (SDL mixes and hands over a buffer every period),
// so the sound thread closes it once nothing has played for this long.
constexpr std::chrono::seconds kSilenceBeforeClose{1};

using Seconds = std::chrono::duration<double>;

// The mixer and SDL, loaded when the first sound plays. Linked in, they and the forty-odd
// libraries they bring (decoders, sound servers) were loaded before the first window could
// appear, a fifth of the program's start.
struct Mixer {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_Init) Init = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_RWFromConstMem) RWFromConstMem = nullptr;
    decltype(&SDL_RWFromFile) RWFromFile = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;

    // False when the library or one of its functions is missing. It is never unloaded.
    bool Load() {
        void* library = dlopen(kMixerLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        const auto find = [library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        return find(SetHint, "SDL_SetHint") && find(Init, "SDL_Init") &&
               find(QuitSubSystem, "SDL_QuitSubSystem") &&
               find(RWFromConstMem, "SDL_RWFromConstMem") && find(RWFromFile, "SDL_RWFromFile") &&
               find(OpenAudio, "Mix_OpenAudio") && find(AllocateChannels, "Mix_AllocateChannels") &&
               find(HaltChannel, "Mix_HaltChannel") && find(LoadWAV_RW, "Mix_LoadWAV_RW") &&
               find(PlayChannelTimed, "Mix_PlayChannelTimed") && find(FreeChunk, "Mix_FreeChunk") &&
               find(CloseAudio, "Mix_CloseAudio") && find(QuerySpec, "Mix_QuerySpec") &&
               find(TLSCleanup, "SDL_TLSCleanup");
    }
};

// One sound to start. Only the latest request matters: each sound cuts off the one before.
struct Request {
    std::shared_ptr<const std::string> data;  // a WAV image, or null for a file
    std::string path;
};

// Everything that touches the mixer; used from one thread at a time.
class Device {
  public:
    // Returns how long the sound that it started lasts; zero when none started.
    Seconds Play(const Request& request) {
        if (!Open()) {
            return Seconds::zero();
        }
        mixer_.HaltChannel(kChannel);
        if (request.data) {
            // The dealing sound is played over and over from the same bytes: decode it once.
            if (request.data != decodedFrom_) {
                FreeChunk(dataChunk_);
                const std::string& data = *request.data;
                dataChunk_ =
                    data.size() <= static_cast<std::size_t>(INT_MAX)
                        ? Decode(mixer_.RWFromConstMem(data.data(), static_cast<int>(data.size())))
                        : nullptr;
                decodedFrom_ = request.data;
            }
            return Start(dataChunk_);
        }
        FreeChunk(fileChunk_);
        fileChunk_ = Decode(mixer_.RWFromFile(request.path.c_str(), "rb"));
        return Start(fileChunk_);
    }

    bool IsOpen() const { return state_ == State::Open; }

    // SDL_mixer 2.6 leaks the stream it was told to close when the data is too short to
    // recognise, so the stream is always closed here instead.
    Mix_Chunk* Decode(SDL_RWops* stream) {
        if (stream == nullptr) {
            return nullptr;
        }
        Mix_Chunk* chunk = mixer_.LoadWAV_RW(stream, 0);
        stream->close(stream);
        return chunk;
    }

    void Close() {
        if (state_ == State::Open) {
            mixer_.HaltChannel(-1);
            FreeChunk(dataChunk_);
            FreeChunk(fileChunk_);
            mixer_.CloseAudio();
        }
        if (state_ == State::Open || state_ == State::InitFailed) {
            mixer_.QuitSubSystem(SDL_INIT_AUDIO);
        }
        decodedFrom_.reset();
        if (state_ != State::NoLibrary) {
            state_ = State::Closed;
        }
    }

    // SDL keeps per-thread data (its error text) for any thread that calls it; a thread that SDL
    // did not start must free it before it ends.
    void LeaveThread() {
        if (loaded_) {
            mixer_.TLSCleanup();
        }
    }

  private:
    enum class State { Closed, Open, InitFailed, NoLibrary };

    // Opens the device on first use; after a failure the program stays silent for good.
    bool Open() {
        if (state_ == State::Closed) {
            if (!loaded_) {
                if (!mixer_.Load()) {
                    state_ = State::NoLibrary;
                    return false;
                }
                loaded_ = true;
            }
            state_ = State::InitFailed;
            // Otherwise SDL takes over SIGINT and SIGTERM and the program no longer ends on them.
            mixer_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (mixer_.Init(SDL_INIT_AUDIO) != 0) {
                return false;
            }
            if (mixer_.OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS,
                                 kChunkFrames) != 0) {
                return false;
            }
            mixer_.AllocateChannels(1);
            int frequency = 0;
            Uint16 format = 0;
            int channels = 0;
            mixer_.QuerySpec(&frequency, &format, &channels);
            bytesPerSecond_ = frequency * channels * (SDL_AUDIO_BITSIZE(format) / 8);
            state_ = State::Open;
        }
        return state_ == State::Open;
    }

    Seconds Start(Mix_Chunk* chunk) {
        if (chunk == nullptr || mixer_.PlayChannelTimed(kChannel, chunk, 0, -1) < 0 ||
            bytesPerSecond_ <= 0) {
            return Seconds::zero();
        }
        return Seconds(static_cast<double>(chunk->alen) / bytesPerSecond_);
    }

    void FreeChunk(Mix_Chunk*& chunk) {
        if (chunk != nullptr) {
            mixer_.FreeChunk(chunk);
            chunk = nullptr;
        }
    }

    Mixer mixer_;
    bool loaded_ = false;
    State state_ = State::Closed;
    int bytesPerSecond_ = 0;                          // of the open device
    std::shared_ptr<const std::string> decodedFrom_;  // the bytes dataChunk_ was decoded from
    Mix_Chunk* dataChunk_ = nullptr;
    Mix_Chunk* fileChunk_ = nullptr;
};

// Hands sounds to the device, on the caller's thread or, once asked, on a thread of its own.
class Player {
  public:
    ~Player() { Shutdown(); }

    void PlayData(const std::string& data) {
        if (!lastData_ || *lastData_ != data) {
            lastData_ = std::make_shared<const std::string>(data);
        }
        Submit(Request{lastData_, {}});
    }

    void PlayFile(const std::string& path) { Submit(Request{nullptr, path}); }

    void UseThread() { background_ = true; }

    void Shutdown() {
        if (worker_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stopping_ = true;
                pending_.reset();
            }
            wake_.notify_one();
            worker_.join();
            stopping_ = false;
        } else {
            device_.Close();
        }
        lastData_.reset();
        background_ = false;
    }

  private:
    void Submit(Request request) {
        if (!background_) {
            device_.Play(request);
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            pending_ = std::move(request);
        }
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    void Run() {
        using Clock = std::chrono::steady_clock;
        const auto woken = [this] { return stopping_ || pending_.has_value(); };
        bool open = false;
        Clock::time_point closeAt;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!open) {
                wake_.wait(lock, woken);
            } else if (!wake_.wait_until(lock, closeAt, woken)) {
                lock.unlock();
                device_.Close();
                lock.lock();
                open = false;
                continue;
            }
            if (stopping_) {
                break;
            }
            const Request request = std::move(*pending_);
            pending_.reset();
            lock.unlock();
            const Seconds length = device_.Play(request);
            open = device_.IsOpen();
            closeAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(length) +
                      kSilenceBeforeClose;
            lock.lock();
        }
        lock.unlock();
        device_.Close();
        device_.LeaveThread();
    }

    Device device_;
    bool background_ = false;
    std::shared_ptr<const std::string> lastData_;  // what the last PlayData was given

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> pending_;  // guarded by mutex_
    bool stopping_ = false;           // guarded by mutex_
};

Player& ThePlayer() {
    static Player player;
    return player;
}

}  // namespace

void PlaySoundData(const std::string& data) {
    if (data.empty()) {
        return;
    }
    ThePlayer().PlayData(data);
}

void PlaySoundFile(const std::string& path) {
    ThePlayer().PlayFile(path);
}

void PlaySoundsInBackground() {
    ThePlayer().UseThread();
}

void ShutdownSound() {
    ThePlayer().Shutdown();
}

void Pause(float seconds) {
    if (!(seconds > 0)) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    // A day at most keeps the deadline and the timer's milliseconds in range.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(seconds, 86400.0f)));
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        timedOut = false;
        timer.start(left);
        loop.exec();
        if (!timedOut) {
            // The application is quitting: its exit ends every event loop, ours included.
            return;
        }
    }
}

}  // namespace tollvane
