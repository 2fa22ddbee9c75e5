// Arbitrary bytes as the dealing sound: read as the board reads it, then through the WAV reader
// that the sound player uses before anything reaches the sound server.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_common.h"
#include "support/file_loading.h"
#include "support/wav.h"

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
    if (const auto wav = tollvane::ReadWav(sound)) {
        // What would be handed to the server: inside the bytes, whole frames, some of them.
        const int frame = wav->BytesPerFrame();
        if (wav->samples.empty() || frame <= 0 || wav->samples.size() % frame != 0 ||
            wav->samples.data() < sound.data() ||
            wav->samples.data() + wav->samples.size() > sound.data() + sound.size() ||
            wav->rate == 0 || wav->channels == 0 || !(wav->Seconds() > 0)) {
            std::abort();
        }
    }
    return 0;
}
