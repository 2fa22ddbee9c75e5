#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "support/sound_watch.h"

namespace tollvane {

// What the window's thread asks for: a WAV image (shared with the caller), or else the path of
// a file.
struct SoundRequest {
    std::shared_ptr<const std::string> data;
    std::string path;
    std::uint64_t number = 0;  // given by the hand-off, in the order asked
    std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();
};

// Carries requests from the window's thread to the player's thread, so that the window's thread
// never waits for a thread busy with the server or a file. Only the latest request matters: one
// not taken yet is replaced. Once closed nothing passes any more, whatever was asked before.
class SoundHandOff {
  public:
    explicit SoundHandOff(SoundWatch& watch) : watch_(watch) {}
    SoundHandOff(const SoundHandOff&) = delete;
    SoundHandOff& operator=(const SoundHandOff&) = delete;

    // True for the first request: the caller then starts the player's thread, which calls
    // Started.
    bool Submit(SoundRequest request);
    // The player runs, or could not be started; what was asked meanwhile goes to it.
    void Started(bool running);
    // On the player's thread: waits for the latest request; nothing once closed.
    std::optional<SoundRequest> Next();
    // The latest request, if one is waiting; does not wait.
    std::optional<SoundRequest> Take();
    // Whether a request taken earlier has been overtaken: a newer one waits, or closing began.
    bool Overtaken() const;
    void Close();

  private:
    enum class State { Idle, Starting, Running, Unavailable, Closed };

    void Drop(std::optional<SoundRequest>& request);

    SoundWatch& watch_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    std::optional<SoundRequest> waiting_;
};

}  // namespace tollvane
