#include "support/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace tollvane {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;

constexpr std::int16_t kHigh = 8000;
constexpr std::int16_t kLow = -8000;

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A 16-bit stereo WAV image at the mixer's rate holding one value throughout.
std::string Wav(double seconds, std::int16_t value) {
    const std::uint32_t rate = MIX_DEFAULT_FREQUENCY;
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataSize = frames * 2 * 2;
    std::string wav = "RIFF";
    PutLittleEndian(wav, 36 + dataSize, 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);  // PCM
    PutLittleEndian(wav, 2, 2);
    PutLittleEndian(wav, rate, 4);
    PutLittleEndian(wav, rate * 4, 4);
    PutLittleEndian(wav, 4, 2);
    PutLittleEndian(wav, 16, 2);
    wav += "data";
    PutLittleEndian(wav, dataSize, 4);
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        PutLittleEndian(wav, static_cast<std::uint16_t>(value), 2);
    }
    return wav;
}

// What the device played, told apart by value.
struct Recording {
    int rate = 0;
    std::vector<std::int16_t> frames;  // first channel

    long Count(std::int16_t value) const { return std::count(frames.begin(), frames.end(), value); }
    // Frames that are neither silence nor one of the test sounds, such as two sounds mixed.
    long Others() const {
        return std::count_if(frames.begin(), frames.end(),
                             [](std::int16_t v) { return v != 0 && v != kHigh && v != kLow; });
    }
    long First(std::int16_t value) const {
        return std::find(frames.begin(), frames.end(), value) - frames.begin();
    }
    long Last(std::int16_t value) const {
        return frames.rend() - std::find(frames.rbegin(), frames.rend(), value) - 1;
    }
    double Seconds(long count) const { return static_cast<double>(count) / rate; }
};

// SDL's disk driver writes whatever the mixer plays to a file, in real time.
class Sound : public testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", record_.c_str(), 1);
    }
    void TearDown() override { ShutdownSound(); }

    // Waits for the sound to end, closes the device and reads what it played.
    Recording Played() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Mix_Playing reads freed channels once the mixer is closed: ask only while it is open.
        while (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0 && Mix_Playing(-1) > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        Recording recording;
        int channels = 0;
        Uint16 format = 0;
        const bool open = Mix_QuerySpec(&recording.rate, &format, &channels) != 0;
        ShutdownSound();
        if (!open) {
            return recording;
        }
        EXPECT_EQ(format, AUDIO_S16SYS);
        std::ifstream in(record_, std::ios::binary);
        const std::string raw{std::istreambuf_iterator<char>(in), {}};
        const std::size_t frameSize = 2 * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i + frameSize <= raw.size(); i += frameSize) {
            std::int16_t sample = 0;
            std::memcpy(&sample, raw.data() + i, sizeof sample);
            recording.frames.push_back(sample);
        }
        return recording;
    }

    TempFolder folder_;
    std::string record_ = folder_ / "played.raw";
};

struct Source {
    const char* name;
    std::function<void(const TempFolder&, const std::string& wav)> play;
};

void PrintTo(const Source& s, std::ostream* os) {
    *os << s.name;
}

class SoundSources : public Sound, public testing::WithParamInterface<Source> {};

TEST_P(SoundSources, PlaysTheWholeSoundOnce) {
    GetParam().play(folder_, Wav(0.3, kHigh));
    const Recording played = Played();
    ASSERT_GT(played.rate, 0) << "the device did not open";
    EXPECT_NEAR(played.Seconds(played.Count(kHigh)), 0.3, 0.01);
    EXPECT_EQ(played.Others(), 0);
    EXPECT_EQ(played.Last(kHigh) - played.First(kHigh) + 1, played.Count(kHigh)) << "in one piece";
}

