// The WAV reader that stands between the game's sound bytes and the sound server, and the
// hand-off of requests to the player's thread. Playing through a real server is tested in
// tests/audio.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/sound_handoff.h"
#include "support/sound_watch.h"
#include "support/wav.h"

namespace tollvane {
namespace {

// Appends the low `bytes` bytes of value, least significant first, as RIFF stores integers:
// Put(out, 0x1234, 2) appends 0x34 then 0x12.
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// The size is passed apart from the body so a header can disagree with its body, as in a data
// chunk that claims 400 bytes but holds 203.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size) {
    std::string out = id;
    Put(out, size, 4);
    return out + body;
}

// Builds the 16-byte fmt body: tag, channels, rate, byte rate, block align, bits. For 2 channels
// at 44100 Hz and 16 bits the byte rate is 176400 and a frame is 4 bytes.
std::string Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits) {
    std::string body;
    Put(body, tag, 2);
    Put(body, channels, 2);
    Put(body, rate, 4);
    Put(body, rate * channels * bits / 8, 4);
    Put(body, channels * bits / 8, 2);
    Put(body, bits, 2);
    return body;
}

// The extensible form keeps the basic 16 bytes under tag 0xFFFE, then an extension size of 22,
// valid bits, a channel mask, the sub-format tag and a fixed 14-byte tail, 40 bytes in all.
std::string Extensible(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits) {
    std::string body = Format(0xFFFE, channels, rate, bits);
    Put(body, 22, 2);
    Put(body, bits, 2);
    Put(body, 3, 4);  // channel mask
    Put(body, subTag, 2);
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return body;
}

// The RIFF size counts the "WAVE" tag as well as the chunks, hence the extra 4.
std::string Riff(const std::string& chunks) {
    std::string out = "RIFF";
    Put(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    return out + "WAVE" + chunks;
}

std::string Fmt(const std::string& body) {
    return Chunk("fmt ", body, static_cast<std::uint32_t>(body.size()));
}

std::string Data(const std::string& samples) {
    return Chunk("data", samples, static_cast<std::uint32_t>(samples.size()));
}

// Every expected sample size below is the largest whole number of frames that fits in these 400
// bytes.
const std::string kSamples(400, '\x11');  // 100 frames of 16-bit stereo

// sampleBytes is the length the reader must keep once the data is cut to whole frames.
struct Good {
    const char* name;
    std::string bytes;
    WavEncoding encoding;
    std::uint16_t channels;
    std::uint32_t rate;
    std::size_t sampleBytes;
};

TEST(WavReader, ReadsWhatAServerCanPlay) {
    // Worked frame cuts: 24-bit stereo has 6-byte frames, 66 of which fill 396 bytes; 32 channels
    // of 8 bits make 32-byte frames, 12 of which fill 384; 203 bytes actually present in 4-byte
    // frames give 50 frames, 200 bytes.
    const std::vector<Good> cases = {
        {"16-bit stereo", Riff(Fmt(Format(1, 2, 44100, 16)) + Data(kSamples)), WavEncoding::S16, 2,
         44100, 400},
        {"8-bit mono", Riff(Fmt(Format(1, 1, 11025, 8)) + Data(kSamples)), WavEncoding::U8, 1,
         11025, 400},
        {"24-bit", Riff(Fmt(Format(1, 2, 48000, 24)) + Data(kSamples)), WavEncoding::S24, 2, 48000,
         396},
        {"32-bit", Riff(Fmt(Format(1, 1, 8000, 32)) + Data(kSamples)), WavEncoding::S32, 1, 8000,
         400},
        {"float", Riff(Fmt(Format(3, 2, 44100, 32)) + Data(kSamples)), WavEncoding::Float32, 2,
         44100, 400},
        {"A-law", Riff(Fmt(Format(6, 1, 8000, 8)) + Data(kSamples)), WavEncoding::ALaw, 1, 8000,
         400},
        {"µ-law", Riff(Fmt(Format(7, 1, 8000, 8)) + Data(kSamples)), WavEncoding::MuLaw, 1, 8000,
         400},
        {"32 channels, the most a server plays", Riff(Fmt(Format(1, 32, 8000, 8)) + Data(kSamples)),
         WavEncoding::U8, 32, 8000, 384},
        {"extensible PCM", Riff(Fmt(Extensible(1, 2, 44100, 16)) + Data(kSamples)),
         WavEncoding::S16, 2, 44100, 400},
        {"a longer fmt chunk and other chunks first",
         Riff(Chunk("LIST", "abc", 3) + std::string(1, '\0') +
              Fmt(Format(1, 2, 44100, 16) + "\0\0") + Chunk("fact", "1234", 4) + Data(kSamples)),
         WavEncoding::S16, 2, 44100, 400},
        {"filler after the data",
         Riff(Fmt(Format(1, 2, 44100, 16)) + Data(kSamples)) + std::string(1000, ' '),
         WavEncoding::S16, 2, 44100, 400},
        {"a wrong RIFF size",
         "RIFF" + std::string(4, '\x01') + "WAVE" + Fmt(Format(1, 2, 44100, 16)) + Data(kSamples),
         WavEncoding::S16, 2, 44100, 400},
        {"data shorter than its header says",
         Riff(Fmt(Format(1, 2, 44100, 16)) + Chunk("data", kSamples.substr(0, 203), 400)),
         WavEncoding::S16, 2, 44100, 200},
    };
    // The two pointer checks require samples to lie inside the input bytes, so the input must
    // outlive the WavSound that views it.
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WavSound> wav = ReadWav(c.bytes);
        ASSERT_TRUE(wav.has_value());
        EXPECT_EQ(wav->encoding, c.encoding);
        EXPECT_EQ(wav->channels, c.channels);
        EXPECT_EQ(wav->rate, c.rate);
        EXPECT_EQ(wav->samples.size(), c.sampleBytes);
        EXPECT_GE(wav->samples.data(), c.bytes.data());
        EXPECT_LE(wav->samples.data() + wav->samples.size(), c.bytes.data() + c.bytes.size());
    }
}

