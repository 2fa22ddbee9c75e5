#pragma once

namespace tollvane {

// Returns once `seconds` have passed on a monotonic clock, handling window events meanwhile;
// 0 or less returns at once without handling any.
void Pause(float seconds);

}  // namespace tollvane
