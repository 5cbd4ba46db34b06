// Where a test finds the shared art, the built programs and the sources.
#pragma once

#include <cstdlib>
#include <string>

namespace kitpaths {

inline std::string fromEnvironment(const char* name, const char* builtIn) {
    const char* v = std::getenv(name);
    return v && *v ? v : builtIn;
}
inline std::string shared() { return fromEnvironment("KIT_SHARED", KIT_SHARED_DIR); }
inline std::string bin() { return fromEnvironment("KIT_BIN", KIT_BIN_DIR); }
inline std::string source() { return fromEnvironment("KIT_SOURCE", KIT_SOURCE_DIR); }

}  // namespace kitpaths
