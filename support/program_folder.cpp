#include "support/program_folder.h"

#include <sys/auxv.h>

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

}  // namespace

std::string ExecutableFolder(const char* self_link) {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink(self_link, error);
    if (!error && exe.is_absolute()) {
        return WithoutTrailingSeparators(exe.parent_path().string());
    }
    // Without /proc: the path the program was started by, as the kernel passed it. It is resolved
    // against the working folder, which has not changed yet when the folder is first asked for.
    const auto* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started_as == nullptr || *started_as == '\0') {
        return {};
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(started_as, error);
    if (error) {
        return {};
    }
    return WithoutTrailingSeparators(resolved.parent_path().string());
}

std::string ProgramFolder() {
    static const std::string folder = ExecutableFolder("/proc/self/exe");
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
