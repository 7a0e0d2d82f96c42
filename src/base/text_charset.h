#pragma once
// The character set of the operator's terminal. Text is kept in code page
// 437 everywhere; it goes to a terminal either as UTF-8 or, for the BBS
// terminals sysops reach their board's console with, as the CP437 bytes
// themselves.

#include <string>
#include <string_view>

namespace briskole {

enum class Charset { utf8, cp437 };

// The terminals that take CP437 bytes: BBS terminals, which are CP437
// whatever the locale of the login says.
inline constexpr std::string_view kCp437Terminals[] = {"syncterm", "ansi-bbs", "pcansi", "ansi", "scoansi"};

// The charset from the environment's values, nullptr for an unset one:
// BRISKOLE_CHARSET "cp437" or "utf-8" (in any a-z case) decides; unset or
// empty, CP437 when TERM is one of kCp437Terminals, else UTF-8. Fails
// (Failure) on any other BRISKOLE_CHARSET.
Charset chooseCharset(const char* briskoleCharset, const char* term);

// chooseCharset() of this process's environment.
Charset charsetFromEnvironment();

// Appends the glyph of CP437 byte `b` as `charset` sends it: its UTF-8 form,
// or the byte itself, except that a byte the terminal would take as a
// control (00h-1Fh, 7Fh) goes as "?" (00h, which shows a blank, as " ").
void appendGlyph(std::string& out, unsigned char b, Charset charset);

// Appends every byte of `text` as appendGlyph() sends it.
void appendText(std::string& out, std::string_view text, Charset charset);

// Every byte of `text` as appendGlyph() sends it.
std::string encodeText(std::string_view text, Charset charset);

}  // namespace briskole
