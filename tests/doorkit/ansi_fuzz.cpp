/*
 * Runs each fuzz input through the shared art checks in ANSI emulation.
 */
#include "art_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return artfuzz::run(doorkit::EmulationMode::Ansi, data, size);
}
