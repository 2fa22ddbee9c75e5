#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/sound_player.h"

namespace tollvane {

// Records what would be played instead of playing it.
class RecordingSoundPlayer final : public SoundPlayer {
  public:
    void PlaySoundData(std::shared_ptr<const std::string> data) override {
        data_played.push_back(std::move(data));
    }
    void PlaySoundFile(const std::string& path) override { files.push_back(path); }

    std::vector<std::shared_ptr<const std::string>> data_played;  // the very bytes handed over
    std::vector<std::string> files;
};

}  // namespace tollvane
