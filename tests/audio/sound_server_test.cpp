// The sound player against real sound servers: a private PulseAudio, and PipeWire with its
// PulseAudio service, each with a null sink whose monitor is recorded here.
//
// Times: a recorded frame is dated from when its 128-frame block reached the recorder, less
// the frames after it in the block. The server hands a block over once it has rendered it, so
// a date is at most one block (2.9 ms) early and late by the recorder thread's own delay.
#include <gtest/gtest.h>
#include <pulse/simple.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/sound.h"
#include "support/sound_watch.h"
#include "support/wav.h"
#include "tests/common/sanitized.h"
#include "tests/support/temp_folder.h"

namespace tollvane {
namespace {

// Bytes that operator new gave out in blocks of a MiB or more, on any thread: what copying a
// sound would take.
constexpr std::size_t kLargeBlock = 1 << 20;
std::atomic<std::size_t> largeBytes{0};

}  // namespace
}  // namespace tollvane

// Every plain form of new and delete is replaced, so that each block is released by the form
// that matches its allocation: under AddressSanitizer a form left to the runtime (the nothrow
// new of GoogleTest's code, say) would hand its block to our delete, a reported mismatch.
// Out of line: once gcc inlines them it sees new's blocks released with free and warns.
namespace {

void* Allocate(std::size_t size) noexcept {
    if (size >= tollvane::kLargeBlock) {
        tollvane::largeBytes += size;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace tollvane {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr int kBlock = 128;
constexpr int kLoud = 64;  // −54 dBFS
constexpr std::int16_t kHigh = 8000;
constexpr std::int16_t kLow = -3000;  // mixed with kHigh it would make 5000

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A 16-bit stereo WAV image holding one value throughout.
std::string Wav(double seconds, std::int16_t value, std::uint32_t rate = kRate) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataSize = frames * 4;
    std::string wav = "RIFF";
    PutLittleEndian(wav, 36 + dataSize, 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);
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

std::shared_ptr<const std::string> Shared(std::string bytes) {
    return std::make_shared<const std::string>(std::move(bytes));
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A sound's loud part: from its first to its last frame above kLoud, and its energy (the
// integral of the squared first channel over that part, in full scale² · seconds).
struct Span {
    double seconds = 0;
    double energy = 0;
    double energyAfterOpening = 0;  // less the first kOpening of the loud part
    double longestQuiet = 0;        // the longest quiet run inside the loud part
};

// PulseAudio's monitor misses up to 5 ms of a sound's opening when the stream it plays on
// was corked (the sink rewinds over what it had rendered; what the monitor had already passed
// on stays). Whether a loudspeaker misses it too cannot be told from here.
constexpr double kOpening = 0.005;
// The most that one cycle of trouble the server reports (an underflow of the stream, a cycle
// of PipeWire's graph not finished in time) can take from a sound or add to it as silence: one
// cycle, 512 frames at PipeWire's 48 kHz, or the longer quantum that PipeWire's line names.
constexpr double kCycle = 512.0 / 48000;

template <typename Sample>
Span LoudSpan(const std::vector<Sample>& samples, double rate, double fullScale) {
    const auto loud = [&](Sample s) { return std::abs(s) * 32768.0 / fullScale > kLoud; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    Span span;
    if (first == samples.end()) {
        return span;
    }
    const auto end = last.base();
    span.seconds = static_cast<double>(end - first) / rate;
    std::ptrdiff_t quiet = 0;
    for (auto it = first; it != end; ++it) {
        quiet = loud(*it) ? 0 : quiet + 1;
        span.longestQuiet = std::max(span.longestQuiet, static_cast<double>(quiet) / rate);
        const double x = *it / fullScale;
        span.energy += x * x / rate;
        if (it - first >= static_cast<std::ptrdiff_t>(kOpening * rate)) {
            span.energyAfterOpening += x * x / rate;
        }
    }
    return span;
}

// The sample format a WAV file's header declares, read here apart from the player's reader.
SoundEvent::Format DeclaredFormat(const std::string& bytes) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
        if (bytes.compare(at, 4, "fmt ") != 0 || at + 24 > bytes.size()) {
            continue;
        }
        const unsigned tag = u16(at + 8);
        const unsigned bits = u16(at + 22);
        const int format = tag == 1 && bits == 8    ? PA_SAMPLE_U8
                           : tag == 1 && bits == 16 ? PA_SAMPLE_S16LE
                           : tag == 1 && bits == 24 ? PA_SAMPLE_S24LE
                           : tag == 1 && bits == 32 ? PA_SAMPLE_S32LE
                           : tag == 3 && bits == 32 ? PA_SAMPLE_FLOAT32LE
                                                    : PA_SAMPLE_INVALID;
        return {format, u32(at + 12), static_cast<std::uint8_t>(u16(at + 10))};
    }
    ADD_FAILURE() << "no fmt chunk";
    return {};
}

std::string Describe(const SoundEvent::Format& format) {
    return std::string(format.sampleFormat >= 0
                           ? pa_sample_format_to_string(
                                 static_cast<pa_sample_format_t>(format.sampleFormat))
                           : "no format") +
           " " + std::to_string(format.rate) + " Hz " + std::to_string(format.channels) + " ch";
}

// The first channel of a 16-bit WAV file.
Span WavSpan(const std::string& bytes) {
    const std::optional<WavSound> wav = ReadWav(bytes);
    if (!wav || wav->encoding != WavEncoding::S16) {
        ADD_FAILURE() << "not a 16-bit WAV";
        return {};
    }
    std::vector<std::int16_t> samples;
    for (std::size_t at = 0; at + 2 <= wav->samples.size(); at += wav->BytesPerFrame()) {
        samples.push_back(
            static_cast<std::int16_t>(static_cast<unsigned char>(wav->samples[at]) |
                                      static_cast<unsigned char>(wav->samples[at + 1]) << 8));
    }
    return LoudSpan(samples, wav->rate, 32768.0);
}

// Records the sink's monitor on a thread of its own from construction to destruction.
class Recorder {
  public:
    Recorder() {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = kBlock * 4;
        int error = 0;
        simple_ = pa_simple_new(nullptr, "sound server test", PA_STREAM_RECORD, "t.monitor",
                                "monitor", &format, nullptr, &attr, &error);
        if (simple_ == nullptr) {
            return;
        }
        thread_ = std::thread([this] { Record(); });
        // Ready once the first block has come in.
        const auto deadline = Clock::now() + 10s;
        while (Frames() == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
    }
    ~Recorder() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (simple_ != nullptr) {
            pa_simple_free(simple_);
        }
    }

    bool Recording() const { return simple_ != nullptr && Frames() > 0; }

    std::size_t Frames() const {
        const std::lock_guard lock(mutex_);
        return samples_.size();
    }

    // The first loud frame at or after `from` (a frame index), with its date.
    std::optional<std::pair<std::size_t, Clock::time_point>> FirstLoud(std::size_t from) const {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = from; i < samples_.size(); ++i) {
            if (std::abs(samples_[i]) > kLoud) {
                return std::pair(i, dates_[i / kBlock] - (kBlock - i % kBlock) * 1s / kRate);
            }
        }
        return std::nullopt;
    }

    // Waits until a sound has started at or after `from` and the sink has been quiet for
    // 200 ms after it; returns the samples from `from` on (empty when no sound came in 10 s).
    std::vector<std::int16_t> NextSound(std::size_t from, std::chrono::seconds limit = 10s) const {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            {
                const std::lock_guard lock(mutex_);
                const auto begin = samples_.begin() + static_cast<std::ptrdiff_t>(from);
                const auto loud = [](std::int16_t s) { return std::abs(s) > kLoud; };
                const auto last = std::find_if(samples_.rbegin(), samples_.rend(), loud);
                if (last.base() > begin &&
                    samples_.end() - last.base() > static_cast<std::ptrdiff_t>(kRate / 5)) {
                    return {begin, samples_.end()};
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

    // Whether anything loud came in after `from` within `wait`.
    bool Silent(std::size_t from, std::chrono::milliseconds wait) const {
        std::this_thread::sleep_for(wait);
        return !FirstLoud(from).has_value();
    }

  private:
    void Record() {
        std::vector<std::int16_t> block(kBlock * 2);
        int error = 0;
        while (!stop_) {
            if (pa_simple_read(simple_, block.data(), block.size() * 2, &error) < 0) {
                return;
            }
            const auto arrived = Clock::now();
            const std::lock_guard lock(mutex_);
            dates_.push_back(arrived);
            for (int i = 0; i < kBlock; ++i) {
                samples_.push_back(block[2 * i]);
            }
        }
    }

    pa_simple* simple_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;     // first channel
    std::vector<Clock::time_point> dates_;  // when each block came in
};

long Count(const std::vector<std::int16_t>& samples, std::int16_t value) {
    return std::count_if(samples.begin(), samples.end(), [&](std::int16_t s) {
        return std::abs(s - value) <= std::abs(value) / 50;
    });
}

using Kind = SoundEvent::Kind;

// What the player reports: what it did, and what the server told it.
class PlayerLog : public SoundObserver {
  public:
    void Saw(const SoundEvent& event) override {
        const std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }

    std::vector<SoundEvent> Events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t Size() const { return Events().size(); }

    // Waits up to `limit` for `done` to hold of the events from `mark` on.
    template <typename Done>
    void WaitUntil(std::size_t mark, Done done, std::chrono::seconds limit = 3s) const {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] {
            return done(
                std::vector<SoundEvent>(events_.begin() + static_cast<long>(mark), events_.end()));
        });
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<SoundEvent> events_;
};

std::vector<SoundEvent>::const_iterator Find(const std::vector<SoundEvent>& events, Kind kind,
                                             std::vector<SoundEvent>::const_iterator from) {
    return std::find_if(from, events.end(), [&](const SoundEvent& e) { return e.kind == kind; });
}

bool CorkedAfterTheEnd(const std::vector<SoundEvent>& events) {
    const auto drained = Find(events, Kind::Drained, events.begin());
    return drained != events.end() && Find(events, Kind::Corked, drained) != events.end();
}

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The events, each with its time in ms from the first.
std::string Describe(const std::vector<SoundEvent>& events) {
    static const char* const kNames[] = {"asked",   "dropped",   "goes on",  "opened",
                                         "written", "uncorked",  "flushed",  "corked",
                                         "started", "underflow", "overflow", "drained"};
    std::ostringstream out;
    for (const SoundEvent& e : events) {
        out << kNames[static_cast<int>(e.kind)] << " " << Milliseconds(events.front().at, e.at);
        if (e.kind == Kind::Opened) {
            out << " (" << Describe(e.format) << ")";
        }
        out << "; ";
    }
    return out.str();
}

// The same sound goes on when asked for again within this time of the request that started it
// (the player's rule); later it starts again.
constexpr double kSameSoundAgainMs = 30;

// A second request for the sound asked for first that came too late to go on, so that the
// player rightly started it again: where in `all` that request is, how far apart the two were
// asked (ms), and how much of the first start could have been heard before it (s).
struct LateRepeat {
    std::size_t index = 0;
    double apart = 0;
    double head = 0;
};
std::optional<LateRepeat> FindLateRepeat(const std::vector<SoundEvent>& all, std::size_t from) {
    const auto first = std::find_if(all.begin() + static_cast<long>(from), all.end(),
                                    [](const SoundEvent& e) { return e.kind == Kind::Asked; });
    if (first == all.end()) {
        return std::nullopt;
    }
    const auto second = Find(all, Kind::Asked, first + 1);
    if (second == all.end() || Milliseconds(first->at, second->at) < kSameSoundAgainMs ||
        std::any_of(second, all.end(), [&](const SoundEvent& e) {
            return e.kind == Kind::GoesOn && e.number == second->number;
        })) {
        return std::nullopt;
    }
    const auto written = Find(all, Kind::Written, first);
    const auto stopped = Find(all, Kind::Flushed, second);
    const double head = written < second && stopped != all.end()
                            ? Milliseconds(written->at, stopped->at) / 1000
                            : 0;
    return LateRepeat{static_cast<std::size_t>(second - all.begin()),
                      Milliseconds(first->at, second->at), head};
}

// The player's part in playing one sound, from its own report (`events` from the request on,
// `before` what came earlier): the sound's samples written whole in one write to a stream that
// the server took to be in the file's own format (sample format, rate and channels) and
// uncorked with it; nothing stopped or corked before the server said it had played them all;
// the cork a quarter second after that. Empty when all was so; else the fault.
std::string PlayerFault(const std::vector<SoundEvent>& before,
                        const std::vector<SoundEvent>& events, std::size_t bytes,
                        const SoundEvent::Format& format) {
    std::ostringstream fault;
    const auto written = Find(events, Kind::Written, events.begin());
    const long writes = std::count_if(events.begin(), events.end(),
                                      [](const SoundEvent& e) { return e.kind == Kind::Written; });
    if (written == events.end()) {
        return "the sound was never written";
    }
    if (writes != 1 || written->bytes != bytes) {
        fault << writes << " writes, the first of " << written->bytes
              << " bytes where the sound has " << bytes << "; ";
    }
    std::vector<SoundEvent> all = before;
    all.insert(all.end(), events.begin(), written);
    const auto opened = std::find_if(all.rbegin(), all.rend(),
                                     [](const SoundEvent& e) { return e.kind == Kind::Opened; });
    if (opened == all.rend() || opened->format != format) {
        fault << "written to a stream of "
              << (opened == all.rend() ? "no format" : Describe(opened->format))
              << " for a sound of " << Describe(format) << "; ";
    }
    const auto uncorked = Find(events, Kind::Uncorked, written);
    const auto drained = Find(events, Kind::Drained, written);
    if (uncorked == events.end() || uncorked > drained) {
        fault << "written to a corked stream; ";
    }
    if (drained == events.end()) {
        fault << "the server never said it had played it all (no drain asked?); ";
    }
    for (auto e = written; e != drained; ++e) {
        if (e->kind == Kind::Flushed || e->kind == Kind::Corked) {
            fault << (e->kind == Kind::Flushed ? "flushed " : "corked ")
                  << Milliseconds(written->at, e->at)
                  << " ms after the write, before the server had played it; ";
            break;
        }
    }
    if (std::any_of(events.begin(), events.end(),
                    [](const SoundEvent& e) { return e.kind == Kind::Overflow; })) {
        fault << "the server dropped samples written beyond the stream's buffer; ";
    }
    if (drained != events.end()) {
        const auto corked = Find(events, Kind::Corked, drained);
        if (corked == events.end()) {
            fault << "never corked after the end; ";
        } else if (Milliseconds(drained->at, corked->at) < 249) {
            fault << "corked " << Milliseconds(drained->at, corked->at)
                  << " ms after the end, before the output had played it; ";
        }
    }
    return fault.str();
}

// Every core kept busy, as by a build on each, while it lives. The spinning threads run at the
// same priority as the servers, which get no real-time priority here.
class BusyMachine {
  public:
    BusyMachine() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < 2 * cores; ++i) {
            threads_.emplace_back([this] {
                while (!stop_) {
                }
            });
        }
    }
    ~BusyMachine() {
        stop_ = true;
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Context switches of every thread of this process but the calling one.
long OtherThreadsSwitches() {
    long switches = 0;
    const std::string self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:")) {
                switches += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return switches;
}

// Starts the kind of server the test is for, in a runtime folder of its own, and points this
// process's sound clients at it.
class SoundServer : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        runtime_ = folder_ / "runtime";
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // The servers end with this process, also when ctest kills it at its timeout.
        setenv("TOLLVANE_SERVER_OWNER", std::to_string(getpid()).c_str(), 1);
        unsetenv("PULSE_SERVER");
        const int status = StartServer();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            GTEST_SKIP() << GetParam() << " cannot run on this machine";
        }
        ASSERT_EQ(status, 0) << GetParam() << " did not start";
    }
    void TearDown() override { StopServer(); }

    int StartServer() {
        return std::system(
            (std::string(TOLLVANE_SERVER_SCRIPT) + " start " + GetParam() + " '" + runtime_ + "'")
                .c_str());
    }
    int Server(const std::string& command) {
        return std::system(
            (std::string(TOLLVANE_SERVER_SCRIPT) + " " + command + " '" + runtime_ + "'").c_str());
    }
    void StopServer() {
        const std::string stop = std::string(TOLLVANE_SERVER_SCRIPT) + " stop '" + runtime_ + "'";
        if (std::system(stop.c_str()) != 0) {
            ADD_FAILURE() << "the private " << GetParam() << " did not stop cleanly";
        }
    }

    // The trouble the server reported while the sound written at `written` was due to play, to
    // `until`, and how much loss it can explain: each underflow of the player's stream before
    // the sound's end, and each cycle that PipeWire logs its graph did not finish in time (see
    // server.sh) from the sink's node or the player's stream's, explains one cycle of silence.
    // Trouble of the recorder, and any outside the window, explains nothing.
    struct Trouble {
        double explains = 0;  // seconds
        std::string what;
    };
    Trouble ServerTrouble(const std::vector<SoundEvent>& events,
                          std::vector<SoundEvent>::const_iterator written, double seconds,
                          Clock::time_point until) const {
        Trouble trouble;
        std::ostringstream what;
        if (written == events.end()) {
            return trouble;
        }
        // PipeWire 0.3.65 now and then plays one cycle of a stream as silence and logs nothing of
        // it (5.1 ms of a 0.3 s tone, one sound in some 200, its length and the rest of its
        // energy as they were): one such cycle of its graph's 256 frames is let pass.
        if (std::string(GetParam()) == "pipewire") {
            trouble.explains += 256.0 / 48000;
            what << "PipeWire's one unlogged cycle; ";
        }
        // A stream underflows at every sound's end: only one before it counts.
        const auto drained = Find(events, Kind::Drained, written);
        const auto started = Find(events, Kind::Started, written);
        const Clock::time_point end =
            (started < drained ? started->at : written->at) +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) -
            10ms;
        const long underflows = std::count_if(written, events.end(), [&](const SoundEvent& e) {
            return e.kind == Kind::Underflow && e.at < end;
        });
        if (underflows > 0) {
            trouble.explains += static_cast<double>(underflows) * kCycle;
            what << underflows << " underflows of the stream before the sound's end; ";
        }
        // "[D][00971.969683] pw.node | [ impl-node.c: 1678 node_ready()] (t-43) graph not
        // finished: state:0x7fc2cd36f008 quantum:256 pending 4/6", dated on the monotonic clock
        // as Clock is. PipeWire 0.3 (Debian 12) says "graph not finished", 1.x "graph xrun".
        std::ifstream log(runtime_ + "/server.log");
        int xruns = 0;
        int ignored = 0;
        for (std::string line; std::getline(log, line);) {
            if (line.find("graph not finished") == std::string::npos &&
                line.find("graph xrun") == std::string::npos) {
                continue;
            }
            const Clock::time_point at(std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(std::atof(line.c_str() + line.find('[', 1) + 1))));
            const auto open = line.find("] (");
            const std::string node = open == std::string::npos
                                         ? ""
                                         : line.substr(open + 3, line.find(')', open) - open - 3);
            const std::string name = node.substr(0, node.rfind('-'));
            if (at < written->at || at > until || (name != "t" && name != "Tollvane")) {
                if (ignored < 4) {
                    what << "(not counted: " << node << " at " << Milliseconds(written->at, at)
                         << " ms) ";
                }
                ++ignored;
                continue;
            }
            // The stream's own cycle through pipewire-pulse can be longer than the graph's
            // quantum that the line names (a sink held for 1.5 s lost 10.6 ms for one line
            // naming 256 frames).
            const auto quantum = line.find("quantum:");
            trouble.explains += std::max(
                kCycle,
                quantum == std::string::npos ? 0.0 : std::atof(line.c_str() + quantum + 8) / 48000);
            ++xruns;
        }
        if (xruns > 0) {
            what << xruns << " cycles of the server's graph not finished in time; ";
        }
        trouble.what = what.str();
        return trouble;
    }

