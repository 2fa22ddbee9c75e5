#pragma once

#include <string>

namespace tollvane {

// One voice: every new sound cuts off the one playing. No call waits or reports anything;
// when no audio device can be opened everything stays silent.

// Plays a whole WAV image from memory; empty data does nothing. The bytes are copied or
// decoded before returning, so the caller's string may change afterwards.
void PlaySoundData(const std::string& data);

// Plays a WAV file by path; missing or unplayable: silence.
void PlaySoundFile(const std::string& path);

// From now on the device is opened and sounds are decoded and started on a thread of their own,
// so that no window waits for audio, and the device is closed after a second of silence. The
// program asks for this at start; without it, each call does its work before it returns.
void PlaySoundsInBackground();

// Closes the audio device (at exit, and for tests); calls are then handled on the caller's
// thread again.
void ShutdownSound();

// Returns once `seconds` have passed on a monotonic clock, handling window events meanwhile;
// 0 or less returns at once without handling any.
void Pause(float seconds);

}  // namespace tollvane
