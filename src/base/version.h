#pragma once
// The program's version, defined once by the build ("1.20").

namespace briskole {

#ifndef BRISKOLE_VERSION
#error "the build defines BRISKOLE_VERSION"
#endif
inline constexpr const char kVersion[] = BRISKOLE_VERSION;

}  // namespace briskole
