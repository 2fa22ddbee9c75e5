/*
 * Finds at run time each libpulse function listed in TOLLVANE_PULSE_FUNCTIONS, and maps a WAV's
 * encoding to the server's sample format. Load stops at the first function it cannot find.
 */
#include "support/pulse.h"

#include <dlfcn.h>

#include <cstdint>

namespace tollvane {

namespace {

constexpr const char* kPulseLibrary = "libpulse.so.0";

pa_sample_format_t SampleFormat(WavEncoding encoding) {
    switch (encoding) {
        case WavEncoding::U8:
            return PA_SAMPLE_U8;
        case WavEncoding::S16:
            return PA_SAMPLE_S16LE;
        case WavEncoding::S24:
            return PA_SAMPLE_S24LE;
        case WavEncoding::S32:
            return PA_SAMPLE_S32LE;
        case WavEncoding::Float32:
            return PA_SAMPLE_FLOAT32LE;
        case WavEncoding::ALaw:
            return PA_SAMPLE_ALAW;
        case WavEncoding::MuLaw:
            return PA_SAMPLE_ULAW;
    }
    // Reached only for a value outside the cases; pa_sample_spec_valid rejects this format.
    return PA_SAMPLE_INVALID;
}

}  // namespace

bool Pulse::Load() {
    // RTLD_LOCAL keeps the library's symbols from resolving anyone else's.
    void* library = dlopen(kPulseLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
// Sets the member of the same name, typed from the header's declaration; functions found before a
// missing one stay set.
#define TOLLVANE_PULSE_FIND(name)                                      \
    name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (name == nullptr) {                                             \
        return false;                                                  \
    }
    TOLLVANE_PULSE_FUNCTIONS(TOLLVANE_PULSE_FIND)
#undef TOLLVANE_PULSE_FIND
    return true;
}

pa_sample_spec SampleSpec(const WavSound& wav) {
    return {SampleFormat(wav.encoding), wav.rate, static_cast<std::uint8_t>(wav.channels)};
}

// Only these three fields decide sameness.
bool SameSpec(const pa_sample_spec& a, const pa_sample_spec& b) {
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

}  // namespace tollvane
