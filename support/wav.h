#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tollvane {

// How the samples of a WAV file are stored; each is something a sound server plays as it is.
enum class WavEncoding { U8, S16, S24, S32, Float32, ALaw, MuLaw };

struct WavSound {
    WavEncoding encoding = WavEncoding::S16;
    std::uint32_t rate = 0;      // frames per second
    std::uint16_t channels = 0;  // interleaved
    // The sample data, inside the bytes that were read: as long as the header says, less what
    // the bytes lack, cut to whole frames.
    std::string_view samples;

    int BytesPerFrame() const;
    double Seconds() const;
};

// Reads a RIFF WAVE image (PCM, float, A-law or µ-law; plain or extensible header). Returns
// nothing for anything else, for a header that does not hold together, or for a sound with no
// whole frame. Never reads outside `bytes`.
std::optional<WavSound> ReadWav(std::string_view bytes);

}  // namespace tollvane
