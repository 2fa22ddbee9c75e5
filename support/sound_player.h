#pragma once

#include <string>

namespace tollvane {

// How the program's windows make sounds. One voice: every new sound cuts off the one playing.
// No call blocks the caller or reports anything; without a device or a sound server everything
// stays silent.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // A whole WAV image from memory; empty data does nothing. The bytes are copied or decoded
    // before returning, so the caller's string may change afterwards.
    virtual void PlaySoundData(const std::string& data) = 0;
    // A WAV file by path; missing or unplayable: silence.
    virtual void PlaySoundFile(const std::string& path) = 0;
};

}  // namespace tollvane