// Each case is refused for a single reason, so a reader that accepts any of them fails on that
// case's name.
TEST(WavReader, RefusesEverythingElse) {
    const std::string fmt = Fmt(Format(1, 2, 44100, 16));
    const std::string good = Riff(fmt + Data(kSamples));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"garbage", std::string(5000, '\x13')},
        {"the header cut short", good.substr(0, 30)},
        {"no data chunk", Riff(fmt)},
        {"data before the format", Riff(Data(kSamples) + fmt)},
        {"an empty data chunk", Riff(fmt + Data(""))},
        {"less than one frame", Riff(fmt + Data("abc"))},
        {"ADPCM", Riff(Fmt(Format(2, 2, 44100, 4)) + Data(kSamples))},
        {"12-bit PCM", Riff(Fmt(Format(1, 2, 44100, 12)) + Data(kSamples))},
        {"64-bit float", Riff(Fmt(Format(3, 2, 44100, 64)) + Data(kSamples))},
        {"no channels", Riff(Fmt(Format(1, 0, 44100, 16)) + Data(kSamples))},
        {"33 channels", Riff(Fmt(Format(1, 33, 44100, 16)) + Data(kSamples))},
        {"rate 0", Riff(Fmt(Format(1, 2, 0, 16)) + Data(kSamples))},
        {"a rate of 1 MHz", Riff(Fmt(Format(1, 2, 1000000, 16)) + Data(kSamples))},
        {"a short fmt chunk", Riff(Chunk("fmt ", std::string(14, '\x01'), 14) + Data(kSamples))},
        // Long enough to hold the sub-format's tag (PCM), too short for the rest of it.
        {"extensible with a 26-byte fmt chunk",
         Riff(Fmt(Extensible(1, 2, 44100, 16).substr(0, 26)) + Data(kSamples))},
        {"a chunk larger than the file",
         Riff(Chunk("LIST", "ab", 0xFFFFFFF0) + fmt + Data(kSamples))},
        {"RIFX (big-endian)", "RIFX" + good.substr(4)},
    };
    // A refusal is an empty optional, never a sound with no samples.
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(ReadWav(bytes).has_value()) << name;
    }
}

TEST(WavReader, KnowsHowLongASoundLasts) {
    // 16000 bytes of 16-bit mono are 8000 frames, which at 8000 Hz last exactly one second.
    const std::optional<WavSound> wav =
        ReadWav(Riff(Fmt(Format(1, 1, 8000, 16)) + Data(std::string(16000, '\0'))));
    ASSERT_TRUE(wav.has_value());
    EXPECT_DOUBLE_EQ(wav->Seconds(), 1.0);
}

