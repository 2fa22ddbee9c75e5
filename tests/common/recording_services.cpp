/*
 * Implements the recording double: every service call goes through Record, which appends one
 * ServiceCall tagged with its kind and, when a game is attached, whether the game was dealing and,
 * if record_state is set, a copy of its state.
 */
#include "recording_services.h"

#include <utility>

namespace tollvane {

void RecordingServices::PlaySoundData(std::shared_ptr<const std::string> data) {
    Record(ServiceCall::Kind::kSound, std::move(data), 0);
}

void RecordingServices::Pause(float seconds) {
    Record(ServiceCall::Kind::kPause, {}, seconds);
    // The pause is recorded before on_pause runs, so anything the hook records lands after it in
    // calls.
    if (on_pause) {
        on_pause();
    }
}

void RecordingServices::ShowWinWindow(const Outcome& won) {
    Record(ServiceCall::Kind::kWin, {}, 0);
    // Record has just appended this call, so back() is it.
    calls.back().won = won;
}

std::vector<ServiceCall::Kind> RecordingServices::Kinds() const {
    std::vector<ServiceCall::Kind> kinds;
    for (const ServiceCall& call : calls) {
        kinds.push_back(call.kind);
    }
    return kinds;
}

void RecordingServices::Record(ServiceCall::Kind kind, std::shared_ptr<const std::string> sound,
                               float seconds) {
    ServiceCall call{kind, std::move(sound), seconds, {}, false, {}};
    if (game != nullptr) {
        call.dealing = game->Dealing();
        if (record_state) {
            call.state = game->State();
        }
    }
    calls.push_back(std::move(call));
}

}  // namespace tollvane
