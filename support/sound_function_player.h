#pragma once

#include <string>

#include "support/sound.h"
#include "support/sound_player.h"

namespace tollvane {

// replaced when the sound layer becomes an object
class SoundFunctionPlayer final : public SoundPlayer {
  public:
    void PlaySoundData(const std::string& data) override { tollvane::PlaySoundData(data); }
    void PlaySoundFile(const std::string& path) override { tollvane::PlaySoundFile(path); }
};

}  // namespace tollvane
