// tollvane_bench_launch: times a program's start from outside, as the X server sees it.
//
//   tollvane_bench_launch [--click X,Y] [--idle SECONDS] [--settle SECONDS] [--timeout SECONDS]
//                         -- PROGRAM [ARGS...]
//
// Starts PROGRAM and waits for its first top-level window to be mapped and painted (a frame
// with real content, seen through the DAMAGE extension). With neither --click nor --idle it
// then waits for the program to end and reports its peak memory. With --click it clicks at X,Y
// of that window and waits for the next top-level window to be painted. Then it reports the
// program's peak memory and, with --idle, the CPU the program uses while left alone for that
// long, counted from --settle seconds (default 3) after the last window appeared; then it ends
// the program.
// Prints `key value` lines. Works with or without a window manager.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "tollvane_bench_launch: %s\n", what.c_str());
    std::exit(1);
}

struct Options {
    bool click = false;
    int clickX = 0;
    int clickY = 0;
    double idleSeconds = 0;
    double settleSeconds = 3;
    double timeoutSeconds = 30;
    std::vector<char*> command;
};

Options Parse(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            Fail("missing value after " + arg);
        }
        const char* value = argv[++i];
        if (arg == "--click") {
            options.click = std::sscanf(value, "%d,%d", &options.clickX, &options.clickY) == 2;
            if (!options.click) {
                Fail("--click takes X,Y");
            }
        } else if (arg == "--idle") {
            options.idleSeconds = std::atof(value);
        } else if (arg == "--settle") {
            options.settleSeconds = std::atof(value);
        } else if (arg == "--timeout") {
            options.timeoutSeconds = std::atof(value);
        } else {
            Fail("unknown option " + arg);
        }
    }
    for (++i; i < argc; ++i) {
        options.command.push_back(argv[i]);
    }
    if (options.command.empty()) {
        Fail(
            "usage: tollvane_bench_launch [--click X,Y] [--idle S] [--settle S] [--timeout S] -- "
            "PROGRAM");
    }
    options.command.push_back(nullptr);
    return options;
}

// A window counts as painted once it shows more than a plain fill (the server's own background
// or an empty frame): some distinct colours over a grid of samples.
bool ShowsContent(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    std::set<unsigned long> colours;
    for (int y = 0; y < attributes.height && colours.size() < 8; y += 7) {
        for (int x = 0; x < attributes.width && colours.size() < 8; x += 7) {
            colours.insert(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return colours.size() >= 8;
}

// Clock ticks of user and system time of the whole process, all threads.
long long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    // Fields after the name start at 3 (state); utime is 14 and stime 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            utime = std::atoll(field.c_str());
        } else if (index == 15) {
            stime = std::atoll(field.c_str());
        }
    }
    return utime + stime;
}

// Times each thread of the process was woken (switches in plus preemptions), by thread id.
std::map<std::string, long long> Wakeups(pid_t pid) {
    std::map<std::string, long long> counts;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return counts;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                counts[entry->d_name] += std::atoll(line.substr(line.find(':') + 1).c_str());
            }
        }
    }
    closedir(dir);
    return counts;
}

// Adds the wake-ups since `last` to `total` and moves `last` on. Read often, so that a thread
// that ends in between is counted up to shortly before its end.
void CountWakeups(pid_t pid, std::map<std::string, long long>& last, long long& total) {
    const auto now = Wakeups(pid);
    for (const auto& [thread, count] : now) {
        const auto before = last.find(thread);
        total += count - (before == last.end() ? 0 : before->second);
    }
    last = now;
}

long long PeakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atoll(line.substr(6).c_str());
        }
    }
    return -1;
}

// Windows come and go while the program starts (and the floor ends at once): a request about
// one that has just gone is not a fault of the measurement.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The process that owns a window, as its toolkit declares it; 0 when not (yet) declared.
long WindowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) {
            pid = *reinterpret_cast<long*>(data);
        }
        XFree(data);
    }
    return pid;
}

