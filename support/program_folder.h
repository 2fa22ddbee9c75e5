#pragma once

#include <string>
#include <string_view>

namespace tollvane {

// The folder that holds the running executable, links resolved; no trailing separator
// except for the root.
std::string ProgramFolder();

// For tests and tools that stand in for the program's folder; empty restores the real one.
void OverrideProgramFolder(std::string folder);

// ProgramFolder() joined with a relative name such as "SOUND/26.WAV".
std::string ProgramFile(std::string_view relative);

}  // namespace tollvane
