#pragma once

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tollvane::fuzz {

// A folder for the files the targets write, removed at exit.
inline const std::string& WorkFolder() {
    // Never freed: the exit handler that removes the folder still needs the name.
    static const std::string* folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tollvane-fuzz-XXXXXX").string();
        auto* made = new std::string(::mkdtemp(pattern.data()));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return made;
    }();
    return *folder;
}

// Writes the input as a file of the work folder and returns its path.
inline std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = WorkFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// One application for the whole run, on the offscreen platform unless told otherwise.
inline void StartApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tollvane_fuzzer";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

}  // namespace tollvane::fuzz
