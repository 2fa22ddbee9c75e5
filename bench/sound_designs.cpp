// Compares ways of playing a short sound through a sound server, before choosing one:
//
//   tollvane_bench_sound_designs DESIGN [SILENT_PLAYS]
//
//   corked       a libpulse stream kept connected and corked while idle
//   cache        the server's sample cache: uploaded once, played by name, the previous
//                sound cut off through its sink input
//
// Plays a 100 ms tone SILENT_PLAYS times (default 3) after 5 s of silence, then 10 times 250 ms
// apart, printing "play T" (CLOCK_MONOTONIC ns) just before each call; tollvane_sink_probe,
// recording the sink, prints when each arrived. Then waits 1.5 s and counts this process's
// context switches over 10 s: "idle-switches N".
#include <dirent.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sample rate shared by the tone and the stream format, so the 100 ms tone is kRate / 10 = 4410
// samples.
constexpr int kRate = 44100;

// Monotonic time in nanoseconds. The seconds are widened to 64 bits before multiplying, so tv_sec
// 2 and tv_nsec 5 give 2000000005 without overflow where long is 32 bits.
std::int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// 4410 samples of a 440 Hz sine at amplitude 12000. Sample 0 is 12000 instead of sin(0) = 0, so
// the tone opens with a step, and every value stays within int16.
std::vector<std::int16_t> Tone() {
    std::vector<std::int16_t> samples(kRate / 10);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / kRate) +
                                               (i == 0 ? 12000 : 0));
    }
    return samples;
}

// Sums every line containing "ctxt_switches:" (the voluntary and the nonvoluntary count) over
// every thread of this process, the libpulse mainloop thread included. The "." and ".." entries
// are skipped, and stol skips the spaces after the colon.
long ContextSwitches() {
    long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    closedir(tasks);
    return total;
}

// Main calls Play from its own thread; each implementation takes the mainloop lock itself.
class Design {
  public:
    virtual ~Design() = default;
    virtual void Play() = 0;
};

// Connects one context on a threaded mainloop and blocks until it is ready. Every later libpulse
// call from main's thread must hold loop_'s lock.
class PulseDesign : public Design {
  public:
    PulseDesign() {
        loop_ = pa_threaded_mainloop_new();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "sound designs");
        // Each state change wakes the wait in the loop below.
        pa_context_set_state_callback(
            context_,
            [](pa_context*, void* loop) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            loop_);
        // With NOAUTOSPAWN no server is started, so with none running the state turns bad and the
        // process exits with status 1.
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        // Locking before the loop thread starts means no state change can be signalled between
        // reading the state and waiting, since pa_threaded_mainloop_wait releases the lock only
        // while it sleeps.
        pa_threaded_mainloop_lock(loop_);
        pa_threaded_mainloop_start(loop_);
        while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
                std::fprintf(stderr, "no server\n");
                std::exit(1);
            }
            pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_unlock(loop_);
    }

  protected:
    // Caller holds the lock. Each Signal from the stream's state callback wakes the wait to
    // re-check the state.
    void WaitStream(pa_stream* stream, pa_stream_state_t state) {
        while (pa_stream_get_state(stream) != state) {
            pa_threaded_mainloop_wait(loop_);
        }
    }
    static void Signal(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    pa_threaded_mainloop* loop_;
    pa_context* context_;
    // Mono 16-bit: two bytes per sample, hence tone_.size() * 2 wherever a byte length is needed.
    const pa_sample_spec spec_{PA_SAMPLE_S16LE, kRate, 1};
    std::vector<std::int16_t> tone_ = Tone();
};

class CorkedDesign final : public PulseDesign {
  public:
    CorkedDesign() {
        pa_threaded_mainloop_lock(loop_);
        stream_ = pa_stream_new(context_, "corked", &spec_, nullptr);
        pa_stream_set_state_callback(stream_, Signal, loop_);
        // tlength of 10 ms is 441 samples, or 882 bytes. prebuf 0 lets playback start the moment
        // the stream is uncorked, without waiting for the buffer to fill; -1 leaves the choice to
        // the server.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = pa_usec_to_bytes(10000, &spec_);
        attr.prebuf = 0;
        attr.minreq = static_cast<std::uint32_t>(-1);
        // The stream stays silent until the first Play, and ADJUST_LATENCY makes tlength the
        // overall latency target.
        pa_stream_connect_playback(
            stream_, nullptr, &attr,
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY),
            nullptr, nullptr);
        WaitStream(stream_, PA_STREAM_READY);
        pa_threaded_mainloop_unlock(loop_);
    }

    // Drops what is left of the previous tone, writes all 8820 bytes, uncorks, then corks again
    // after 150 ms (the tone's 100 ms plus 50 ms).
    void Play() override {
        pa_threaded_mainloop_lock(loop_);
        // A pending cork from an earlier Play is cancelled, so it cannot cut this tone short when
        // plays come less than 150 ms apart.
        if (corkTimer_ != nullptr) {
            pa_threaded_mainloop_get_api(loop_)->time_free(corkTimer_);
        }
        pa_operation_unref(pa_stream_flush(stream_, nullptr, nullptr));
        pa_stream_write(stream_, tone_.data(), tone_.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        pa_operation_unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
        // The callback runs on the mainloop thread with the lock held. It clears corkTimer_ after
        // freeing its own event, so Play never frees it a second time.
        corkTimer_ = pa_context_rttime_new(
            context_, pa_rtclock_now() + 150000,
            [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
                auto* design = static_cast<CorkedDesign*>(self);
                pa_operation_unref(pa_stream_cork(design->stream_, 1, nullptr, nullptr));
                api->time_free(event);
                design->corkTimer_ = nullptr;
            },
            this);
        pa_threaded_mainloop_unlock(loop_);
    }

  private:
    pa_stream* stream_;
    // Non-null exactly while a cork is pending; shared by Play and the timer callback under the
    // loop lock.
    pa_time_event* corkTimer_ = nullptr;
};