    // Plays `wav` and judges the player by its own report: it wrote the whole sound at once, to
    // a stream in the file's format, and let it play to its end. Then what was heard: as long and
    // as loud as the file says, with no gap the file lacks. What is missing, added or silent
    // beyond that is the loss; the test passes it only as far as the server's reported trouble
    // inside the sound's own window explains it, and says so. Without `heardJudged` only the
    // player's part is judged.
    void ExpectWhole(const std::function<void()>& play, const std::string& wav,
                     const std::string& what, bool heardJudged = true) {
        SCOPED_TRACE(what);
        const Span expected = WavSpan(wav);
        const SoundEvent::Format format = DeclaredFormat(wav);
        const std::optional<WavSound> sound = ReadWav(wav);
        ASSERT_TRUE(sound.has_value());
        const Recorder recorder;
        ASSERT_TRUE(recorder.Recording());
        const std::size_t from = recorder.Frames();
        const std::size_t mark = log_.Size();
        play();
        EXPECT_TRUE(player_.WaitUntilHandled());
        const Span got = LoudSpan(recorder.NextSound(from), kRate, 32768.0);
        log_.WaitUntil(mark, CorkedAfterTheEnd);
        const std::vector<SoundEvent> all = log_.Events();
        std::size_t judged = mark;
        double head = 0;
        if (const std::optional<LateRepeat> late = FindLateRepeat(all, mark)) {
            std::printf(
                "[ %s ] %s: asked again %.1f ms after the first request, too late to go on "
                "(the test's thread was held up); the restart is judged\n",
                GetParam(), what.c_str(), late->apart);
            judged = late->index;
            head = late->head;
        }
        const std::vector<SoundEvent> before(all.begin(), all.begin() + static_cast<long>(judged));
        const std::vector<SoundEvent> events(all.begin() + static_cast<long>(judged), all.end());
        const auto written = Find(events, Kind::Written, events.begin());
        const auto drained = Find(events, Kind::Drained, written);
        std::printf(
            "[ %s ] %s: %.3f s heard of %.3f s, energy %+.1f %%; written %.1f ms after "
            "the request, drained %.0f ms after the write\n",
            GetParam(), what.c_str(), got.seconds, expected.seconds,
            100.0 * (got.energy / expected.energy - 1.0),
            written == events.end() ? -1.0 : Milliseconds(events.front().at, written->at),
            drained == events.end() ? -1.0 : Milliseconds(written->at, drained->at));
        const std::string fault = PlayerFault(before, events, sound->samples.size(), format);
        EXPECT_EQ(fault, "") << "the player's fault";
        // The loss, in seconds of sound. Resampling (PipeWire runs at 48 kHz) blurs each end and
        // each quiet run by a few frames; a restarted sound may follow what was heard of its
        // first start.
        const double power = expected.energy / expected.seconds;
        const double shortBy = expected.seconds - kOpening - got.seconds;
        const double longBy = got.seconds - (expected.seconds + head + 0.006);
        // Resampled twice (to the graph's 48 kHz and back for the recorder), a quiet run of
        // 26.WAV was heard 2.5 ms longer.
        const double gap = got.longestQuiet - expected.longestQuiet - 0.005;
        const double energyLost = (expected.energyAfterOpening * 0.97 - got.energy) / power;
        const double energyAdded = head > 0 ? 0 : (got.energy - expected.energy * 1.03) / power;
        const double loss = std::max({0.0, shortBy, longBy, gap, energyLost, energyAdded});
        if (loss == 0) {
            return;
        }
        const Clock::time_point until = drained != events.end() ? drained->at : Clock::now();
        const Trouble trouble = ServerTrouble(events, written, expected.seconds, until);
        std::ostringstream heard;
        heard << "heard " << got.seconds << " s of " << expected.seconds << " s, energy "
              << got.energy << " of " << expected.energy << ", the longest quiet run inside "
              << 1000 * got.longestQuiet << " ms where the file's is "
              << 1000 * expected.longestQuiet << " ms: a loss of " << 1000 * loss << " ms";
        if (!heardJudged) {
            std::printf("[ %s ] %s: %s; not judged here: %s\n", GetParam(), what.c_str(),
                        heard.str().c_str(), trouble.what.c_str());
            return;
        }
        if (fault.empty() && loss <= trouble.explains) {
            std::printf("[ %s ] %s: %s, which the server's trouble explains (%.1f ms): %s\n",
                        GetParam(), what.c_str(), heard.str().c_str(), 1000 * trouble.explains,
                        trouble.what.c_str());
            return;
        }
        ADD_FAILURE() << Describe(events) << "\n"
                      << heard.str() << "; the server's trouble in the sound's window explains "
                      << 1000 * trouble.explains
                      << " ms: " << (trouble.what.empty() ? "none reported" : trouble.what);
    }

