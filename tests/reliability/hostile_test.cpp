// The game against hostile environments. Each row copies the program's folder into a fresh
// temporary folder, breaks one thing, and then plays the game there through the board driver
// (tollvane_playthrough) and starts the real program: nothing may crash, no message box may
// come up, and the game must stay playable.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/common/sanitized.h"

// The test process's own environment, which Child reads to build each child's variables as a full
// copy with its EnvChanges applied on top.
extern char** environ;

namespace tollvane::reliability {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, not an
// error, so a missing log or the /proc entry of an ended child reads as empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with exactly `bytes`, creating the file when needed; the temporary
// stream flushes and closes at the end of the statement.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Changes to the inherited environment: a value sets, nullopt removes.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A child process with its output in files.
class Child {
  public:
    // The environment is built in the parent before forking: inherited variables go into a sorted
    // map, then each change sets or erases a name. An erased name is absent in the child, not
    // empty, so {"DISPLAY", nullopt} drops DISPLAY and leaves every other variable inherited.
    Child(const std::vector<std::string>& argv, const EnvChanges& env, const fs::path& logs) {
        out_ = logs / "stdout";
        err_ = logs / "stderr";
        std::map<std::string, std::string> vars;
        // An entry without '=' keeps its whole text as the name and an empty value.
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
        }
        for (const auto& [name, value] : env) {
            if (value) {
                vars[name] = *value;
            } else {
                vars.erase(name);
            }
        }
        // envText and args own the strings while envp and argp only point into them, so both
        // owners must stay alive until execve; fork gives the child a copy of them all.
        std::vector<std::string> envText;
        for (const auto& [name, value] : vars) {
            envText.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& entry : envText) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (std::string& arg : args) {
            argp.push_back(arg.data());
        }
        argp.push_back(nullptr);
        // The child only redirects its descriptors and calls execve; if execve fails it leaves
        // through _exit with status 127, which skips the destructors and test state copied from
        // the parent.
        pid_ = ::fork();
        if (pid_ == 0) {
            // Output files are truncated on open, so each child started with the same logs folder
            // replaces the previous child's stdout and stderr.
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // Standard input reads /dev/null, so a child that reads input gets end of file at
            // once.
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(127);
        }
    }
    // A child that was never reaped is killed with SIGKILL and waited for, so a failed ASSERT
    // leaves no running process or zombie behind.
    ~Child() {
        if (!done_) {
            ::kill(pid_, SIGKILL);
            Wait(10s);
        }
    }
    // Copying is deleted because two copies would both kill and reap the same pid.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True once the child has ended, within `limit`.
    bool Wait(Clock::duration limit) {
        // Polls waitpid without blocking every 5 ms; once reaped, done_ stays true and later calls
        // return true at once without calling waitpid again. A limit of 0s checks exactly once.
        const auto deadline = Clock::now() + limit;
        while (!done_) {
            const pid_t got = ::waitpid(pid_, &status_, WNOHANG);
            if (got == pid_) {
                done_ = true;
                break;
            }
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Waits for a line of stdout that starts with `prefix`.
    bool WaitForOutput(const std::string& prefix, Clock::duration limit) {
        // Rereads the whole stdout file each round and searches it for `prefix` anywhere in the
        // text; if the child ends before the text appears it returns false without waiting out the
        // limit.
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (Stdout().find(prefix) != std::string::npos) {
                return true;
            }
            if (Wait(0s)) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // True once start-up is over: every thread of the child sleeps and the process has used no
    // CPU time over a few samples, so it waits in its event loop with nothing left to do. A busy
    // machine only makes this come later.
    bool WaitUntilIdle(Clock::duration limit) {
        // Samples every 50 ms; a sample is quiet when the CPU ticks equal the previous sample's
        // and every thread sleeps, and any busy sample resets the count to 0. The first sample is
        // never quiet since lastTicks starts at -1, so returning true takes at least five samples,
        // about 200 ms.
        const auto deadline = Clock::now() + limit;
        long lastTicks = -1;
        int quiet = 0;
        while (Clock::now() < deadline) {
            if (Wait(0s)) {
                return false;
            }
            const long ticks = CpuTicks();
            quiet = ticks == lastTicks && AllThreadsSleep() ? quiet + 1 : 0;
            if (quiet >= 4) {
                return true;
            }
            lastTicks = ticks;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Whether the child has a handler for `signal` (and so might not end the moment it comes).
    bool Catches(int signal) const {
        // SigCgt in /proc/<pid>/status is a hex mask of caught signals in which bit n-1 stands for
        // signal n; for SIGTERM, signal 15, the mask is shifted right by 14. A status file that
        // cannot be read counts as not caught.
        const std::string status = ReadFile("/proc/" + std::to_string(pid_) + "/status");
        const auto at = status.find("SigCgt:");
        if (at == std::string::npos) {
            return false;
        }
        // The offset 7 skips the text "SigCgt:", and strtoull skips the whitespace before the hex
        // digits.
        const unsigned long long caught = std::strtoull(status.c_str() + at + 7, nullptr, 16);
        return (caught >> (signal - 1)) & 1u;
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

    int status() const { return status_; }
    std::string Stdout() const { return ReadFile(out_); }
    std::string Stderr() const { return ReadFile(err_); }

    // How it ended, for failure messages.
    std::string Describe() const {
        // Stderr is cut to its first 4000 characters so a noisy child cannot flood the failure
        // message; stdout is shown whole.
        std::ostringstream out;
        if (!done_) {
            out << "still running";
        } else if (WIFEXITED(status_)) {
            out << "exit " << WEXITSTATUS(status_);
        } else if (WIFSIGNALED(status_)) {
            out << "signal " << WTERMSIG(status_) << (WCOREDUMP(status_) ? " (core dumped)" : "");
        }
        out << "\n--- stdout\n" << Stdout() << "--- stderr\n" << Stderr().substr(0, 4000);
        return out.str();
    }

  private:
    // User and system time of the whole process, in clock ticks.
    long CpuTicks() const {
        // Fields are taken after the last ')' so a command name with spaces or parentheses cannot
        // shift them; counting from field 3, the state, fields 14 and 15 are user and system time,
        // summed here.
        const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int n = 3; n <= 15 && fields >> field; ++n) {
            if (n >= 14) {
                ticks += std::strtol(field.c_str(), nullptr, 10);
            }
        }
        return ticks;
    }

    // In each thread's stat the state letter sits two characters after the last ')'; anything but
    // 'S', interruptible sleep, counts as busy. A task folder that cannot be listed also gives
    // false, so an ended child never looks idle.
    bool AllThreadsSleep() const {
        std::error_code error;
        for (const auto& task :
             fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
            const std::string stat = ReadFile(task.path() / "stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') {
                return false;
            }
        }
        return !error;
    }

    // status_ holds the raw waitpid status and means something only once done_ is true; done_
    // keeps a reaped pid from being waited on or killed again.
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
    fs::path out_;
    fs::path err_;
};

// A copy of the program's folder, removed afterwards.
class ProgramCopy {
  public:
    // mkdtemp replaces XXXXXX with a unique name and creates the folder, whose group and other
    // write bits are then removed. The program is copied recursively into a subfolder whose name
    // contains a space, and the logs folder sits beside it, outside the program's folder.
    ProgramCopy() {
        std::string pattern = (fs::temp_directory_path() / "tollvane-hostile-XXXXXX").string();
        base_ = ::mkdtemp(pattern.data());
        fs::permissions(base_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
        folder_ = base_ / "program folder";
        fs::copy(TOLLVANE_RUNTIME_DIR, folder_, fs::copy_options::recursive);
        fs::create_directory(logs());
    }
    // Owner permissions are added back to every entry first, because rows such as the read-only
    // one remove write rights and remove_all could not delete inside such folders; errors are
    // swallowed so the destructor never throws.
    ~ProgramCopy() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(base_, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(base_, ignored);
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    const fs::path& base() const { return base_; }
    const fs::path& folder() const { return folder_; }
    fs::path logs() const { return base_ / "logs"; }
    fs::path program() const { return folder_ / "tollvane"; }

  private:
    fs::path base_;
    fs::path folder_;
};

// Plays the game through the driver; returns its report line.
std::string Playthrough(const ProgramCopy& copy, const std::string& mode, const EnvChanges& env,
                        Clock::duration limit = 120s) {
    // A run that does not end within `limit` is a failure and yields an empty report, so every
    // Field lookup on it returns -999. A finished run must exit with code 0.
    Child child({TOLLVANE_PLAYTHROUGH, "--folder", copy.folder().string(), "--mode", mode}, env,
                copy.logs());
    if (!child.Wait(limit)) {
        ADD_FAILURE() << "playthrough " << mode << " did not finish\n" << child.Describe();
        return {};
    }
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0)
        << "playthrough " << mode << ": " << child.Describe();
    const std::string out = child.Stdout();
    // The trailing newline means messages must be the last field on its line, and the leading
    // space stops a longer name from matching; a count of 10 writes " messages=10" and fails.
    EXPECT_NE(out.find(" messages=0\n"), std::string::npos) << out;
    return out;
}

// The file's size less its leading and trailing spaces; 0 when it is missing or no regular file.
std::size_t TrimmedSize(const fs::path& file) {
    // Only space characters are trimmed, not tabs or newlines. Example: "  ab " has its last
    // non-space at 3 and its first at 2, giving 3 + 1 - 2 = 2; a file of only spaces gives 0.
    if (!fs::is_regular_file(file)) {
        return 0;
    }
    const std::string bytes = ReadFile(file);
    const auto last = bytes.find_last_not_of(' ');
    return last == std::string::npos ? 0 : last + 1 - bytes.find_first_not_of(' ');
}

// Parses the decimal number after " name="; name.size() + 2 skips the leading space and the '='.
// The space keeps "wins" from matching inside a name such as "x_wins". A missing field gives -999,
// which no expected value equals.
long Field(const std::string& report, const std::string& name) {
    const auto at = report.find(" " + name + "=");
    return at == std::string::npos
               ? -999
               : std::strtol(report.c_str() + at + name.size() + 2, nullptr, 10);
}

// How long a child may take to get somewhere before the test gives up on it: generous, since
// only a hang should ever reach it.
constexpr auto kPatience = 60s;

// The real program starts, stays up through its start-up until it waits idle for the player,
// and ends on SIGTERM.
void StartProgram(const ProgramCopy& copy, const EnvChanges& env = {}) {
    // Both waits use ASSERT, so a program that never settles or outlives SIGTERM ends this helper
    // early and the Child destructor kills it. The end must come from SIGTERM itself, not from a
    // normal exit.
    Child program({copy.program().string()}, env, copy.logs());
    ASSERT_TRUE(program.WaitUntilIdle(kPatience))
        << "the program did not come to rest after start-up: " << program.Describe();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Wait(kPatience)) << "SIGTERM did not end the program";
    EXPECT_TRUE(WIFSIGNALED(program.status()) && WTERMSIG(program.status()) == SIGTERM)
        << program.Describe();
}

// --- Building broken files ----------------------------------------------------------------

struct Wave {
    std::string bytes;
    std::size_t fmt = 0;   // offset of the fmt chunk's body
    std::size_t data = 0;  // offset of the data chunk's body
    // The length the data chunk's header declares, which the breakers below use as given.
    std::size_t dataSize = 0;
};

// Walks the chunks from offset 12, past the RIFF header; each chunk is a 4-byte id and a 4-byte
// size, and an odd-sized body is followed by one pad byte. The walk stops at the data chunk; an
// offset stays 0 when its chunk is not found.
Wave ParseWave(std::string bytes) {
    Wave wave{std::move(bytes)};
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, wave.bytes.data() + at, 4);
        return v;
    };
    for (std::size_t at = 12; at + 8 <= wave.bytes.size();) {
        const std::string id = wave.bytes.substr(at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            wave.fmt = at + 8;
        } else if (id == "data") {
            wave.data = at + 8;
            wave.dataSize = size;
            break;
        }
        // Example: a fmt chunk at 12 with size 16 puts the next chunk at 12 + 8 + 16 = 36; a size
        // of 17 adds a pad byte, giving 38.
        at += 8 + size + (size & 1);
    }
    return wave;
}

// Writes the 4 bytes in host byte order over existing bytes; `bytes` must already reach at + 4.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

using Breaker = std::function<void(const fs::path& folder)>;

// What to do to one sound file.
using WaveBreaker = std::function<void(const fs::path& file)>;

// Built once on first use; each entry is a name suffix and an action that rewrites one sound file
// in place. Every action except Empty and NotAWave parses the existing file first, so those need a
// real wave to start from.
const std::vector<std::pair<std::string, WaveBreaker>>& WaveBreakers() {
    static const std::vector<std::pair<std::string, WaveBreaker>> breakers = {
        {"Empty", [](const fs::path& file) { WriteFile(file, ""); }},
        {"TruncatedMidHeader",
         [](const fs::path& file) {
             const Wave wave = ParseWave(ReadFile(file));
             // Keeps the file up to six bytes into the fmt body, cutting the format fields short.
             WriteFile(file, wave.bytes.substr(0, wave.fmt + 6));
         }},
        {"TruncatedMidData",
         [](const fs::path& file) {
             const Wave wave = ParseWave(ReadFile(file));
             // Keeps one byte past the middle of the declared sample data, so the header promises
             // more data than the file holds.
             WriteFile(file, wave.bytes.substr(0, wave.data + wave.dataSize / 2 + 1));
         }},
        {"NotAWave",
         [](const fs::path& file) {
             std::string text;
             for (int i = 0; i < 200; ++i) {
                 text += "This is not a sound file.\n";
             }
             WriteFile(file, text);
         }},
        {"UnsupportedEncoding",
         [](const fs::path& file) {
             // The first two bytes of the fmt body hold the format tag; only the tag changes,
             // while the rest of the header and the samples stay as they were.
             Wave wave = ParseWave(ReadFile(file));
             wave.bytes[wave.fmt] = 0x55;  // MPEG layer 3
             wave.bytes[wave.fmt + 1] = 0;
             WriteFile(file, wave.bytes);
         }},
        {"HundredMegabytes",
         [](const fs::path& file) {
             const Wave wave = ParseWave(ReadFile(file));
             // The RIFF size at offset 4 becomes the total less 8 and the data size, 4 bytes
             // before the data body, becomes the rest. Example: with a 44-byte header the total is
             // 104857600 and the data size 104857600 - 44 = 104857556.
             const std::size_t size = 100u << 20;
             std::string header = wave.bytes.substr(0, wave.data);
             const std::size_t dataSize = size - header.size();
             PutU32(header, 4, static_cast<std::uint32_t>(size - 8));
             PutU32(header, wave.data - 4, static_cast<std::uint32_t>(dataSize));
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             out << header;
             // The original samples, cut to a multiple of 4 bytes, are repeated until the declared
             // size is written, the last copy only in part.
             const std::string samples = wave.bytes.substr(wave.data, wave.dataSize & ~3u);
             for (std::size_t left = dataSize; left > 0;) {
                 const std::size_t n = std::min(left, samples.size());
                 out.write(samples.data(), static_cast<std::streamsize>(n));
                 left -= n;
             }
         }},
        {"TrailingSpaces",
         [](const fs::path& file) { WriteFile(file, ReadFile(file) + std::string(5000, ' ')); }},
    };
    return breakers;
}

// One case of the parameterised suite: its test name, an action on the program folder (null for
// rows that only change the environment) and changes applied to both the driver and the program.
struct Row {
    std::string name;
    Breaker breakFolder;
    EnvChanges env;
};

// Each sound is paired with each of the seven breakers, giving 21 rows named by the sound, with 26
// shown as Splash, and the breaker, such as SplashEmpty or APPLAUSHundredMegabytes.
std::vector<Row> FileRows() {
    std::vector<Row> rows;
    rows.push_back({"NoSoundFolder", [](const fs::path& f) { fs::remove_all(f / "SOUND"); }, {}});
    for (const char* sound : {"26", "DEALSOFT", "APPLAUS"}) {
        for (const auto& [how, breakWave] : WaveBreakers()) {
            rows.push_back({std::string(sound == std::string("26") ? "Splash" : sound) + how,
                            [name = std::string(sound), breaker = breakWave](const fs::path& f) {
                                breaker(f / "SOUND" / (name + ".WAV"));
                            },
                            {}});
        }
    }
    const fs::path icon = fs::path("SOUND") / "tollvane.ico";
    rows.push_back({"IconMissing", [icon](const fs::path& f) { fs::remove(f / icon); }, {}});
    rows.push_back({"IconEmpty", [icon](const fs::path& f) { WriteFile(f / icon, ""); }, {}});
    rows.push_back({"IconCorrupt",
                    [icon](const fs::path& f) {
                        // A directory that promises images far beyond the file's end.
                        std::string bytes = ReadFile(f / icon).substr(0, 64);
                        // Keeps at most the first 64 bytes, leaves the first 22 as they were, and
                        // overwrites the rest with a pattern computed from each offset.
                        for (std::size_t i = 22; i < bytes.size(); ++i) {
                            bytes[i] = static_cast<char>(0xA5 ^ (i * 37));
                        }
                        WriteFile(f / icon, bytes);
                    },
                    {}});
    rows.push_back({"IconIsAPngRenamed",
                    [icon](const fs::path& f) {
                        // The icon's place is taken by a PNG's bytes under the .ico name.
                        fs::copy_file(TOLLVANE_SOURCE_DIR "/assets/windows/logo.png", f / icon,
                                      fs::copy_options::overwrite_existing);
                    },
                    {}});
    rows.push_back({"RulesWithNulBytes",
                    [](const fs::path& f) {
                        // The s suffix makes a std::string that keeps the embedded NUL bytes; a
                        // plain literal would end at the first one. 4096 further bytes computed
                        // from the index follow.
                        std::string bytes = "Rules\0\0of the game\0"s;
                        for (int i = 0; i < 4096; ++i) {
                            bytes += static_cast<char>((i * 131) & 0xff);
                        }
                        WriteFile(f / "rules.txt", bytes);
                    },
                    {}});
    rows.push_back({"RulesOfTenMegabytes",
                    [](const fs::path& f) {
                        // Pairs of the line are appended until the text holds at least 10 << 20
                        // bytes, 10 MiB.
                        const std::string line = "Play the uncovered card of any column. ";
                        std::string bytes;
                        while (bytes.size() < (10u << 20)) {
                            bytes += line + line + "\n";
                        }
                        WriteFile(f / "rules.txt", bytes);
                    },
                    {}});
    rows.push_back({"RulesWithBytesAbove127",
                    [](const fs::path& f) {
                        std::string bytes;
                        // Eight lines, each holding every byte value from 128 to 255 and ended by
                        // CR LF.
                        for (int round = 0; round < 8; ++round) {
                            for (int b = 128; b < 256; ++b) {
                                bytes += static_cast<char>(b);
                            }
                            bytes += "\r\n";
                        }
                        WriteFile(f / "rules.txt", bytes);
                    },
                    {}});
    rows.push_back({"RulesIsAFolder",
                    [](const fs::path& f) {
                        // A folder stands where the rules file belongs.
                        fs::remove(f / "rules.txt");
                        fs::create_directory(f / "rules.txt");
                    },
                    {}});
    // A FIFO that no writer ever opens, where a file belongs: read as a file, it would hold the
    // board's start, the sound thread (and then the exit) or the help window for ever.
    const std::pair<const char*, const char*> fifos[] = {{"FifoForSplash", "SOUND/26.WAV"},
                                                         {"FifoForDealSound", "SOUND/DEALSOFT.WAV"},
                                                         {"FifoForApplause", "SOUND/APPLAUS.WAV"},
                                                         {"FifoForRules", "rules.txt"},
                                                         {"FifoForAbout", "orvik.txt"}};
    // Each FIFO row removes the real file and creates the FIFO under its name.
    for (const auto& [name, place] : fifos) {
        rows.push_back({name,
                        [file = std::string(place)](const fs::path& f) {
                            fs::remove(f / file);
                            // ASSERT here only returns from the lambda, but gtest still records
                            // the failure, so the row fails instead of testing an ordinary file.
                            ASSERT_EQ(::mkfifo((f / file).c_str(), 0644), 0);
                        },
                        {}});
    }
    // Sound servers that cannot be reached: the game goes on silently.
    const std::pair<const char*, const char*> servers[] = {
        {"Missing", "unix:/nonexistent/pulse/native"},
        {"NotASocket", "unix:/etc/hostname"},
        {"Unparsable", "tcp:[::1"},
    };
    for (const auto& [name, server] : servers) {
        // These rows have no folder action; only PULSE_SERVER is set for the driver and the
        // program.
        rows.push_back({std::string("NoSoundServer_") + name, nullptr, {{"PULSE_SERVER", server}}});
    }
    return rows;
}

// gtest uses this to print a parameter in messages, so only the row's name is shown instead of its
// raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class HostileFolder : public ::testing::TestWithParam<Row> {};

// Each row gets a fresh copy. deal_sound_bytes is compared with the file as the row left it, so
// breakers that change its size change the expectation, and a removed file expects 0. Rows that
// put a folder or FIFO in place of a text file expect its text to read as empty.
TEST_P(HostileFolder, GameStaysPlayableWithNoMessageAndTheProgramStartsAndStops) {
    const Row& row = GetParam();
    ProgramCopy copy;
    if (row.breakFolder) {
        row.breakFolder(copy.folder());
    }
    const std::string report = Playthrough(copy, "play", row.env);
    EXPECT_EQ(Field(report, "wins"), 1) << report;
    // The dealing sound is whatever the file holds, trimmed of spaces; garbage is kept, unplayed.
    EXPECT_EQ(Field(report, "deal_sound_bytes"),
              static_cast<long>(TrimmedSize(copy.folder() / "SOUND/DEALSOFT.WAV")))
        << report;
    if (row.name == "RulesIsAFolder" || row.name == "FifoForRules") {
        EXPECT_EQ(Field(report, "rules_chars"), 0) << report;
    }
    if (row.name == "FifoForAbout") {
        EXPECT_EQ(Field(report, "about_chars"), 0) << report;
    }
    StartProgram(copy, row.env);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileFolder, ::testing::ValuesIn(FileRows()),
                         [](const auto& row) { return row.param.name; });

// Missing text files and sound cannot be created in a folder the player may not write to.
// Root ignores permissions, so as root the row runs as the user nobody.
TEST(HostileFolderReadOnly, GameStaysPlayableAndNothingIsCreated) {
    // The three files are removed first, so any of them reappearing would show the children
    // created it.
    ProgramCopy copy;
    for (const char* gone : {"rules.txt", "orvik.txt", "SOUND/DEALSOFT.WAV"}) {
        fs::remove(copy.folder() / gone);
    }
    // The driver runs from a copy in the temporary base instead of its build location.
    fs::copy_file(TOLLVANE_PLAYTHROUGH, copy.base() / "tollvane_playthrough");
    const fs::path runtime = copy.base() / "runtime";
    fs::create_directory(runtime);
    // Mode 700 on the runtime folder, which serves as both XDG_RUNTIME_DIR and HOME so the
    // children use neither of the real ones.
    fs::permissions(runtime, fs::perms::owner_all);
    // Owner and group write bits come off every entry below the folder and then off the folder
    // itself, while the logs folder is opened to all users.
    for (const auto& entry : fs::recursive_directory_iterator(copy.folder())) {
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write,
                        fs::perm_options::remove);
    }
    fs::permissions(copy.folder(), fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(copy.logs(), fs::perms::all, fs::perm_options::add);

    std::vector<std::string> asUser;
    // As root, the runtime folder is handed to uid and gid 65534, and setpriv switches each child
    // command to them with no supplementary groups before it runs.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
        asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const EnvChanges env = {{"XDG_RUNTIME_DIR", runtime.string()}, {"HOME", runtime.string()}};
    // Takes the command by value and puts the setpriv prefix in front; the prefix is empty when
    // not running as root.
    const auto run = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), asUser.begin(), asUser.end());
        return argv;
    };
    {
        // The driver must exit 0 with no message and report no rules text, no about text and no
        // dealing sound.
        Child driver(run({(copy.base() / "tollvane_playthrough").string(), "--folder",
                          copy.folder().string(), "--mode", "play"}),
                     env, copy.logs());
        ASSERT_TRUE(driver.Wait(120s)) << driver.Describe();
        EXPECT_TRUE(WIFEXITED(driver.status()) && WEXITSTATUS(driver.status()) == 0)
            << driver.Describe();
        const std::string report = driver.Stdout();
        EXPECT_NE(report.find(" messages=0\n"), std::string::npos) << report;
        EXPECT_EQ(Field(report, "rules_chars"), 0) << report;
        EXPECT_EQ(Field(report, "about_chars"), 0) << report;
        EXPECT_EQ(Field(report, "deal_sound_bytes"), 0) << report;
    }
    // None of the removed files may exist after the driver has run.
    for (const char* gone : {"rules.txt", "orvik.txt", "SOUND/DEALSOFT.WAV"}) {
        EXPECT_FALSE(fs::exists(copy.folder() / gone)) << gone;
    }
    {
        // Unlike StartProgram, the program here also runs through the setpriv prefix with the
        // private runtime folder.
        Child program(run({copy.program().string()}), env, copy.logs());
        ASSERT_TRUE(program.WaitUntilIdle(kPatience)) << program.Describe();
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.Wait(kPatience));
        EXPECT_TRUE(WIFSIGNALED(program.status()) && WTERMSIG(program.status()) == SIGTERM)
            << program.Describe();
    }
}

