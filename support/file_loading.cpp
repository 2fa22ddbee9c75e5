#include "support/file_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

namespace tollvane {

namespace {

constexpr std::size_t kChunkSize = 1024;

enum class Missing { Create, Fail };

// Opens for reading, by default creating a missing file empty; -1 on failure. Only a regular
// file opens: a FIFO's open or read waits for a writer that may never come, a device may read
// forever, a folder reads nothing. Each is refused at once, as a file that cannot be opened is.
class ReadFile {
  public:
    explicit ReadFile(const std::string& path, Missing missing = Missing::Create)
        // Non-blocking, so that a FIFO's open returns at once; no terminal becomes ours.
        : fd_(::open(path.c_str(),
                     O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                         (missing == Missing::Create ? O_CREAT : 0),
                     0644)) {
        struct stat info = {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(std::exchange(fd_, -1));
        }
        size_ = fd_ >= 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }
    ~ReadFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // The size when opened; the file may have changed since.
    std::size_t SizeHint() const { return size_; }

    // Reads until `size` bytes or the end of the file; the count read, or -1 on an error.
    long long ReadFully(char* buffer, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd_, buffer + done, size - done);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return -1;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return static_cast<long long>(done);
    }

  private:
    int fd_;
    std::size_t size_ = 0;
};

std::int16_t Fail(std::string& content) {
    content.clear();
    return 0;
}

}  // namespace

std::int16_t ReadFileChunks(const std::string& path, std::string& content) {
    std::string chunk(kChunkSize, ' ');
    content.clear();
    ReadFile file(path);
    if (!file.IsOpen()) {
        return Fail(content);
    }
    content.reserve(file.SizeHint() + kChunkSize);
    while (true) {
        const long long got = file.ReadFully(chunk.data(), chunk.size());
        if (got < 0) {
            return Fail(content);
        }
        const auto filled = static_cast<std::size_t>(got);
        chunk.replace(filled, kChunkSize - filled, kChunkSize - filled, ' ');
        content += chunk;
        if (filled < kChunkSize) {
            return -1;
        }
    }
}

std::int16_t LoadFileData(const std::string& path, std::string& content) {
    if (ReadFileChunks(path, content) == 0) {
        return 0;
    }
    const std::size_t last = content.find_last_not_of(' ');
    if (last == std::string::npos) {
        content.clear();
        return -1;
    }
    content.erase(last + 1);
    content.erase(0, content.find_first_not_of(' '));
    return -1;
}

std::string ReadWholeFile(const std::string& path) {
    ReadFile file(path);
    if (!file.IsOpen()) {
        return {};
    }
    std::string content(file.SizeHint(), ' ');
    const long long got = file.ReadFully(content.data(), content.size());
    if (got < 0) {
        return {};
    }
    content.resize(static_cast<std::size_t>(got));
    return content;
}

std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t limit) {
    ReadFile file(path, Missing::Fail);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    // The size is a hint: a file that grows while it is read is read on, to the limit.
    std::string content(std::min(file.SizeHint(), limit), '\0');
    std::size_t filled = 0;
    while (true) {
        const long long got = file.ReadFully(content.data() + filled, content.size() - filled);
        if (got < 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
        if (filled < content.size() || filled == limit) {
            content.resize(filled);
            return content;
        }
        content.resize(std::min(std::max<std::size_t>(2 * content.size(), 4096), limit));
    }
}

}  // namespace tollvane