class Watcher {
  public:
    explicit Watcher(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        int errorBase = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &errorBase)) {
            Fail("the X server has no DAMAGE extension");
        }
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }

    void SetPid(pid_t pid) { pid_ = pid; }

    // Handles what the server has sent, waiting at most `waitMs`. Returns a window that has
    // just been painted for the first time, or None.
    Window Next(int waitMs) {
        if (XPending(display_) == 0) {
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            if (poll(&fd, 1, waitMs) <= 0) {
                return None;
            }
        }
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root_ &&
                !event.xcreatewindow.override_redirect) {
                damage_[event.xcreatewindow.window] =
                    XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == DestroyNotify) {
                damage_.erase(event.xdestroywindow.window);
            } else if (event.type == damageEvent_ + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XDamageSubtract(display_, notify.damage, None, None);
                const Window window = notify.drawable;
                // A window manager's frames are painted too; only the program's windows count.
                if (damage_.count(window) != 0 && painted_.count(window) == 0 &&
                    WindowPid(display_, window) == pid_ && ShowsContent(display_, window)) {
                    painted_.insert(window);
                    return window;
                }
            }
        }
        return None;
    }

  private:
    Display* display_;
    Window root_;
    pid_t pid_ = 0;
    int damageEvent_ = 0;
    std::map<Window, Damage> damage_;
    std::set<Window> painted_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Fail("cannot open the display");
    }
    XSetErrorHandler(IgnoreError);
    Watcher watcher(display);
    if (options.click) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
            Fail("the X server has no XTEST extension");
        }
    }

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        Fail("cannot fork");
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(options.command[0], options.command.data());
        std::perror("tollvane_bench_launch: exec");
        _exit(127);
    }
    watcher.SetPid(child);

    const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options.timeoutSeconds));
    const auto waitPainted = [&](const char* what) {
        while (Clock::now() < deadline) {
            if (const Window window = watcher.Next(20); window != None) {
                return window;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                Fail(std::string("the program ended before ") + what);
            }
        }
        kill(child, SIGKILL);
        Fail(std::string("timed out waiting for ") + what);
    };

    const Window first = waitPainted("its first window was painted");
    std::printf("start_ms %.2f\n", Ms(started, Clock::now()));

    if (!options.click && options.idleSeconds <= 0) {
        int status = 0;
        rusage usage{};
        while (wait4(child, &status, WNOHANG, &usage) == 0) {
            if (Clock::now() >= deadline) {
                kill(child, SIGKILL);
                Fail("the program did not end by itself");
            }
            usleep(2000);
        }
        std::printf("hwm_kb %ld\n", usage.ru_maxrss);
        return 0;
    }

    if (options.click) {
        int x = 0;
        int y = 0;
        Window unused;
        XTranslateCoordinates(display, first, DefaultRootWindow(display), options.clickX,
                              options.clickY, &x, &y, &unused);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        // The program sees the pointer arrive before the button goes down, as with a real hand.
        usleep(50000);
        const auto clicked = Clock::now();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        waitPainted("the window that the click opens was painted");
        std::printf("board_ms %.2f\n", Ms(clicked, Clock::now()));
    }
    std::printf("hwm_kb %lld\n", PeakMemoryKb(child));

    if (options.idleSeconds > 0) {
        // What the start set going ends first: the repaint, the splash sound and the sound
        // device, which the program closes a second after the last sound.
        usleep(static_cast<useconds_t>(options.settleSeconds * 1e6));
        const long long ticks = CpuTicks(child);
        auto threads = Wakeups(child);
        long long wakeups = 0;
        const auto quietEnd =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(options.idleSeconds));
        while (Clock::now() < quietEnd) {
            watcher.Next(100);
            CountWakeups(child, threads, wakeups);
        }
        std::printf("idle_ticks %lld\n", CpuTicks(child) - ticks);
        std::printf("idle_wakeups %lld\n", wakeups);
        std::printf("hwm_after_idle_kb %lld\n", PeakMemoryKb(child));
    }

    kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return 0;
        }
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
}
