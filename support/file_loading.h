#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tollvane {

// Every reader here reads regular files only: a FIFO, a device or a folder where a file is
// expected reads as a file that cannot be opened, at once (no open or read that waits for a
// writer, none that never ends).

// The file read in 1024-byte chunks, each appended whole: 1024 * (size / 1024 + 1) bytes, the
// last chunk padded with spaces. A missing file is created empty. Returns -1 on success; on any
// failure 0 with `content` empty.
std::int16_t ReadFileChunks(const std::string& path, std::string& content);

// Reads the file in 1024-byte chunks (a short read leaves spaces), trims leading and trailing
// spaces (byte 32 only). A missing file is created empty. Returns -1 on success; on any failure
// 0 with `content` empty.
std::int16_t LoadFileData(const std::string& path, std::string& content);

// Exactly the file's bytes. A missing file is created empty; any failure gives empty text.
std::string ReadWholeFile(const std::string& path);

// The file's first `limit` bytes (all of them when it is shorter); reading stops there. Nothing
// when it is missing or unreadable. Creates nothing.
std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t limit);

}  // namespace tollvane
