/*
 * Parses a RIFF WAVE image into its encoding, rate, channel count and a view of its sample bytes,
 * without copying them. ReadWav checks the RIFF and WAVE tags, then walks the chunks from offset
 * 12. It takes the first fmt chunk and the data chunk after it, and a data chunk met before any
 * fmt fails. U16 and U32 read little-endian fields, EncodingOf maps the tag and bit depth to an
 * encoding, and BytesPerFrame and Seconds derive sizes and duration.
 */
#include "support/wav.h"

#include <algorithm>
#include <cstddef>

namespace tollvane {

namespace {

// Formats above these limits are refused rather than played.
constexpr std::uint32_t kMaxRate = 384000;
constexpr std::uint16_t kMaxChannels = 32;

// The bytes go through unsigned char so that high bytes do not sign-extend, and callers check that
// all four lie inside.
std::uint32_t U32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t U16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Tag 1 takes 8, 16, 24 or 32 bits, tags 3, 6 and 7 take only the one depth shown, and any other
// pair gives nothing.
std::optional<WavEncoding> EncodingOf(std::uint16_t tag, std::uint16_t bits) {
    switch (tag) {
        case 1:  // integer PCM
            switch (bits) {
                case 8:
                    return WavEncoding::U8;
                case 16:
                    return WavEncoding::S16;
                case 24:
                    return WavEncoding::S24;
                case 32:
                    return WavEncoding::S32;
                default:
                    return std::nullopt;
            }
        case 3:
            return bits == 32 ? std::optional(WavEncoding::Float32) : std::nullopt;
        case 6:
            return bits == 8 ? std::optional(WavEncoding::ALaw) : std::nullopt;
        case 7:
            return bits == 8 ? std::optional(WavEncoding::MuLaw) : std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

int WavSound::BytesPerFrame() const {
    switch (encoding) {
        case WavEncoding::U8:
        case WavEncoding::ALaw:
        case WavEncoding::MuLaw:
            return channels;
        case WavEncoding::S16:
            return 2 * channels;
        case WavEncoding::S24:
            return 3 * channels;
        case WavEncoding::S32:
        case WavEncoding::Float32:
            return 4 * channels;
    }
    return 0;
}

double WavSound::Seconds() const {
    const int frameBytes = BytesPerFrame();
    // Only whole frames count: 44100 bytes of S16 stereo at 22050 Hz are 11025 frames, which is
    // 0.5 seconds.
    return frameBytes > 0 && rate > 0
               ? static_cast<double>(samples.size() / frameBytes) / static_cast<double>(rate)
               : 0.0;
}

std::optional<WavSound> ReadWav(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<WavSound> format;
    // The RIFF size is not trusted (writers that stream get it wrong); the chunks are walked to
    // the end of the bytes, and the first "fmt " and the "data" after it count.
    for (std::size_t at = 12; bytes.size() - at >= 8;) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (id == "fmt " && !format) {
            // The fields read reach offset 15 of the body, so both the declared size and the bytes
            // present must cover 16.
            if (size < 16 || available < 16) {
                return std::nullopt;
            }
            std::uint16_t tag = U16(bytes, body);
            const std::uint16_t channels = U16(bytes, body + 2);
            const std::uint32_t rate = U32(bytes, body + 4);
            const std::uint16_t bits = U16(bytes, body + 14);
            if (tag == 0xFFFE) {
                // Extensible: the real tag opens the sub-format GUID.
                if (size < 40 || available < 40) {
                    return std::nullopt;
                }
                tag = U16(bytes, body + 24);
            }
            const std::optional<WavEncoding> encoding = EncodingOf(tag, bits);
            if (!encoding || channels == 0 || channels > kMaxChannels || rate == 0 ||
                rate > kMaxRate) {
                return std::nullopt;
            }
            format = WavSound{*encoding, rate, channels, {}};
        } else if (id == "data") {
            if (!format) {
                return std::nullopt;
            }
            // A data chunk longer than the bytes is cut to what is there and then to whole frames:
            // 1001 bytes of S16 stereo keep 1000.
            const std::size_t length = std::min<std::size_t>(size, available);
            const std::size_t frameBytes = static_cast<std::size_t>(format->BytesPerFrame());
            format->samples = bytes.substr(body, length - length % frameBytes);
            // Less than one frame is no sound.
            if (format->samples.empty()) {
                return std::nullopt;
            }
            return format;
        }
        // A chunk running past the end leaves no room for a data chunk after it.
        if (size > available) {
            break;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
        // Only the pad byte can land past the end here.
        if (at > bytes.size()) {
            break;
        }
    }
    // Reached when the walk ends without a data chunk after a valid fmt chunk.
    return std::nullopt;
}

}  // namespace tollvane
