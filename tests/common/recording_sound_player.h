#pragma once

#include <string>
#include <vector>

#include "support/sound_player.h"

namespace tollvane {

// Records what would be played instead of playing it.
class RecordingSoundPlayer final : public SoundPlayer {
  public:
    void PlaySoundData(const std::string& data) override { data_played.push_back(data); }
    void PlaySoundFile(const std::string& path) override { files.push_back(path); }

    std::vector<std::string> data_played;
    std::vector<std::string> files;
};

}  // namespace tollvane