    void ExpectCuts(bool busy);

    test::TempFolder folder_;
    std::string runtime_;
    PlayerLog log_;
    ServerSoundPlayer player_{&log_};
};

TEST_P(SoundServer, EverySoundArrivesWhole) {
    const std::string tone = Wav(0.3, kHigh);
    ExpectWhole([&] { player_.PlaySoundData(Shared(tone)); }, tone, "from memory");
    ExpectWhole([&] { player_.PlaySoundData(Shared(tone + std::string(1024, ' '))); }, tone,
                "from memory with filler after it");
    const std::string file = folder_.Write("SOUND 26.WAV", tone);
    ExpectWhole([&] { player_.PlaySoundFile(file); }, tone, "from a file in a folder with é");
    // Played on the stream of the sounds before, which differ only in their rate, it would be
    // heard at twice its speed.
    const std::string slow = Wav(0.3, kHigh, 22050);
    ExpectWhole([&] { player_.PlaySoundData(Shared(slow)); }, slow,
                "at 22,050 Hz after sounds at 44,100 Hz");
    for (const char* name : {"26.WAV", "DEALSOFT.WAV", "APPLAUS.WAV"}) {
        const std::string path = std::string(TOLLVANE_SOUND_DIR) + "/" + name;
        const std::string bytes = ReadAll(path);
        ExpectWhole([&] { player_.PlaySoundFile(path); }, bytes, name + std::string(" as a file"));
        ExpectWhole([&] { player_.PlaySoundData(Shared(bytes)); }, bytes,
                    name + std::string(" from memory"));
    }
    // A deal asks for its sound twice in a row. On a busy machine the first can reach the sink
    // before the second is asked for.
    const std::string deal = ReadAll(std::string(TOLLVANE_SOUND_DIR) + "/DEALSOFT.WAV");
    for (const auto gap : {0ms, 2ms, 5ms}) {
        const auto shared = Shared(deal);
        ExpectWhole(
            [&] {
                player_.PlaySoundData(shared);
                player_.WaitUntilHandled();
                std::this_thread::sleep_for(gap);
                player_.PlaySoundData(shared);
            },
            deal,
            "DEALSOFT.WAV asked again " + std::to_string(gap.count()) + " ms after it started");
    }
}

