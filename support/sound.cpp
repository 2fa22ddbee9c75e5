#include "support/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <thread>

namespace tollvane {

namespace {

// A small buffer keeps a card sound close to the click.
constexpr int kChunkFrames = 512;
constexpr int kChannel = 0;

class Player {
  public:
    void PlayData(const std::string& data) {
        if (!Open()) {
            return;
        }
        Mix_HaltChannel(kChannel);
        // The dealing sound is played over and over from the same bytes: decode it once.
        if (!dataDecoded_ || data != dataBytes_) {
            FreeChunk(dataChunk_);
            dataBytes_ = data;
            dataChunk_ =
                data.size() <= static_cast<std::size_t>(INT_MAX)
                    ? Decode(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())))
                    : nullptr;
            dataDecoded_ = true;
        }
        Start(dataChunk_);
    }

    void PlayFile(const std::string& path) {
        if (!Open()) {
            return;
        }
        Mix_HaltChannel(kChannel);
        FreeChunk(fileChunk_);
        fileChunk_ = Decode(SDL_RWFromFile(path.c_str(), "rb"));
        Start(fileChunk_);
    }

    void Shutdown() {
        if (state_ == State::Open) {
            Mix_HaltChannel(-1);
            FreeChunk(dataChunk_);
            FreeChunk(fileChunk_);
            Mix_CloseAudio();
        }
        if (state_ != State::Closed) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        dataBytes_.clear();
        dataDecoded_ = false;
        state_ = State::Closed;
    }

  private:
    enum class State { Closed, Open, Failed };

    // Opens the device on first use; after a failure the program stays silent for good.
    bool Open() {
        if (state_ == State::Closed) {
            state_ = State::Failed;
            // Otherwise SDL takes over SIGINT and SIGTERM and the program no longer ends on them.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (SDL_Init(SDL_INIT_AUDIO) != 0) {
                return false;
            }
            if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS,
                              kChunkFrames) != 0) {
                return false;
            }
            Mix_AllocateChannels(1);
            state_ = State::Open;
        }
        return state_ == State::Open;
    }

    // SDL_mixer 2.6 leaks the stream it was told to close when the data is too short to
    // recognise, so the stream is always closed here instead.
    static Mix_Chunk* Decode(SDL_RWops* stream) {
        if (stream == nullptr) {
            return nullptr;
        }
        Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
        SDL_RWclose(stream);
        return chunk;
    }

    static void Start(Mix_Chunk* chunk) {
        if (chunk != nullptr) {
            Mix_PlayChannel(kChannel, chunk, 0);
        }
    }

    static void FreeChunk(Mix_Chunk*& chunk) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
    }

    State state_ = State::Closed;
    std::string dataBytes_;
    bool dataDecoded_ = false;  // dataChunk_ is what dataBytes_ decode to, null if they do not
    Mix_Chunk* dataChunk_ = nullptr;
    Mix_Chunk* fileChunk_ = nullptr;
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
