#include "support/program_folder.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

namespace tollvane {

namespace {

std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && exe.is_absolute()) {
        return WithoutTrailingSeparators(exe.parent_path().string());
    }
    // Without /proc, Qt resolves the executable's links itself.
    return WithoutTrailingSeparators(QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace

std::string ProgramFolder() {
    static const std::string folder = ExecutableFolder();
    return folder;
}

std::string FileInFolder(std::string_view folder, std::string_view relative) {
    while (!relative.empty() && relative.front() == '/') {
        relative.remove_prefix(1);
    }
    std::string path = WithoutTrailingSeparators(std::string(folder));
    if (path.empty()) {
        return std::string(relative);
    }
    if (path.back() != '/') {
        path += '/';
    }
    path += relative;
    return path;
}

}  // namespace tollvane