// The same data asked for again goes on only within the player's short window (a deal's two
// requests in a row); a card played a moment later restarts the sound, heard as a second start.
TEST_P(SoundServer, TheSameSoundAskedAgainLaterStartsAgain) {
    const auto deal = Shared(ReadAll(std::string(TOLLVANE_SOUND_DIR) + "/DEALSOFT.WAV"));
    player_.PlaySoundData(deal);  // connects
    ASSERT_TRUE(player_.WaitUntilHandled());
    for (const auto after : {60ms, 120ms}) {
        SCOPED_TRACE(std::to_string(after.count()) + " ms");
        std::this_thread::sleep_for(500ms);
        const std::size_t mark = log_.Size();
        player_.PlaySoundData(deal);
        ASSERT_TRUE(player_.WaitUntilHandled());
        std::this_thread::sleep_for(after);
        player_.PlaySoundData(deal);
        player_.WaitUntilHandled();
        const std::vector<SoundEvent> all = log_.Events();
        const std::vector<SoundEvent> events(all.begin() + static_cast<long>(mark), all.end());
        const auto first = Find(events, Kind::Asked, events.begin());
        const auto second = Find(events, Kind::Asked, first + 1);
        ASSERT_NE(second, events.end());
        EXPECT_GE(Milliseconds(first->at, second->at), after.count());
        EXPECT_EQ(Find(events, Kind::GoesOn, events.begin()), events.end())
            << "asked again " << Milliseconds(first->at, second->at)
            << " ms after it started, the sound went on: " << Describe(events);
        EXPECT_NE(Find(events, Kind::Written, second), events.end())
            << "the second request was not written: " << Describe(events);
    }
}

