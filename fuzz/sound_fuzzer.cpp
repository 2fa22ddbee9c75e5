// Arbitrary bytes as the dealing sound: read as the board reads it, then played from memory.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_common.h"
#include "support/file_loading.h"
#include "support/sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Never a real device, however the run was started.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The player must exist before the exit handler that closes it is registered, or it is
    // destroyed first.
    tollvane::PlaySoundData("x");
    std::atexit(tollvane::ShutdownSound);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tollvane::fuzz::WriteInput("DEALSOFT.WAV", data, size);
    std::string sound;
    if (tollvane::LoadFileData(path, sound) != -1) {
        std::abort();
    }
    // The sound is the file less its leading and trailing spaces, byte for byte.
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto first = file.find_first_not_of(' ');
    const std::string_view expected =
        first == std::string_view::npos
            ? std::string_view()
            : file.substr(first, file.find_last_not_of(' ') + 1 - first);
    if (sound != expected) {
        std::abort();
    }
    tollvane::PlaySoundData(sound);
    return 0;
}
