#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tollvane {

// What the sound player did with a request and what the server told it back, in order: what a
// test judges the player by, apart from what a busy server made of it.
struct SoundEvent {
    enum class Kind {
        Asked,      // a request (number) was handed over
        Dropped,    // the request will not play: unreadable, not a sound, no server, closing
        GoesOn,     // the request asked for the sound that plays, which goes on
        Opened,     // a stream was opened for a new format (format: as the server has it)
        Written,    // the request's samples (bytes) went to the server, whole, in one write
        Uncorked,   //
        Flushed,    // what the stream still held was dropped
        Corked,     //
        Started,    // the server: the stream began to play
        Underflow,  // the server: the stream ran out of samples while playing
        Overflow,   // the server: it dropped samples written beyond the stream's buffer
        Drained,    // the server: everything written has been played
    };
    // A stream's sample format: libpulse's pa_sample_format_t, frames per second, channels.
    struct Format {
        int sampleFormat = -1;
        std::uint32_t rate = 0;
        std::uint8_t channels = 0;
        bool operator==(const Format&) const = default;
    };
    Kind kind;
    std::uint64_t number = 0;  // the request it concerns; 0 for the stream's events
    std::size_t bytes = 0;
    std::chrono::steady_clock::time_point at;
    Format format;  // Opened only
};

class SoundObserver {
  public:
    virtual ~SoundObserver() = default;
    // Called on the player's threads, under its locks: it must not call the player back.
    virtual void Saw(const SoundEvent& event) = 0;
};

// Where the player's parts report; also what WaitUntilHandled watches, without taking any of
// the player's locks.
class SoundWatch {
  public:
    explicit SoundWatch(SoundObserver* observer) : observer_(observer) {}

    std::uint64_t Asked();
    // The request and every one before it has been handed to the server (played) or dropped.
    void Handled(std::uint64_t number, bool played);
    void Saw(SoundEvent::Kind kind, std::uint64_t number = 0, std::size_t bytes = 0,
             SoundEvent::Format format = {}) const;

    // Blocks until every request so far has been handled; true when the last one was played.
    bool WaitUntilHandled() const;

  private:
    SoundObserver* observer_;
    std::atomic<std::uint64_t> asked_{0};
    // The last request handled: its number, shifted left, with whether it played in the low bit.
    std::atomic<std::uint64_t> handled_{0};
};

}  // namespace tollvane
