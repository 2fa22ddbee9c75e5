// Records what a sound server plays and says when each sound starts and ends.
//
//   tollvane_sink_probe [--device NAME] [--block FRAMES] [--raw FILE]
//                                                      record until SIGTERM or SIGINT
//   tollvane_sink_probe --now                          print the monotonic clock, in ns
//   tollvane_sink_probe --wav FILE                     print the "end" line that FILE, played
//                                                      alone, would give (16-bit at 44.1 kHz),
//                                                      and last the energy less its first 5 ms
//                                                      (PulseAudio's monitor may miss an opening)
//
// Lines on stdout (times on CLOCK_MONOTONIC, ns, comparable across processes):
//   ready                              recording has begun
//   onset T                            the first loud frame after at least kGap of quiet
//   end T FRAMES ENERGY PEAK           quiet again for kGap; the loud span's length in frames
//                                      (first to last loud frame), its energy (sum over the span
//                                      of the squared samples of channel 0, in full scales²) and
//                                      its peak
// A frame's time is when the server handed its block over, less the frames that follow it in
// the block: the server renders ahead by at most one block, so a frame is reported no earlier
// than it sounds and at most one block (--block, 128 frames by default) later.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/wav.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kGapFrames = kRate / 20;  // 50 ms of quiet separates two sounds
constexpr int kLoud = 64;               // −54 dBFS: anything above is sound

std::int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

volatile sig_atomic_t stop = 0;

// The loud span of a 16-bit WAV's first channel, measured as a recording is.
int PrintWav(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto wav = tollvane::ReadWav(bytes);
    if (!wav || wav->encoding != tollvane::WavEncoding::S16 || wav->rate != kRate) {
        std::fprintf(stderr, "sink probe: %s is not 16-bit at 44.1 kHz\n", path);
        return 1;
    }
    long long first = -1;
    long long last = -1;
    double energy = 0;
    int peak = 0;
    const std::size_t frameBytes = static_cast<std::size_t>(wav->BytesPerFrame());
    const std::size_t frames = wav->samples.size() / frameBytes;
    std::vector<int> samples(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const auto* p =
            reinterpret_cast<const unsigned char*>(wav->samples.data() + f * frameBytes);
        samples[f] = static_cast<std::int16_t>(p[0] | p[1] << 8);
        if (std::abs(samples[f]) > kLoud) {
            first = first < 0 ? static_cast<long long>(f) : first;
            last = static_cast<long long>(f);
            peak = std::max(peak, std::abs(samples[f]));
        }
    }
    double afterOpening = 0;
    for (long long f = first; first >= 0 && f <= last; ++f) {
        const double x = samples[f] / 32768.0;
        energy += x * x;
        afterOpening += f - first >= kRate / 200 ? x * x : 0;
    }
    std::printf("end 0 %lld %.6f %d %.6f\n", first < 0 ? 0 : last - first + 1, energy, peak,
                afterOpening);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string device;
    std::string rawPath;
    int blockFrames = 128;  // 2.9 ms
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) {
            return PrintWav(argv[i + 1]);
        }
        if (arg == "--now") {
            std::printf("%lld\n", static_cast<long long>(Now()));
            return 0;
        }
        if (arg == "--device" && i + 1 < argc) {
            device = argv[++i];
        } else if (arg == "--block" && i + 1 < argc) {
            blockFrames = std::atoi(argv[++i]);
        } else if (arg == "--raw" && i + 1 < argc) {
            rawPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--device NAME] [--raw FILE] | --now\n", argv[0]);
            return 2;
        }
    }
    signal(SIGTERM, [](int) { stop = 1; });
    signal(SIGINT, [](int) { stop = 1; });
    setvbuf(stdout, nullptr, _IOLBF, 0);

    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, kChannels};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = blockFrames * kChannels * 2;
    int error = 0;
    pa_simple* recorder = pa_simple_new(nullptr, "tollvane sink probe", PA_STREAM_RECORD,
                                        device.empty() ? nullptr : device.c_str(), "monitor",
                                        &format, nullptr, &attr, &error);
    if (recorder == nullptr) {
        std::fprintf(stderr, "sink probe: cannot record: %s\n", pa_strerror(error));
        return 1;
    }
    std::FILE* raw = rawPath.empty() ? nullptr : std::fopen(rawPath.c_str(), "wb");

    std::vector<std::int16_t> block(blockFrames * kChannels);
    bool loud = false;
    bool ready = false;
    std::int64_t quietFrames = kGapFrames;
    std::int64_t spanFrames = 0;  // first loud frame to the latest loud frame
    double energy = 0;
    int peak = 0;
    std::int64_t lastLoudAt = 0;
    while (stop == 0) {
        if (pa_simple_read(recorder, block.data(), block.size() * 2, &error) < 0) {
            std::fprintf(stderr, "sink probe: recording ended: %s\n", pa_strerror(error));
            break;
        }
        const std::int64_t arrived = Now();
        if (!ready) {
            std::puts("ready");
            ready = true;
        }
        if (raw != nullptr) {
            std::fwrite(block.data(), 2, block.size(), raw);
        }
        for (int frame = 0; frame < blockFrames; ++frame) {
            const int sample = block[frame * kChannels];
            const int level = std::abs(sample);
            const std::int64_t at =
                arrived - std::int64_t{blockFrames - frame} * 1000000000 / kRate;
            if (level > kLoud) {
                if (!loud) {
                    if (quietFrames >= kGapFrames) {
                        std::printf("onset %lld\n", static_cast<long long>(at));
                        spanFrames = 0;
                        energy = 0;
                        peak = 0;
                    } else {
                        spanFrames += quietFrames;  // a short dip inside one sound
                    }
                    loud = true;
                }
                ++spanFrames;
                peak = std::max(peak, level);
                lastLoudAt = at;
                quietFrames = 0;
            } else {
                if (loud) {
                    loud = false;
                }
                if (quietFrames < kGapFrames && ++quietFrames == kGapFrames && spanFrames > 0) {
                    std::printf("end %lld %lld %.6f %d\n", static_cast<long long>(lastLoudAt),
                                static_cast<long long>(spanFrames), energy, peak);
                    spanFrames = 0;
                }
            }
            if (spanFrames > 0 || loud) {
                const double x = sample / 32768.0;
                energy += x * x;
            }
        }
    }
    if (raw != nullptr) {
        std::fclose(raw);
    }
    pa_simple_free(recorder);
    return 0;
}