// An output that wakes late (a sink resumed from suspend, a Bluetooth or HDMI device) still
// plays the whole sound once it starts.
TEST_P(SoundServer, ASinkThatWakesLatePlaysTheWholeSound) {
    const std::string tone = Wav(0.3, kHigh);
    // The first sound connects; the rows then start on a stream that is ready and corked.
    ExpectWhole([&] { player_.PlaySoundData(Shared(tone)); }, tone, "on time");
    // PipeWire's sink is held by stopping the graph's process (server.sh). When it runs again,
    // PipeWire 0.3.65 itself loses part of what it held (a third to a half of the tone's energy
    // in 400 to 1500 ms holds, pipewire-pulse reporting it played within 75 ms), with or
    // without the player. There the player's part is judged, and what was heard is reported.
    const bool heardJudged = std::string(GetParam()) != "pipewire";
    for (const auto late : {400ms, 600ms, 1500ms}) {
        ExpectWhole(
            [&] {
                ASSERT_EQ(Server("hold"), 0);
                player_.PlaySoundData(Shared(tone));
                EXPECT_TRUE(player_.WaitUntilHandled());
                std::this_thread::sleep_for(late);
                ASSERT_EQ(Server("release"), 0);
            },
            tone, "the sink resumed " + std::to_string(late.count()) + " ms late", heardJudged);
    }
}

