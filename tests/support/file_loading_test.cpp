/*
 * Exercises the file readers on real files in a temporary folder. ReadFileChunks pads to whole
 * 1024-byte chunks with spaces. LoadFileData returns -1 when it loaded and 0 when it could not,
 * trims spaces at both ends and creates a missing file empty. ReadWholeFile gives the bytes
 * untouched and also creates a missing file. ReadFileUpTo caps the read at a limit, gives nullopt
 * for what it cannot read and creates nothing. Places that are not regular files run on a thread
 * with a time bound, so a reader that blocks fails the test instead of hanging it.
 */
#include "support/file_loading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "temp_folder.h"

namespace tollvane {
namespace {

using test::TempFolder;

// Every byte value, NUL and space included, but none of them a space at either end.
std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Byte i is i mod 256: byte 32 is a space and byte 256 is NUL again, so a space can only
        // land at an end when the size minus one is 32 more than a multiple of 256.
        bytes[i] = static_cast<char>(i % 256);
    }
    return bytes;
}

struct SizeCase {
    std::size_t size;
    // The length ReadFileChunks should leave in its output for a file of this size.
    std::size_t chunkedLength;
};

class FileSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(FileSizes, ReadInWholeChunksAndTrimmedBackToTheBytes) {
    const auto [size, chunkedLength] = GetParam();
    const TempFolder folder;
    const std::string bytes = Bytes(size);
    const std::string file = folder.Write("data.bin", bytes);

    // A non-empty start shows that the readers replace their output rather than append to it.
    std::string chunked = "stale";
    EXPECT_EQ(ReadFileChunks(file, chunked), -1);
    // The length is the next multiple of 1024 above the size, not at or above it: 1023 gives 1024,
    // but 1024 gives 2048 and 0 gives 1024.
    ASSERT_EQ(chunked.size(), chunkedLength);
    EXPECT_EQ(chunked.substr(0, size), bytes);
    EXPECT_EQ(chunked.find_first_not_of(' ', size), std::string::npos) << "filler is spaces";

    std::string content = "stale";
    // Bytes puts no space at either end, so trimming leaves every byte, NUL included.
    EXPECT_EQ(LoadFileData(file, content), -1);
    EXPECT_EQ(content, bytes);
    EXPECT_EQ(ReadWholeFile(file), bytes);
}

// Each instance is named after its size, for example Bytes1500.
INSTANTIATE_TEST_SUITE_P(LoadFileData, FileSizes,
                         testing::Values(SizeCase{0, 1024}, SizeCase{1, 1024}, SizeCase{1023, 1024},
                                         SizeCase{1024, 2048}, SizeCase{1500, 2048},
                                         SizeCase{2048, 3072}),
                         [](const auto& row) { return "Bytes" + std::to_string(row.param.size); });

TEST(FileLoading, OnlyLoadFileDataTrimsAndOnlySpaces) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string loaded;
    };
    const Case cases[] = {
        {"spaces at both ends", "   a b  c   ", "a b  c"},
        {"only spaces", std::string(3000, ' '), ""},
        {"tabs and line breaks stay", "\t x \r\n", "\t x \r\n"},
        {"NUL bytes at the ends stay", std::string("\0 a \0", 5), std::string("\0 a \0", 5)},
        {"several lines", "First line\r\n\r\nSecond line\nlast",
         "First line\r\n\r\nSecond line\nlast"},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Write("text.txt", c.bytes);
        std::string content;
        EXPECT_EQ(LoadFileData(file, content), -1);
        EXPECT_EQ(content, c.loaded);
        // ReadWholeFile never trims, whatever LoadFileData does with the same file.
        EXPECT_EQ(ReadWholeFile(file), c.bytes);
    }
}

