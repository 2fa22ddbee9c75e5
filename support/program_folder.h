#pragma once

#include <string>
#include <string_view>

namespace tollvane {

// The folder that holds the running executable, links resolved; no trailing separator
// except for the root.
std::string ProgramFolder();

// ProgramFolder's work: the folder that `self_link` (a link to the running executable, as
// /proc/self/exe) points into, or without it the folder of the path the program was started
// by, resolved; empty when neither is known.
std::string ExecutableFolder(const char* self_link);

// `folder` joined with a relative name such as "SOUND/26.WAV", one separator between them.
std::string FileInFolder(std::string_view folder, std::string_view relative);

}  // namespace tollvane
