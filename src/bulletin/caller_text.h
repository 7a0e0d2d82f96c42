#pragma once
// Caller data is chosen by callers and shown to later callers: these make
// it harmless in a bulletin.

#include <string>
#include <string_view>

#include "caller/caller_fields.h"

namespace briskole {

// Every byte 00h-1Fh and 7Fh, which would drive the caller's terminal,
// every "%", which starts one of the BBS's own display codes (%CL, %PA,
// ...), and every "|", which the BBS reads with two digits after it as a
// colour code, becomes "?"; the length stays.
std::string harmless(std::string_view text);
// The same, in place.
void makeHarmless(char* text, std::size_t size);

// `text` made harmless, appended to `out`.
void appendHarmless(std::string& out, std::string_view text);
// `text` made harmless, then RIP-escaped (ripEscaped), appended to `out`.
void appendRipHarmless(std::string& out, std::string_view text);

// The fields with `callerName`, `firstName`, `location` and `logonTime`
// made harmless.
CallerFields harmlessFields(const CallerFields& fields);

// "\", "|" and "!" escaped with a backslash, for a RIPscrip text parameter.
std::string ripEscaped(std::string_view text);
// Whether ripEscaped() puts a backslash before `c`.
constexpr bool ripEscapes(char c) { return c == '\\' || c == '|' || c == '!'; }
// The same, appended to `out`.
void appendRipEscaped(std::string& out, std::string_view text);

}  // namespace briskole
