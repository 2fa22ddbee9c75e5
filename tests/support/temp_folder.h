/*
 * Provides a fresh folder under the system temp directory, named with spaces and non-ASCII bytes,
 * for file tests. mkdtemp creates it with a unique name, and the destructor deletes it with
 * everything inside. operator/ and Write build paths below it with one slash.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tollvane::test {

// A fresh folder whose name has spaces and non-ASCII bytes, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tollvane test \xc3\xa9 XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // pattern.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // Gives the owner full rights on the folder first, so a test that removed them still
        // leaves it deletable; errors are swallowed so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = *this / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

  private:
    std::string path_;
};

}  // namespace tollvane::test
