#pragma once

#include <memory>
#include <string>

#include "support/sound_player.h"

namespace tollvane {

class SoundObserver;

// Plays sounds through the desktop's sound server (PulseAudio, or PipeWire's PulseAudio
// service) on one stream that stays connected, corked while nothing plays: a sound starts
// within milliseconds of the call after any length of silence, and the idle program makes no
// wake-ups.
//
// Contract, beyond SoundPlayer's:
// - Creating one is free: the sound library (libpulse, loaded at run time) is loaded and the
//   server reached on a thread of the player's own when the first sound is asked for, so the
//   program's start never waits for the server.
// - Calls return at once. Files are read and WAV images checked on the player's thread; the
//   window's thread only hands the request over. Of a file, only a regular one is read, and
//   only as far as can be played: a FIFO, a device or a folder is silence at once, as a missing
//   file is.
// - No library, no server, a server that goes away or refuses: silence, nothing reported. The
//   next sound tries the server again, so sound comes back when the server does.
// - Any call with non-empty data or a file stops the sound playing, even if the new one turns
//   out unplayable; but the same data asked for again within 30 ms of the request that started
//   it lets that sound go on (two calls in a row, as a deal makes, give one sound however the
//   player's thread is scheduled). WAV images up to 4 MiB of samples play; longer ones play their
//   first 4 MiB.
// - A sound plays whole however late the output starts (a sink waking from suspend).
// - Meant for one thread (the window's); the destructor stops the sound and disconnects, and
//   no request asked before it reaches the server afterwards.
class ServerSoundPlayer final : public SoundPlayer {
  public:
    // A test's observer sees what the player does and what the server tells it.
    explicit ServerSoundPlayer(SoundObserver* observer = nullptr);
    ~ServerSoundPlayer() override;
    ServerSoundPlayer(const ServerSoundPlayer&) = delete;
    ServerSoundPlayer& operator=(const ServerSoundPlayer&) = delete;

    void PlaySoundData(std::shared_ptr<const std::string> data) override;
    void PlaySoundFile(const std::string& path) override;

    // For tests: blocks until everything asked so far has reached the server or was dropped.
    // True when the last sound was handed to the server to play.
    bool WaitUntilHandled();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tollvane