// --- No display --------------------------------------------------------------------------

std::string DeadDisplay() {
    // Picks the first display number from 240 up with neither a local X socket nor a lock file;
    // when all are taken it falls back to :399.
    for (int n = 240; n < 400; ++n) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            return ":" + std::to_string(n);
        }
    }
    return ":399";
}

struct DisplayRow {
    std::string name;
    EnvChanges env;
};

void PrintTo(const DisplayRow& row, std::ostream* os) {
    *os << row.name;
}

class NoDisplay : public ::testing::TestWithParam<DisplayRow> {};

// The program must end on its own within 20 s through exit, not a signal, with a non-zero code,
// exactly one line on stderr starting with "tollvane: " and nothing on stdout; rfind from position
// 0 tests only the prefix.
TEST_P(NoDisplay, OneLineOnStderrAndAFailureExitWithoutACoreDump) {
    ProgramCopy copy;
    Child program({copy.program().string()}, GetParam().env, copy.logs());
    ASSERT_TRUE(program.Wait(20s)) << program.Describe();
    ASSERT_TRUE(WIFEXITED(program.status())) << program.Describe();
    EXPECT_NE(WEXITSTATUS(program.status()), 0);
    const std::string err = program.Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("tollvane: ", 0), 0u) << err;
    EXPECT_TRUE(program.Stdout().empty());
}