// The constructor stores the tone in the server's sample cache once, under the upload stream's
// name "tone", which Play then uses.
class CacheDesign final : public PulseDesign {
  public:
    CacheDesign() {
        pa_threaded_mainloop_lock(loop_);
        pa_stream* upload = pa_stream_new(context_, "tone", &spec_, nullptr);
        pa_stream_set_state_callback(upload, Signal, loop_);
        // The upload's length is declared up front and must match the bytes written before
        // finishing.
        pa_stream_connect_upload(upload, tone_.size() * 2);
        WaitStream(upload, PA_STREAM_READY);
        pa_stream_write(upload, tone_.data(), tone_.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
        pa_stream_finish_upload(upload);
        // The stream terminates once the server has stored the sample, so the sample exists before
        // the first Play.
        WaitStream(upload, PA_STREAM_TERMINATED);
        pa_stream_unref(upload);
        pa_threaded_mainloop_unlock(loop_);
    }

    void Play() override {
        pa_threaded_mainloop_lock(loop_);
        // playing_ is set only when the server replies to an earlier Play, so it may still hold an
        // older index or PA_INVALID_INDEX. A kill of an input that has already ended fails
        // unnoticed, since no callback is given.
        if (playing_ != PA_INVALID_INDEX) {
            pa_operation_unref(pa_context_kill_sink_input(context_, playing_, nullptr, nullptr));
        }
        pa_operation_unref(pa_context_play_sample_with_proplist(
            context_, "tone", nullptr, PA_VOLUME_NORM, nullptr,
            [](pa_context*, std::uint32_t index, void* self) {
                static_cast<CacheDesign*>(self)->playing_ = index;
            },
            this));
        pa_threaded_mainloop_unlock(loop_);
    }

  private:
    // Index of the sink input last reported as playing the sample; invalid until the first reply.
    std::uint32_t playing_ = PA_INVALID_INDEX;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "";
    // atoi gives 0 for a non-number, and 0 or a negative count means no silent plays.
    const int silentPlays = argc > 2 ? std::atoi(argv[2]) : 3;
    std::unique_ptr<Design> design;
    if (name == "corked") {
        design = std::make_unique<CorkedDesign>();
    } else if (name == "cache") {
        design = std::make_unique<CacheDesign>();
    } else {
        std::fprintf(stderr, "usage: %s corked|cache [N]\n", argv[0]);
        return 2;
    }
    // Line buffering writes each "play" line out as it is printed, even when stdout is a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // The timestamp comes before Play, so a measured delay includes Play's locking and request.
    const auto play = [&] {
        std::printf("play %lld\n", static_cast<long long>(Now()));
        design->Play();
    };
    using std::chrono::milliseconds;
    // With the default 3, tones start at about 0, 5, 10 and 15 s.
    play();
    for (int i = 0; i < silentPlays; ++i) {
        std::this_thread::sleep_for(milliseconds(5000));
        play();
    }
    std::this_thread::sleep_for(milliseconds(1000));
    for (int i = 0; i < 10; ++i) {
        play();
        std::this_thread::sleep_for(milliseconds(250));
    }
    // Lets the last tone and its 150 ms cork timer finish before counting.
    std::this_thread::sleep_for(milliseconds(1500));
    const long before = ContextSwitches();
    std::this_thread::sleep_for(milliseconds(10000));
    std::printf("idle-switches %ld\n", ContextSwitches() - before);
    std::fflush(stdout);
    // _Exit runs no destructors and flushes no stdio, so the design and its mainloop are never
    // torn down, and stdout was flushed just above.
    std::_Exit(0);
}