INSTANTIATE_TEST_SUITE_P(
    Sound, SoundSources,
    testing::Values(Source{"Memory",
                           [](const TempFolder&, const std::string& wav) {
                               std::string bytes = wav;
                               PlaySoundData(bytes);
                               // The caller's bytes may change as soon as the call returns.
                               bytes.assign(bytes.size(), '\x7f');
                           }},
                    Source{"MemoryWithFillerAfterTheImage",
                           [](const TempFolder&, const std::string& wav) {
                               PlaySoundData(wav + std::string(1024, ' '));
                           }},
                    Source{"File",
                           [](const TempFolder& folder, const std::string& wav) {
                               std::filesystem::create_directory(folder / "SOUND");
                               PlaySoundFile(folder.Write("SOUND/26.WAV", wav));
                           }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Sound, ANewSoundCutsOffTheOnePlaying) {
    PlaySoundData(Wav(1.0, kHigh));
    std::this_thread::sleep_for(150ms);
    PlaySoundFile(folder_.Write("APPLAUS.WAV", Wav(0.3, kLow)));
    const Recording played = Played();
    EXPECT_LT(played.Seconds(played.Count(kHigh)), 0.6);
    EXPECT_NEAR(played.Seconds(played.Count(kLow)), 0.3, 0.01);
    EXPECT_LT(played.Last(kHigh), played.First(kLow));
    EXPECT_EQ(played.Others(), 0) << "one voice";
}

TEST_F(Sound, TheSameSoundStartsAgainFromItsBeginning) {
    const std::string dealSound = Wav(0.5, kHigh);
    PlaySoundData(dealSound);
    std::this_thread::sleep_for(200ms);
    PlaySoundData(dealSound);
    const Recording played = Played();
    // The first play was cut off after about 0.2 s, the second ran its full 0.5 s.
    EXPECT_GT(played.Seconds(played.Count(kHigh)), 0.55);
    EXPECT_LT(played.Seconds(played.Count(kHigh)), 0.95);
    EXPECT_EQ(played.Others(), 0) << "one voice";
}

// The program has sounds opened, decoded and started on a thread of their own.
TEST_F(Sound, OnTheirOwnThreadSoundsPlayWholeAndCutEachOtherOff) {
    PlaySoundsInBackground();
    std::string bytes = Wav(1.0, kHigh);
    PlaySoundData(bytes);
    bytes.assign(bytes.size(), '\x7f');  // handed over: the caller's bytes may change
    std::this_thread::sleep_for(150ms);
    PlaySoundFile(folder_.Write("APPLAUS.WAV", Wav(0.3, kLow)));
    std::this_thread::sleep_for(600ms);
    const Recording played = Played();
    ASSERT_GT(played.rate, 0) << "the device did not open";
    EXPECT_GT(played.Count(kHigh), 0);
    EXPECT_LT(played.Seconds(played.Count(kHigh)), 0.6);
    EXPECT_NEAR(played.Seconds(played.Count(kLow)), 0.3, 0.01);
    EXPECT_LT(played.Last(kHigh), played.First(kLow));
    EXPECT_EQ(played.Others(), 0) << "one voice";

    // Shutting down returns to the caller's thread: the device is open when the call returns.
    PlaySoundData(Wav(0.05, kHigh));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// In silence an open device still costs CPU every period: the sound thread closes it.
TEST_F(Sound, OnTheirOwnThreadTheDeviceClosesInSilenceAndOpensForTheNextSound) {
    PlaySoundsInBackground();
    PlaySoundData(Wav(0.05, kHigh));
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "open just after a sound";
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "closed after a second of silence";

    PlaySoundFile(folder_.Write("26.WAV", Wav(0.3, kLow)));
    std::this_thread::sleep_for(500ms);
    const Recording played = Played();
    EXPECT_NEAR(played.Seconds(played.Count(kLow)), 0.3, 0.01);
}

TEST_F(Sound, StartsOnlyAudioAndLeavesTheSignalsAlone) {
    PlaySoundData(Wav(0.05, kHigh));
    // Audio brings SDL's event queue with it, nothing else.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING),
              static_cast<Uint32>(SDL_INIT_AUDIO | SDL_INIT_EVENTS));
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
    }
}

TEST_F(Sound, UnplayableSoundsAreSilent) {
    const std::string wav = Wav(0.3, kHigh);
    const struct {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        {"garbage data", [] { PlaySoundData(std::string(5000, '\x13')); }},
        {"a header cut short", [&] { PlaySoundData(wav.substr(0, 30)); }},
        {"a missing file", [&] { PlaySoundFile(folder_ / "SOUND/26.WAV"); }},
        {"a folder", [&] { PlaySoundFile(folder_.path()); }},
        {"a garbage file", [&] { PlaySoundFile(folder_.Write("APPLAUS.WAV", "RIFF????WAVE")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.play();
        std::this_thread::sleep_for(100ms);
        const Recording played = Played();
        EXPECT_GT(played.frames.size(), 0u) << "the device opened";
        EXPECT_EQ(played.Count(0), static_cast<long>(played.frames.size()));
    }
}

TEST_F(Sound, EmptyDataDoesNotReachThePlayer) {
    PlaySoundData(Wav(0.5, kHigh));
    std::this_thread::sleep_for(100ms);
    PlaySoundData("");
    const Recording played = Played();
    EXPECT_NEAR(played.Seconds(played.Count(kHigh)), 0.5, 0.01) << "not cut off";

    PlaySoundData("");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the device is not even opened";
}

TEST_F(Sound, WithoutADeviceEverythingStaysSilent) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    const std::string wav = Wav(0.3, kHigh);
    const auto start = std::chrono::steady_clock::now();
    PlaySoundData(wav);
    PlaySoundFile(folder_.Write("26.WAV", wav));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    // A device that appears later is not tried again: the program stays silent.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    PlaySoundData(wav);
    EXPECT_FALSE(std::filesystem::exists(record_));
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer is not open";
}

}  // namespace
}  // namespace tollvane