// Only the path is set; the hand-off numbers each submission itself, as the check below for number
// 3 on the third request shows.
SoundRequest Request(const std::string& path) {
    return SoundRequest{nullptr, path};
}

// Trace: "a" starts the player, "b" and "c" each replace the one waiting, so once Started(true)
// runs, Next yields only "c", numbered 3, and nothing stays behind.
TEST(SoundHandOff, PassesOnlyTheLatestRequestOnceThePlayerRuns) {
    SoundWatch watch(nullptr);
    SoundHandOff handOff(watch);
    EXPECT_TRUE(handOff.Submit(Request("a"))) << "the first request starts the player";
    EXPECT_FALSE(handOff.Submit(Request("b")));
    EXPECT_FALSE(handOff.Take().has_value()) << "taken before the player ran";
    handOff.Started(true);
    EXPECT_FALSE(handOff.Submit(Request("c")));
    EXPECT_TRUE(handOff.Overtaken()) << "a request waits";
    const std::optional<SoundRequest> taken = handOff.Next();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->path, "c");
    EXPECT_EQ(taken->number, 3u);
    EXPECT_FALSE(handOff.Overtaken());
    EXPECT_FALSE(handOff.Take().has_value());
}

// The player's thread waits for requests; closing must end that wait, or the player's
// destructor would wait for it forever.
TEST(SoundHandOff, ClosingEndsTheWaitForARequest) {
    // Next is first drained of "a" so that the second call really blocks, which the 50 ms timeout
    // then confirms before Close must release it.
    SoundWatch watch(nullptr);
    SoundHandOff handOff(watch);
    handOff.Submit(Request("a"));
    handOff.Started(true);
    ASSERT_TRUE(handOff.Next().has_value());
    auto next = std::async(std::launch::async, [&] { return handOff.Next(); });
    EXPECT_EQ(next.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "returned with nothing asked";
    handOff.Close();
    ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(next.get().has_value());
    EXPECT_TRUE(handOff.Overtaken());
}

// When the player cannot start, the waiting request and any later one are reported as not handled,
// and nothing can be taken.
TEST(SoundHandOff, DropsEverythingWhenThePlayerCannotStart) {
    SoundWatch watch(nullptr);
    SoundHandOff handOff(watch);
    handOff.Submit(Request("a"));
    handOff.Started(false);
    EXPECT_FALSE(watch.WaitUntilHandled());
    EXPECT_FALSE(handOff.Submit(Request("b")));
    EXPECT_FALSE(watch.WaitUntilHandled());
    EXPECT_FALSE(handOff.Take().has_value());
}

// Once closing has begun no request reaches the player's thread, however far it had come: the
// thread would otherwise connect to the server again while the player is being taken apart.
TEST(SoundHandOff, NothingPassesOnceClosed) {
    // Each row runs before, then Close, then after, covering a request made before the start, one
    // left waiting, and one made after closing.
    const struct {
        const char* name;
        std::function<void(SoundHandOff&)> before;  // then Close
        std::function<void(SoundHandOff&)> after;
    } rows[] = {
        {"asked before the player ran", [](SoundHandOff& h) { h.Submit(Request("a")); },
         [](SoundHandOff& h) { h.Started(true); }},
        {"waiting to be taken",
         [](SoundHandOff& h) {
             h.Submit(Request("a"));
             h.Started(true);
             h.Submit(Request("b"));
         },
         [](SoundHandOff&) {}},
        {"asked after closing",
         [](SoundHandOff& h) {
             h.Submit(Request("a"));
             h.Started(true);
             ASSERT_TRUE(h.Take().has_value());
         },
         [](SoundHandOff& h) { h.Submit(Request("b")); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SoundWatch watch(nullptr);
        SoundHandOff handOff(watch);
        row.before(handOff);
        handOff.Close();
        row.after(handOff);
        const bool taken = handOff.Take().has_value();
        EXPECT_FALSE(taken);
        if (!taken) {  // a request taken would never be handled here
            EXPECT_FALSE(watch.WaitUntilHandled()) << "the last request counts as dropped";
        }
    }
}

}  // namespace
}  // namespace tollvane
