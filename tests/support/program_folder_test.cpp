/*
 * Checks that ProgramFolder and ExecutableFolder both give the canonical folder that holds the
 * test binary, and that FileInFolder joins a folder and a relative name. Either folder is compared
 * with the fully resolved build folder, so a link or a relative part anywhere in the start path
 * must already be resolved. The joining table pins down slash handling at both ends of the join.
 */
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tollvane {
namespace {

TEST(ProgramFolder, IsTheFolderThatReallyHoldsTheProgram) {
    const std::string folder = ProgramFolder();
    // Comparing with the canonical path means ProgramFolder must resolve links itself, not return
    // the path it was started by.
    EXPECT_EQ(folder, std::filesystem::canonical(TOLLVANE_TEST_BINARY_DIR).string());
    // No trailing slash, so callers can append "/name" without doubling the separator.
    EXPECT_NE(folder.back(), '/');
}

// Run through a link too (see CMakeLists.txt): without /proc the start path's links are resolved.
TEST(ProgramFolder, IsFoundWithoutProc) {
    const std::string expected = std::filesystem::canonical(TOLLVANE_TEST_BINARY_DIR).string();
    // A real self link, a missing one and an empty one must all arrive at the same canonical
    // folder.
    for (const char* self_link : {"/proc/self/exe", "/nonexistent/proc/self/exe", ""}) {
        SCOPED_TRACE(self_link);
        EXPECT_EQ(ExecutableFolder(self_link), expected);
    }
}

// Covers a trailing slash, a doubled trailing slash, a leading slash on the name, the root folder,
// and a folder with a space and non-ASCII bytes; each result has exactly one separator at the
// join.
TEST(ProgramFolder, JoinsRelativeNamesWithOneSeparator) {
    const struct {
        const char* folder;
        const char* relative;
        const char* file;
    } cases[] = {
        {"/opt/tollvane", "SOUND/26.WAV", "/opt/tollvane/SOUND/26.WAV"},
        {"/opt/tollvane/", "SOUND/APPLAUS.WAV", "/opt/tollvane/SOUND/APPLAUS.WAV"},
        {"/opt/tollvane", "/SOUND/DEALSOFT.WAV", "/opt/tollvane/SOUND/DEALSOFT.WAV"},
        {"/home/p\xc3\xa5 l/games", "rules.txt", "/home/p\xc3\xa5 l/games/rules.txt"},
        {"/", "orvik.txt", "/orvik.txt"},
        {"/opt/tollvane//", "rules.txt", "/opt/tollvane/rules.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(FileInFolder(c.folder, c.relative), c.file);
    }
}

}  // namespace
}  // namespace tollvane
