/*
 * Synthesizes three short sound effects as 16-bit samples at kSampleRate: a bell arpeggio, a card
 * landing and applause. Each synth fills a buffer of doubles with enveloped tones or filtered
 * noise, fades its end to silence, then hands it to Finish. Finish scales the buffer to a target
 * RMS level and soft-limits peaks before rounding. The deal and applause drive the two-pole
 * Resonator with noise from a fixed-seed Rng.
 */
#include "sounds.h"

#include <algorithm>
#include <cmath>

#include "art.h"

namespace tollvane::assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Levels the three sounds to about the same loudness; a soft knee rounds off the few peaks that
// would pass -3 dBFS instead of turning the whole sound down for them.
std::vector<std::int16_t> Finish(const std::vector<double>& x, double targetRmsDb) {
    // The input must be non-empty and not silent, because the gain divides by its RMS,
    // sqrt(sum/n). With a target of -19 dB (about 0.112) and a raw RMS of 0.5, the gain is about
    // 0.224.
    double sum = 0;
    for (double v : x) {
        sum += v * v;
    }
    const double gain = std::pow(10.0, targetRmsDb / 20.0) / std::sqrt(sum / double(x.size()));
    // ceiling is about 0.692 and knee about 0.415; samples below the knee pass unchanged.
    const double ceiling = std::pow(10.0, -3.2 / 20.0);
    const double knee = 0.6 * ceiling;
    std::vector<std::int16_t> out;
    out.reserve(x.size());
    for (double v : x) {
        double y = v * gain;
        if (std::abs(y) > knee) {
            // tanh squeezes the excess into the space between knee and ceiling, so output nears
            // the ceiling but never reaches it. For y = 0.8: (0.8-0.415)/0.277 ≈ 1.39, tanh ≈
            // 0.883, and y becomes ≈ 0.660, with its sign kept.
            const double over = std::tanh((std::abs(y) - knee) / (ceiling - knee));
            y = std::copysign(knee + (ceiling - knee) * over, y);
        }
        // |y| stays below the ceiling, which is below 1, so the product fits in int16.
        out.push_back(std::int16_t(std::lround(y * 32767.0)));
    }
    return out;
}

// A two-pole resonator: a band of noise around `freq`.
class Resonator {
  public:
    // w is the centre frequency in radians per sample, and a higher q narrows the band. The
    // coefficients are divided by a0, and the middle feed-forward term is zero. For (3200, 0.8): w
    // ≈ 0.456 and alpha ≈ 0.275.
    Resonator(double freq, double q) {
        const double w = kTwoPi * freq / kSampleRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2 * std::cos(w) / a0;
        a2_ = (1 - alpha) / a0;
    }
    // Keeps the last two inputs and outputs between calls, so one instance must be fed one
    // continuous stream in sample order.
    double Run(double x) {
        const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    double b0_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace

std::vector<std::int16_t> SynthChime() {
    // A rising major arpeggio on bell-like tones, the last note left to ring.
    const double seconds = 1.7;
    std::vector<double> x(size_t(seconds * kSampleRate), 0.0);
    struct Note {
        double start, freq, level;
    };
    const Note notes[] = {
        {0.00, 659.26, 0.8}, {0.11, 783.99, 0.8}, {0.22, 987.77, 0.8}, {0.33, 1318.51, 1.0}};
    // Rows give a frequency ratio, an amplitude and a decay rate per second, so higher partials
    // die faster. The second partial at t = 0.5 s is 0.35·e^-1.5 ≈ 0.078.
    const double partials[][3] = {
        {1.0, 1.0, 1.6}, {2.0, 0.35, 3.0}, {3.01, 0.12, 4.5}, {4.17, 0.06, 6.0}};
    for (const Note& n : notes) {
        // Every note rings to the buffer's end and is added on top, so the notes overlap.
        for (size_t i = size_t(n.start * kSampleRate); i < x.size(); ++i) {
            const double t = double(i) / kSampleRate - n.start;
            // A 4 ms linear attack keeps the onset from clicking.
            const double attack = std::min(1.0, t / 0.004);
            double v = 0;
            for (const auto& pt : partials) {
                v += pt[1] * std::exp(-pt[2] * t) * std::sin(kTwoPi * n.freq * pt[0] * t);
            }
            x[i] += n.level * attack * v;
        }
    }
    // The last 0.3 s (13230 samples) ramps down so the final sample is 0; i counts back from the
    // end.
    const size_t fade = size_t(0.3 * kSampleRate);
    for (size_t i = 0; i < fade; ++i) {
        x[x.size() - 1 - i] *= double(i) / double(fade);
    }
    return Finish(x, -19);
}

std::vector<std::int16_t> SynthDeal() {
    // A card landing: a bright burst of paper noise over a short low knock.
    const double seconds = 0.09;
    std::vector<double> x(size_t(seconds * kSampleRate));
    Rng rng(26);
    // Both filters take the same noise sample, so snap and knock come from one burst.
    Resonator paper(3200, 0.8), body(260, 2.0);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.0015);
        const double noise = rng.Symmetric();
        const double snap = paper.Run(noise) * std::exp(-t / 0.012);
        const double knock = body.Run(noise) * std::exp(-t / 0.02) * 0.9;
        x[i] = attack * (snap * 1.6 + knock);
    }
    // The buffer holds 3969 samples, and the last 441 (10 ms) are ramped to zero.
    const size_t tail = size_t(0.01 * kSampleRate);
    for (size_t i = 0; i < tail; ++i) {
        x[x.size() - 1 - i] *= double(i) / double(tail);
    }
    return Finish(x, -19);
}

std::vector<std::int16_t> SynthApplause() {
    // Many people clapping: each clap a short burst of band-passed noise at that person's pitch.
    const double seconds = 3.2;
    std::vector<double> x(size_t(seconds * kSampleRate), 0.0);
    Rng rng(2023);
    constexpr int kClappers = 28;
    for (int c = 0; c < kClappers; ++c) {
        const double freq = 900 + 1600 * rng.Uniform();
        const double rate = 3.2 + 2.2 * rng.Uniform();  // claps a second
        const double level = 0.5 + 0.5 * rng.Uniform();
        // Each clapper stops somewhere between 2.0 and 3.0 s and starts between 0.03 and 0.28 s.
        const double stop = seconds - 0.2 - 1.0 * rng.Uniform();
        Resonator band(freq, 1.2 + rng.Uniform());
        double t = 0.03 + 0.25 * rng.Uniform();
        while (t < stop) {
            const size_t start = size_t(t * kSampleRate);
            // Each clap is 40 ms (1764 samples), cut short where it would pass the buffer's end.
            const size_t len = size_t(0.04 * kSampleRate);
            const double decay = 0.004 + 0.004 * rng.Uniform();
            for (size_t i = 0; i < len && start + i < x.size(); ++i) {
                const double tt = double(i) / kSampleRate;
                x[start + i] += level * band.Run(rng.Symmetric()) * std::exp(-tt / decay);
            }
            // Clap gaps vary by ±15% around 1/rate; at 4 claps a second they fall between 0.2125
            // and 0.2875 s.
            t += (1.0 / rate) * (0.85 + 0.3 * rng.Uniform());
        }
    }
    // Swell in, die away.
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double in = std::min(1.0, t / 0.25);
        // Linear fade over the last 1.4 s: at t = 2.5 the factor is 0.7/1.4 = 0.5.
        const double out = t > seconds - 1.4 ? std::max(0.0, (seconds - t) / 1.4) : 1.0;
        x[i] *= in * out;
    }
    return Finish(x, -19);
}

}  // namespace tollvane::assetgen
