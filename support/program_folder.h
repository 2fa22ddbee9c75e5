#pragma once

#include <string>
#include <string_view>

namespace tollvane {

// The folder that holds the running executable, links resolved; no trailing separator
// except for the root.
std::string ProgramFolder();

// `folder` joined with a relative name such as "SOUND/26.WAV", one separator between them.
std::string FileInFolder(std::string_view folder, std::string_view relative);

}  // namespace tollvane
