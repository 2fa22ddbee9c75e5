#pragma once

#include <chrono>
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

// Carries requests from the window's thread to the thread that plays them, which it wakes
// through an eventfd, so that the window's thread never waits for a thread busy with the
// server. Only the latest request matters: one not taken yet is replaced. Once closed nothing
// passes any more, whatever was asked before.
class SoundHandOff {
  public:
    explicit SoundHandOff(SoundWatch& watch) : watch_(watch) {}
    ~SoundHandOff();
    SoundHandOff(const SoundHandOff&) = delete;
    SoundHandOff& operator=(const SoundHandOff&) = delete;

    // True for the first request: the caller then starts the playing thread and calls Started.
    bool Submit(SoundRequest request);
    // The playing thread watches this for input (from before Started on).
    int WakeFd() const { return wake_; }
    // The playing thread runs, or could not be started; what was asked meanwhile goes to it.
    void Started(bool running);
    // On the playing thread, once woken: the latest request, if any is waiting.
    std::optional<SoundRequest> Take();
    void Close();

  private:
    enum class State { Idle, Starting, Running, Unavailable, Closed };

    void Drop(std::optional<SoundRequest>& request);

    SoundWatch& watch_;
    std::mutex mutex_;
    State state_ = State::Idle;
    std::optional<SoundRequest> waiting_;
    int wake_ = -1;
};

}  // namespace tollvane