// DeadDisplay runs once when the rows are built at start-up, not once per test.
INSTANTIATE_TEST_SUITE_P(Rows, NoDisplay,
                         ::testing::Values(DisplayRow{"Unset",
                                                      {{"DISPLAY", std::nullopt},
                                                       {"WAYLAND_DISPLAY", std::nullopt},
                                                       {"QT_QPA_PLATFORM", std::nullopt}}},
                                           DisplayRow{"DeadServer",
                                                      {{"DISPLAY", DeadDisplay()},
                                                       {"WAYLAND_DISPLAY", std::nullopt},
                                                       {"QT_QPA_PLATFORM", std::nullopt}}}),
                         [](const auto& row) { return row.param.name; });

// --- The player hammering, and a long run -------------------------------------------------

TEST(Hammering, HundredsOfClicksDuringAndBetweenDealsLeaveAPlayableGame) {
    // At least 300 clicks must be reported, and the game must still be won once.
    ProgramCopy copy;
    const std::string report = Playthrough(copy, "hammer", {});
    EXPECT_GE(Field(report, "clicks"), 300) << report;
    EXPECT_EQ(Field(report, "wins"), 1) << report;
}

// The deals take their pauses without waiting, so the thousand take seconds. A game that kept
// half a kilobyte per deal ends 11% up. Under the sanitizers the heap is theirs, not the C
// library's, so there the run is for the leak and undefined-behaviour reports, which fail the
// driver's exit.
TEST(LongRun, AThousandDealsKeepMemoryFlat) {
    // The end figure may exceed the figure after 10 deals by at most one twentieth: with 2000000
    // after 10 deals the bound is 2100000.
    ProgramCopy copy;
    const std::string report = Playthrough(copy, "deals:1000", {}, 900s);
    EXPECT_EQ(Field(report, "deals"), 1000) << report;
    if (!kSanitized) {
        const long after10 = Field(report, "heap_after_10");
        // ASSERT stops the test when the figure after 10 deals is missing (-999) or not positive,
        // since the bound would then mean nothing.
        ASSERT_GT(after10, 0) << report;
        EXPECT_LE(Field(report, "heap_at_end"), after10 + after10 / 20) << report;
    }
}