// One voice: whatever comes next stops the sound that plays, also when it cannot be played
// itself.
void SoundServer::ExpectCuts(bool busy) {
    const std::string missing = folder_ / "none.wav";
    const std::string low = Wav(0.3, kLow);
    const struct {
        const char* name;
        std::function<void(SoundPlayer&)> next;
        std::string wav;  // the new sound, heard whole; empty when it cannot play
    } rows[] = {
        {"a new sound", [&](SoundPlayer& p) { p.PlaySoundData(Shared(low)); }, low},
        {"a missing file", [&](SoundPlayer& p) { p.PlaySoundFile(missing); }, ""},
        {"bytes that are no sound", [](SoundPlayer& p) { p.PlaySoundData(Shared("RIFF")); }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Recorder recorder;
        ASSERT_TRUE(recorder.Recording());
        const std::size_t from = recorder.Frames();
        player_.PlaySoundData(Shared(Wav(1.0, kHigh)));
        ASSERT_TRUE(player_.WaitUntilHandled());
        // Some of the first sound is heard before the next request.
        const auto deadline = Clock::now() + 5s;
        while (!recorder.FirstLoud(from) && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(200ms);
        const std::size_t mark = log_.Size();
        // How much of the first sound the sink had played when the request came: on a busy
        // machine this thread wakes late from its sleep, and the player is not to blame for that.
        const std::optional<std::pair<std::size_t, Clock::time_point>> firstLoud =
            recorder.FirstLoud(from);
        ASSERT_TRUE(firstLoud.has_value()) << "the first sound was not heard";
        const double playedFor =
            std::chrono::duration<double>(Clock::now() - firstLoud->second).count();
        row.next(player_);
        player_.WaitUntilHandled();
        const std::vector<std::int16_t> played = recorder.NextSound(from);
        if (!row.wav.empty()) {
            log_.WaitUntil(mark, CorkedAfterTheEnd);
        }
        const double high = static_cast<double>(Count(played, kHigh)) / kRate;
        const double heardLow = static_cast<double>(Count(played, kLow)) / kRate;
        const double lowSeconds = row.wav.empty() ? 0.0 : WavSpan(row.wav).seconds;
        std::printf(
            "[ %s ] %s after %.3f s of a 1 s sound: %.3f s of the first, %.3f s of the "
            "second\n",
            GetParam(), row.name, playedFor, high, heardLow);
        // The player's part: the old sound stopped (flushed) before the next was written or
        // dropped; the new one played as every sound is, or nothing written.
        const std::vector<SoundEvent> all = log_.Events();
        const std::vector<SoundEvent> before(all.begin(), all.begin() + static_cast<long>(mark));
        const std::vector<SoundEvent> events(all.begin() + static_cast<long>(mark), all.end());
        std::string fault;
        if (!row.wav.empty()) {
            fault = PlayerFault(before, events, ReadWav(row.wav)->samples.size(),
                                DeclaredFormat(row.wav));
            EXPECT_EQ(fault, "") << "the player's fault";
        } else {
            EXPECT_EQ(Find(events, Kind::Written, events.begin()), events.end())
                << "something was written for a request that cannot play";
            EXPECT_NE(Find(events, Kind::Dropped, events.begin()), events.end());
        }
        const auto handled = std::find_if(events.begin(), events.end(), [](const SoundEvent& e) {
            return e.kind == Kind::Written || e.kind == Kind::Dropped;
        });
        EXPECT_NE(Find(events, Kind::Flushed, events.begin()), events.end())
            << "the old sound was not stopped";
        EXPECT_LT(Find(events, Kind::Flushed, events.begin()), handled)
            << "the old sound was stopped only after the new request was handled";
        EXPECT_GT(high, 0.15);
        // The stop reaches the sink within a quarter second even on a busy machine; a first
        // sound that went on plays its whole second.
        if (playedFor < 0.7) {
            EXPECT_LT(high, playedFor + 0.25) << "the first sound went on";
        } else {
            std::printf("[ %s ] %s came too late to tell whether the first sound went on\n",
                        GetParam(), row.name);
        }
        // Of the new sound what the server's trouble in its window does not explain is lost.
        if (const double loss = std::abs(heardLow - lowSeconds); loss > 0.008) {
            const auto written = Find(events, Kind::Written, events.begin());
            const auto drained = Find(events, Kind::Drained, written);
            const Trouble trouble = ServerTrouble(
                events, written, lowSeconds, drained != events.end() ? drained->at : Clock::now());
            // Starved on purpose, PipeWire lost up to 39 ms of the new sound and reported none of
            // it (pipewire-pulse, which the player talks to, logs nothing here): there the loss is
            // reported, the new sound must be heard, and the player's part is judged as always.
            if (busy) {
                EXPECT_TRUE(fault.empty() && heardLow > lowSeconds / 2);
            } else {
                EXPECT_TRUE(fault.empty() && loss <= trouble.explains + 0.008)
                    << "heard " << heardLow << " s of the second sound's " << lowSeconds
                    << " s; the server's trouble in its window explains " << 1000 * trouble.explains
                    << " ms: " << (trouble.what.empty() ? "none reported" : trouble.what);
            }
            std::printf("[ %s ] %s: %.3f s of the second sound heard; the server's trouble: %s\n",
                        GetParam(), row.name, heardLow, trouble.what.c_str());
        }
        // Anything else is two sounds mixed, or the edges of a resampled one.
        const long loud = std::count_if(played.begin(), played.end(),
                                        [](std::int16_t s) { return std::abs(s) > kLoud; });
        EXPECT_LT(loud - Count(played, kHigh) - Count(played, kLow), 200);
        // After the second sound nothing of the first comes back.
        if (!row.wav.empty()) {
            const auto lastLow = std::find_if(played.rbegin(), played.rend(), [](std::int16_t s) {
                return std::abs(s - kLow) <= 60;
            });
            EXPECT_EQ(std::count_if(played.rbegin(), lastLow,
                                    [](std::int16_t s) { return std::abs(s - kHigh) <= 160; }),
                      0);
        }
    }
}

TEST_P(SoundServer, ANewRequestCutsTheOldSound) {
    ExpectCuts(false);
}

// Every core busy: the player's and the server's threads wait for a core. Runs alone, as it
// loads the whole machine (tests/audio/CMakeLists.txt).
TEST_P(SoundServer, ANewRequestCutsTheOldSoundOnABusyMachine) {
    const BusyMachine busy;
    ExpectCuts(true);
}

// Once a sound has ended the stream is corked: the server asks nothing of the player, whose
// threads sleep.
TEST_P(SoundServer, MakesNoWakeUpsWhileIdle) {
    player_.PlaySoundData(Shared(Wav(0.1, kHigh)));
    ASSERT_TRUE(player_.WaitUntilHandled());
    // The sound, the server's report that it has played it, a quarter second, the cork. A null
    // sink that nobody records runs with a long latency: PulseAudio reports the sound played
    // some 2 s after it was written.
    const auto corked = [] {
        return std::system("pactl list sink-inputs | grep -q 'Corked: yes'") == 0;
    };
    for (const auto deadline = Clock::now() + 5s; !corked() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(corked()) << "the stream still plays";
    const long before = OtherThreadsSwitches();
    std::this_thread::sleep_for(2s);
    const long wakeUps = OtherThreadsSwitches() - before;
    std::printf("[ %s ] wake-ups in 2 s idle: %ld\n", GetParam(), wakeUps);
    EXPECT_LE(wakeUps, 1);
}

// The click's sound goes to the server promptly, on the stream already open: after 5 s of
// silence, and in quick play. The 30 ms target is the bench's to measure (bench/README.md); here
// the bounds are ones that hold on two loaded cores, and a player that opens a stream for each
// sound (186 to 420 ms to the sink on PulseAudio) fails on its own report, one that starts every
// sound late at the sink.
TEST_P(SoundServer, StartsPromptly) {
    const Recorder recorder;
    ASSERT_TRUE(recorder.Recording());
    const auto click = Shared(Wav(0.05, kHigh));
    // The first sound loads the library and connects; later ones find everything ready.
    player_.PlaySoundData(click);
    ASSERT_TRUE(player_.WaitUntilHandled());
    const std::size_t ready = log_.Size();
    std::vector<double> written;  // from the call to the write, as the player reports it
    std::vector<double> heard;    // from the call to the sink
    const auto play = [&] {
        const std::size_t from = recorder.Frames();
        const std::size_t mark = log_.Size();
        const auto asked = Clock::now();
        player_.PlaySoundData(click);
        recorder.NextSound(from, 2s);
        const std::vector<SoundEvent> events = log_.Events();
        const auto write = Find(events, Kind::Written, events.begin() + static_cast<long>(mark));
        written.push_back(write == events.end() ? 1e9 : Milliseconds(asked, write->at));
        const auto first = recorder.FirstLoud(from);
        heard.push_back(first ? Milliseconds(asked, first->second) : 1e9);
    };
    std::this_thread::sleep_for(5s);
    play();
    for (int i = 0; i < 7; ++i) {
        play();  // NextSound waits out the sound and 200 ms of quiet
    }
    std::printf(
        "[ %s ] after 5 s of silence: written %.1f ms, heard %.1f ms after the call; in "
        "quick play: heard %.1f to %.1f ms\n",
        GetParam(), written[0], heard[0], *std::min_element(heard.begin() + 1, heard.end()),
        *std::max_element(heard.begin() + 1, heard.end()));
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // The player's part: each sound on the stream it already has, written at once.
    const std::vector<SoundEvent> events = log_.Events();
    EXPECT_EQ(Find(events, Kind::Opened, events.begin() + static_cast<long>(ready)), events.end())
        << "a stream was opened for a sound in the format of the one before";
    EXPECT_LE(median(written), 150.0) << "typically";
    // The sink's: on two loaded cores the server's threads wait for a core too, now and then,
    // so one late start is no fault. A player that starts every sound late is: the earliest of
    // the eight starts is judged (the bench's figures: 0.3 to 29 ms; 50 ms catches a lag of
    // 100 ms added to each).
    const double earliest = *std::min_element(heard.begin(), heard.end());
    EXPECT_LE(earliest, 50.0) << "every sound reached the sink late, the earliest " << earliest
                              << " ms after the call";
    if (median(heard) > 150.0) {
        std::printf("[ %s ] the server was late: heard %.1f ms after the call, typically\n",
                    GetParam(), median(heard));
    }
}

TEST_P(SoundServer, GoesQuietWhenTheServerStopsAndComesBackWithIt) {
    const std::string tone = Wav(0.2, kHigh);
    ExpectWhole([&] { player_.PlaySoundData(Shared(tone)); }, tone, "before");
    StopServer();
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        player_.PlaySoundData(Shared(tone));
        player_.PlaySoundFile(std::string(TOLLVANE_SOUND_DIR) + "/26.WAV");
        EXPECT_LT(Clock::now() - start, 50ms) << "a call waited";
        EXPECT_FALSE(player_.WaitUntilHandled());
    }
    ASSERT_EQ(StartServer(), 0);
    ExpectWhole([&] { player_.PlaySoundData(Shared(tone)); }, tone, "after the server came back");
}

// Calls return at once also while the server does not answer (PipeWire's service stopped; on
// PulseAudio the sink suspended), before the player has ever reached it: the window's thread
// never waits for the server. The calls run on a thread of their own, so that one that waits
// fails the test instead of hanging it.
TEST_P(SoundServer, NoCallWaitsForAServerThatDoesNotAnswer) {
    ASSERT_EQ(Server("hold"), 0);
    const std::string tone = Wav(0.2, kHigh);
    std::vector<double> calls;
    std::thread caller([&] {
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            player_.PlaySoundFile(std::string(TOLLVANE_SOUND_DIR) + "/26.WAV");
            player_.PlaySoundData(Shared(tone));
            calls.push_back(Milliseconds(start, Clock::now()));
            std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(Server("release"), 0);
    caller.join();
    ASSERT_EQ(calls.size(), 3u) << "a call waited until the server answered";
    for (const double ms : calls) {
        EXPECT_LT(ms, 50.0) << "a call waited";
    }
    // The sound asked for last plays once the server answers; the next one comes after it.
    player_.WaitUntilHandled();
    log_.WaitUntil(0, CorkedAfterTheEnd, 5s);
    ExpectWhole([&] { player_.PlaySoundData(Shared(tone)); }, tone, "once the server answered");
}

// The game plays one sound, loaded once, over and over: each play hands the server the sound's
// own bytes, copied on the way by nobody but libpulse (into the memory it shares with the
// server, with malloc), however long the sound.
TEST_P(SoundServer, PlayingTheSameDataAgainCopiesNoneOfIt) {
    // 60 s of sound, longer than the server takes: the first 4 MiB play.
    const auto sound = Shared(Wav(60.0, kLow));
    const std::size_t before = largeBytes;
    for (int i = 0; i < 5; ++i) {
        player_.PlaySoundData(sound);
        ASSERT_TRUE(player_.WaitUntilHandled()) << "play " << i;
        // Asked again at once, the sound would go on instead of being written again.
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(largeBytes - before, 0u) << "bytes copied in blocks of 1 MiB or more";
}

// Of a longer sound, the first 4 MiB are written and played: the stream is corked once they
// have played, not after the whole sound's length. At 192 kHz in 8 float channels (more than the
// server's default channel map knows) 4 MiB last 0.68 s; the sound asked for lasts 3 s.
TEST_P(SoundServer, PlaysTheFirst4MiBOfALongerSound) {
    const std::uint32_t rate = 192000;
    const std::uint16_t channels = 8;
    const auto frames = static_cast<std::uint32_t>(3 * rate);
    std::string wav = "RIFF";
    PutLittleEndian(wav, 36 + frames * channels * 4, 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 3, 2);  // float
    PutLittleEndian(wav, channels, 2);
    PutLittleEndian(wav, rate, 4);
    PutLittleEndian(wav, rate * channels * 4, 4);
    PutLittleEndian(wav, channels * 4, 2);
    PutLittleEndian(wav, 32, 2);
    wav += "data";
    PutLittleEndian(wav, frames * channels * 4, 4);
    wav.resize(wav.size() + std::size_t{frames} * channels * 4, '\0');
    const Recorder recorder;  // keeps the null sink's latency low
    ASSERT_TRUE(recorder.Recording());
    const auto asked = Clock::now();
    player_.PlaySoundData(Shared(std::move(wav)));
    ASSERT_TRUE(player_.WaitUntilHandled());
    const auto corked = [] {
        return std::system("pactl list sink-inputs | grep -q 'Corked: yes'") == 0;
    };
    while (!corked() && Clock::now() - asked < 5s) {
        std::this_thread::sleep_for(50ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
    std::printf("[ %s ] corked %.2f s after a 3 s sound was asked for\n", GetParam(), seconds);
    // 0.68 s, the quarter second before the cork, and room for a loaded machine.
    EXPECT_LT(seconds, 2.0);
    const std::vector<SoundEvent> events = log_.Events();
    const auto written = Find(events, Kind::Written, events.begin());
    ASSERT_NE(written, events.end());
    EXPECT_EQ(written->bytes, std::size_t{4} << 20) << "bytes written";
    EXPECT_EQ(Find(events, Kind::Overflow, events.begin()), events.end())
        << "the server dropped samples written beyond the stream's buffer";
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServer, testing::Values("pulseaudio", "pipewire"),
                         [](const auto& server) { return std::string(server.param); });

TEST(NoSoundServer, StaysSilentAndNeverWaits) {
    const test::TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("PULSE_SERVER", (runtime / "none").c_str(), 1);
    ServerSoundPlayer player;
    const std::string tone = Wav(0.2, kHigh);
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        player.PlaySoundData(Shared(tone));
        player.PlaySoundFile(std::string(TOLLVANE_SOUND_DIR) + "/26.WAV");
        EXPECT_LT(Clock::now() - start, 50ms);
        EXPECT_FALSE(player.WaitUntilHandled());
    }
    unsetenv("PULSE_SERVER");
}

// Runs one test of this program in a process of its own, with TOLLVANE_SOUND_CHILD set, and
// returns how it ended (waitpid's status). A fresh program: libpulse refuses to work in a child
// forked from a process that has used it.
int RunInChild(const std::string& test, const std::string& argument) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("TOLLVANE_SOUND_CHILD", argument.c_str(), 1);
        const std::string filter = "--gtest_filter=" + test;
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// Without a server the game stays silent; it does not start one, also where the desktop lets
// programs start the server (Debian lets them only without systemd).
TEST(NoSoundServer, StartsNone) {
    const test::TempFolder home;
    home.Write("client.conf", "autospawn = yes\n");
    if (getuid() == 0) {
        ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
    }
    const int status = RunInChild("InAChild.PlaysWithoutAServer", home.path());
    // A server that was started anyway is ended here.
    std::ifstream pidFile(home / "runtime/pulse/pid");
    pid_t server = 0;
    if (pidFile >> server && server > 0) {
        kill(server, SIGTERM);
        for (int i = 0; i < 100 && kill(server, 0) == 0; ++i) {
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_EQ(server, 0) << "a sound server was started";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// libpulse starts no server for root: the child plays as an ordinary user.
TEST(InAChild, PlaysWithoutAServer) {
    const char* home = std::getenv("TOLLVANE_SOUND_CHILD");
    if (home == nullptr) {
        GTEST_SKIP() << "run by NoSoundServer.StartsNone";
    }
    if (getuid() == 0) {
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
    }
    const std::string runtime = std::string(home) + "/runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("HOME", home, 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (std::string(home) + "/client.conf").c_str(), 1);
    unsetenv("PULSE_SERVER");
    ServerSoundPlayer player;
    player.PlaySoundData(Shared(Wav(0.1, kHigh)));
    EXPECT_FALSE(player.WaitUntilHandled()) << "a sound was played";
}

// A file that never ends (a link to /dev/zero) is read only up to what a sound can be.
TEST(NoSoundServer, ReadsAFileThatNeverEndsOnlySoFar) {
    const int status = RunInChild("InAChild.ReadsAFileThatNeverEnds", "1");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// With 1 GiB of address space more than it has and 30 s, so that a reader without a limit fails
// the test instead of taking the machine's memory. AddressSanitizer maps its own memory beyond
// any such limit (its run fails with "Failed to mmap"), so there the 30 s alone bound the read.
TEST(InAChild, ReadsAFileThatNeverEnds) {
    if (std::getenv("TOLLVANE_SOUND_CHILD") == nullptr) {
        GTEST_SKIP() << "run by NoSoundServer.ReadsAFileThatNeverEndsOnlySoFar";
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t size = 0;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            size = std::stoull(line.substr(7)) * 1024;
        }
    }
    ASSERT_GT(size, 0u);
    const rlimit limit{size + (1ULL << 30), size + (1ULL << 30)};
    if (!kSanitized) {
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    }
    alarm(30);
    setenv("PULSE_SERVER", "/nonexistent", 1);
    ServerSoundPlayer player;
    player.PlaySoundFile("/dev/zero");
    EXPECT_FALSE(player.WaitUntilHandled());
}

}  // namespace
}  // namespace tollvane
