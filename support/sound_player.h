#pragma once

#include <memory>
#include <string>

namespace tollvane {

// How the program's windows make sounds. One voice: every new sound cuts off the one playing.
// No call blocks the caller or reports anything; without a device or a sound server everything
// stays silent.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // A whole WAV image from memory; null or empty data does nothing. The player keeps a
    // reference to the bytes for as long as it needs them, never a copy of them, so the same
    // sound costs nothing more to play again however long it is.
    virtual void PlaySoundData(std::shared_ptr<const std::string> data) = 0;
    // A WAV file by path; missing or unplayable: silence.
    virtual void PlaySoundFile(const std::string& path) = 0;
};

}  // namespace tollvane