// --- Signals ------------------------------------------------------------------------------

struct SignalRow {
    std::string name;
    int signal;
    std::string moment;  // a driver hold, or "start" / "splash" for the real program
};

void PrintTo(const SignalRow& row, std::ostream* os) {
    *os << row.name;
}

class Signals : public ::testing::TestWithParam<SignalRow> {};

// "start" signals 50 ms after the fork, early in start-up; "splash" waits until the program is
// idle; every other moment runs the driver in hold mode and waits for its "holding <moment>" line.
TEST_P(Signals, EndTheProcessAtOnce) {
    const SignalRow& row = GetParam();
    ProgramCopy copy;
    std::unique_ptr<Child> child;
    if (row.moment == "start") {
        child = std::make_unique<Child>(std::vector<std::string>{copy.program().string()},
                                        EnvChanges{}, copy.logs());
        std::this_thread::sleep_for(50ms);
    } else if (row.moment == "splash") {
        // The splash is up and its sound is playing.
        child = std::make_unique<Child>(std::vector<std::string>{copy.program().string()},
                                        EnvChanges{}, copy.logs());
        ASSERT_TRUE(child->WaitUntilIdle(kPatience)) << child->Describe();
    } else {
        child = std::make_unique<Child>(
            std::vector<std::string>{TOLLVANE_PLAYTHROUGH, "--folder", copy.folder().string(),
                                     "--mode", "hold:" + row.moment},
            EnvChanges{}, copy.logs());
        ASSERT_TRUE(child->WaitForOutput("holding " + row.moment, kPatience)) << child->Describe();
    }
    // "At once": nothing catches the signal, so the kernel ends the process where it stands,
    // however busy the machine is.
    EXPECT_FALSE(child->Catches(row.signal)) << "a handler could delay the end";
    // The status must name this very signal: a program that caught it and then exited would show a
    // normal exit instead.
    child->Signal(row.signal);
    ASSERT_TRUE(child->Wait(kPatience)) << "still running after the signal";
    EXPECT_TRUE(WIFSIGNALED(child->status()) && WTERMSIG(child->status()) == row.signal)
        << child->Describe();
}

std::vector<SignalRow> SignalRows() {
    std::vector<SignalRow> rows;
    // Two signals and five moments give ten rows.
    for (const auto& [name, signal] : {std::pair{"Term", SIGTERM}, std::pair{"Int", SIGINT}}) {
        for (const char* moment : {"start", "splash", "deal-pause", "applause", "help"}) {
            std::string label = moment;
            // The dash is dropped because gtest parameter names may hold only letters, digits and
            // underscores, giving names such as Term_dealpause.
            label.erase(std::remove(label.begin(), label.end(), '-'), label.end());
            rows.push_back({std::string(name) + "_" + label, signal, moment});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, Signals, ::testing::ValuesIn(SignalRows()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tollvane::reliability

// setenv with overwrite 0 keeps a platform already set; the children inherit it, except where a
// row removes it, as the NoDisplay rows do.
int main(int argc, char** argv) {
    // Discovery runs this binary without the tests' environment; the children need a platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