TEST(FileLoading, AMissingFileIsCreatedEmpty) {
    const TempFolder folder;

    std::string content = "stale";
    // Creating the missing file counts as loading it, so the flag is -1 with empty content.
    EXPECT_EQ(LoadFileData(folder / "DEALSOFT.WAV", content), -1);
    EXPECT_EQ(content, "");
    EXPECT_EQ(ReadWholeFile(folder / "rules.txt"), "");

    for (const char* name : {"DEALSOFT.WAV", "rules.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::is_regular_file(folder / name));
        EXPECT_EQ(std::filesystem::file_size(folder / name), 0u);
    }
}

TEST(FileLoading, UnreadablePathsGiveNothing) {
    const TempFolder folder;
    std::filesystem::create_directory(folder / "SOUND");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", folder / "missing/DEALSOFT.WAV"},
        {"a folder", folder / "SOUND"},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = "stale";
        // A path that cannot be opened or created gives 0 and clears the stale content.
        EXPECT_EQ(LoadFileData(c.path, content), 0);
        EXPECT_EQ(content, "");
        EXPECT_EQ(ReadWholeFile(c.path), "");
    }
    // Neither reader makes the missing folder on the way to its file.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The sound player's reader: a file's first bytes up to a limit, and nothing made where
// nothing was.
TEST(FileLoading, ReadUpToALimit) {
    const TempFolder folder;
    const std::size_t limit = 100000;  // more than one guess from the size
    const std::string bytes = Bytes(limit);
    const struct {
        const char* name;
        std::string path;
        std::optional<std::string> read;
    } cases[] = {
        {"shorter", folder.Write("short.bin", bytes.substr(0, 1500)), bytes.substr(0, 1500)},
        {"empty", folder.Write("empty.bin", ""), ""},
        {"as long as the limit", folder.Write("limit.bin", bytes), bytes},
        {"one byte longer: its first bytes", folder.Write("longer.bin", bytes + "x"), bytes},
        {"never ends, no size", "/dev/zero", std::nullopt},
        {"missing", folder / "missing.bin", std::nullopt},
        {"a folder", folder.path(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional compares equal only when both sides are empty or both hold the same bytes,
        // so a read where nullopt is expected fails.
        EXPECT_TRUE(ReadFileUpTo(c.path, limit) == c.read);
    }
    // Unlike the other two readers, ReadFileUpTo leaves a missing file missing.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.bin"));
}

// A FIFO, a device or a folder where a file is expected: no reader waits for a writer or reads
// without end. Each call runs on a thread of its own and must return within kBound; one that
// does not fails, and is then let go (the FIFO's writer end opened and closed) so that the test
// ends.
constexpr auto kBound = std::chrono::seconds(2);

// A FIFO with a writer that has written a little and keeps it open: a reader that blocks waits
// for the rest forever.
class FifoWithAWriter {
  public:
    explicit FifoWithAWriter(const std::string& path) {
        ::mkfifo(path.c_str(), 0644);
        // A read-write open of a FIFO is its own reader and writer, so it neither waits for a peer
        // nor gets an error.
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // never waits on Linux
        // Four bytes are there to read, so a blocking reader gets past its first read and then
        // waits for more from a writer that stays open.
        [[maybe_unused]] const ssize_t ignored = ::write(fd_, "RIFF", 4);
    }
    ~FifoWithAWriter() { Close(); }
    FifoWithAWriter(const FifoWithAWriter&) = delete;
    FifoWithAWriter& operator=(const FifoWithAWriter&) = delete;
    // Setting fd_ to -1 makes a second Close, from the destructor after LetGo, do nothing.
    void Close() {
        if (fd_ >= 0) {
            ::close(std::exchange(fd_, -1));
        }
    }

  private:
    int fd_ = -1;
};

// Ends a blocked reader's wait on a FIFO with no writer: a writer comes and goes.
void LetGo(const std::string& path) {
    // With O_NONBLOCK the write-only open fails at once when no reader has the FIFO open; when a
    // reader is blocked in its open, this open lets it through, and the close right after gives it
    // end of file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    }
}

// Runs read on a thread of its own. A result within kBound is returned; otherwise the test fails,
// letGo is called, and the late result is dropped for nullopt so the caller's check fails too. A
// thread still stuck after that cannot be joined, and destroying it unjoined would terminate the
// process, so the test exits instead.
template <typename Result>
std::optional<Result> Within(const std::function<Result()>& read,
                             const std::function<void()>& letGo) {
    std::packaged_task<Result()> task(read);
    std::future<Result> result = task.get_future();
    std::thread reader(std::move(task));
    if (result.wait_for(kBound) == std::future_status::ready) {
        reader.join();
        return result.get();
    }
    ADD_FAILURE() << "still reading after " << kBound.count() << " s";
    letGo();
    if (result.wait_for(kBound) != std::future_status::ready) {
        std::fprintf(stderr, "a reader that nothing ends: giving up\n");
        std::_Exit(1);
    }
    reader.join();
    return std::nullopt;
}

TEST(FileLoading, WhatIsNoRegularFileIsRefusedAtOnce) {
    // One MiB, far below the 16 GiB file, so that case must stop at the limit.
    constexpr std::size_t kLimit = 1 << 20;
    struct Place {
        std::string path;
        std::unique_ptr<FifoWithAWriter> writer = nullptr;

        // Does both kinds of release: a writer end for a reader blocked in open, and closing the
        // held writer for a reader blocked in read.
        void LetGo() const {
            tollvane::LetGo(path);
            if (writer) {
                writer->Close();
            }
        }
    };
    const struct {
        const char* name;
        std::function<Place(const TempFolder&)> make;
        // LoadFileData's flag and content, ReadWholeFile's text, ReadFileUpTo's bytes.
        std::int16_t flag;
        std::string loaded;
        std::string whole;
        std::optional<std::string> upTo;
        // A 16 GiB file cannot be read whole in memory here, so only ReadFileUpTo runs on it.
        bool onlyUpTo = false;  // too large to read whole here
    } cases[] = {
        {"a regular file", [](const TempFolder& f) { return Place{f.Write("a", " RIFF ")}; }, -1,
         "RIFF", " RIFF ", " RIFF "},
        {"missing", [](const TempFolder& f) { return Place{f / "a"}; }, -1, "", "", std::nullopt},
        {"a FIFO with no writer",
         [](const TempFolder& f) {
             ::mkfifo((f / "a").c_str(), 0644);
             return Place{f / "a"};
         },
         0, "", "", std::nullopt},
        {"a FIFO with a writer that never closes it",
         [](const TempFolder& f) {
             return Place{f / "a", std::make_unique<FifoWithAWriter>(f / "a")};
         },
         0, "", "", std::nullopt},
        {"a folder",
         [](const TempFolder& f) {
             std::filesystem::create_directory(f / "a");
             return Place{f / "a"};
         },
         0, "", "", std::nullopt},
        {"/dev/zero", [](const TempFolder&) { return Place{"/dev/zero"}; }, 0, "", "",
         std::nullopt},
        {"16 GiB, over the limit: its first bytes",
         [](const TempFolder& f) {
             // resize_file fills the new length with zero bytes, so the expected first bytes are
             // kLimit NULs.
             std::filesystem::resize_file(f.Write("a", ""), std::uintmax_t{16} << 30);
             return Place{f / "a"};
         },
         0, "", "", std::string(kLimit, '\0'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each reader on a place of its own: LoadFileData and ReadWholeFile create a missing file.
        if (!c.onlyUpTo) {
            const TempFolder folder;
            const Place place = c.make(folder);
            std::string content = "stale";
            const auto flag = Within<std::int16_t>(
                [&] { return LoadFileData(place.path, content); }, [&] { place.LetGo(); });
            EXPECT_EQ(flag, c.flag);
            EXPECT_EQ(content, c.loaded);
        }
        if (!c.onlyUpTo) {
            const TempFolder folder;
            const Place place = c.make(folder);
            EXPECT_EQ(Within<std::string>([&] { return ReadWholeFile(place.path); },
                                          [&] { place.LetGo(); }),
                      c.whole);
        }
        const TempFolder folder;
        const Place place = c.make(folder);
        const auto read = Within<std::optional<std::string>>(
            [&] { return ReadFileUpTo(place.path, kLimit); }, [&] { place.LetGo(); });
        // Within's outer optional is empty only after a timeout; the inner one is what
        // ReadFileUpTo gave.
        EXPECT_TRUE(read.has_value() && *read == c.upTo);
    }
}

TEST(FileLoading, AReadOnlyFolderCannotTakeAMissingFile) {
    if (::geteuid() == 0) {
        // Root ignores the folder's permissions and would create the file, so the case cannot be
        // tested as root.
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const TempFolder folder;
    const std::string present = folder.Write("rules.txt", "Rules");
    // Read and execute only: existing files can be opened, but no new entry can be made.
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    std::string content = "stale";
    // The file cannot be created, so LoadFileData gives 0 instead of the -1 it gives when it
    // creates a missing file.
    EXPECT_EQ(LoadFileData(folder / "orvik.txt", content), 0);
    EXPECT_EQ(content, "");
    EXPECT_EQ(ReadWholeFile(folder / "orvik.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "orvik.txt"));

    // The same content string is loaded again, showing that a later success replaces what the
    // failure left.
    EXPECT_EQ(LoadFileData(present, content), -1);
    EXPECT_EQ(content, "Rules");
    EXPECT_EQ(ReadWholeFile(present), "Rules");
}

TEST(FileLoading, LargeFile) {
    const TempFolder folder;
    std::string bytes = Bytes(100 * 1024 * 1024 + 7);
    const std::string file = folder.Write("large.bin", bytes);

    std::string content;
    EXPECT_EQ(LoadFileData(file, content), -1);
    // EXPECT_TRUE keeps a failure from printing 100 MiB of bytes.
    EXPECT_TRUE(content == bytes);
    content.clear();
    // Frees the first copy before the second read, so the test never holds three 100 MiB strings
    // at once.
    content.shrink_to_fit();
    EXPECT_TRUE(ReadWholeFile(file) == bytes);
}

}  // namespace
}  // namespace tollvane
