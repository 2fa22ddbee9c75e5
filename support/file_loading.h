#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tollvane {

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

// Exactly the file's bytes; nothing when it is missing, unreadable or longer than `limit`
// (reading stops there, also for a file that never ends). Creates nothing.
std::optional<std::string> ReadFileUpTo(const std::string& path, std::size_t limit);

}  // namespace tollvane
