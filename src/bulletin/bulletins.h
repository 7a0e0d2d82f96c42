#pragma once
// The three last-caller bulletins, each as the bytes of its file.

#include <string>

#include "caller/caller_fields.h"
#include "config/settings.h"

namespace briskole {

// ripBulletin and asciiBulletin fail (Failure) only when a blank count from
// `centerPad` overflows; ansiBulletin, which counts no blanks, never fails.
std::string ripBulletin(const Settings& settings, const CallerFields& fields);
std::string ansiBulletin(const Settings& settings, const CallerFields& fields);
std::string asciiBulletin(const Settings& settings, const CallerFields& fields);

}  // namespace briskole
