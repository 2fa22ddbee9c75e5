#pragma once

// The test double of what the game needs from outside: it records every call in order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game.h"

namespace tollvane {

struct ServiceCall {
    enum class Kind { kSound, kPause, kWin };
    Kind kind;
    std::shared_ptr<const std::string> sound;  // the very bytes handed over
    float seconds = 0;
    GameState state;  // as it was when the call was made (when recorded)
    bool dealing = false;
    Outcome won;  // what the win window was shown for
};

class RecordingServices final : public GameServices {
  public:
    void PlaySoundData(std::shared_ptr<const std::string> data) override;
    void Pause(float seconds) override;
    void ShowWinWindow(const Outcome& won) override;

    std::vector<ServiceCall::Kind> Kinds() const;

    const Game* game = nullptr;
    bool record_state = true;        // copy the game's state into each call
    std::function<void()> on_pause;  // stands for the window events handled during the pause
    std::vector<ServiceCall> calls;

  private:
    void Record(ServiceCall::Kind kind, std::shared_ptr<const std::string> sound, float seconds);
};

}  // namespace tollvane
