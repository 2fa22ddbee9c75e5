#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/pulse.h"
#include "support/sound_ending.h"
#include "support/sound_watch.h"

namespace tollvane {

// A sound ready for the server.
struct ServerSound {
    pa_sample_spec format;
    std::shared_ptr<const std::string> bytes;  // the WAV image, kept while `samples` is used
    std::string_view samples;                  // inside `bytes`: what plays
    std::uint64_t number;                      // the request's
    std::shared_ptr<const std::string> data;   // as asked for; null for a file
    std::chrono::steady_clock::time_point asked;
};

// The connection to the server and the one stream the sounds play on, which stays connected,
// corked while nothing plays. Everything runs under libpulse's lock, on its thread or the
// player's.
class SoundStream {
  public:
    SoundStream(const Pulse& pulse, pa_threaded_mainloop* loop, SoundWatch& watch);
    ~SoundStream() { Disconnect(); }
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Plays the sound as soon as the server and a stream in its format are ready.
    void Play(ServerSound sound);
    // Stops the sound that plays, if any, and drops one still waiting to be written.
    void Stop();
    void Disconnect();

    // Whether the request asks for the sound last written, within `window` of the request
    // that wrote it, and it has not been stopped since; then, whether it was played.
    std::optional<bool> Repeats(const std::shared_ptr<const std::string>& data,
                                std::chrono::steady_clock::time_point asked,
                                std::chrono::milliseconds window) const;

  private:
    enum class State {
        Offline,     // no connection to the server
        Connecting,  // to the server
        Connected,   // no stream
        Opening,     // a stream in `spec_`
        Ready,       // the stream: corked, or playing what was written
    };

    void Drive();
    void Connect();
    void ContextChanged();
    void OpenStream();
    void StreamChanged();
    void Write();
    void CloseStream();
    void Fail();
    void DropWanted();
    pa_proplist* Properties() const;

    const Pulse& pulse_;
    pa_threaded_mainloop* loop_;
    SoundWatch& watch_;
    SoundEnding ending_;
    State state_ = State::Offline;
    std::optional<ServerSound> wanted_;  // until written
    pa_context* context_ = nullptr;      // from Connecting on
    pa_stream* stream_ = nullptr;        // from Opening on
    pa_sample_spec spec_{};
    struct Written {
        std::weak_ptr<const std::string> data;
        std::chrono::steady_clock::time_point asked;
        bool played = false;
    } last_;
};

}  // namespace tollvane
