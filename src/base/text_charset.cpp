/*
 * Picks the terminal's character set from two environment values and turns CP437 text into the
 * bytes that set calls for. charsetFromEnvironment() only finds the values; the decision is
 * chooseCharset()'s, which works on plain arguments. encodeText() builds on appendText(), which in
 * CP437 mode copies printable runs and hands the other bytes to appendGlyph().
 */
#include "base/text_charset.h"

#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>  // environ
#endif

#include "base/cp437.h"
#include "base/failure.h"

namespace briskole {
namespace {

// Changes A-Z alone, whatever the locale: "UTF-8" becomes "utf-8".
std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

Charset chooseCharset(const char* briskoleCharset, const char* term) {
  if (isSet(briskoleCharset)) {
    std::string chosen = lowerCased(briskoleCharset);
    if (chosen == "cp437") return Charset::cp437;
    if (chosen == "utf-8") return Charset::utf8;
    fail("", "choose the terminal's character set",
         "BRISKOLE_CHARSET is \"" + std::string(briskoleCharset) + "\"; it may be cp437 or utf-8");
  }
  bool bbsTerminal = false;
  // Compared exactly, so "SyncTERM" and "ansi-256color" match nothing. isSet() comes first because
  // a null `term` must not be compared with a string_view.
  for (std::string_view name : kCp437Terminals) bbsTerminal = bbsTerminal || (isSet(term) && name == term);
  return bbsTerminal ? Charset::cp437 : Charset::utf8;
}

Charset charsetFromEnvironment() {
#ifdef _WIN32
  // Names of the Windows environment are found in any case.
  return chooseCharset(std::getenv("BRISKOLE_CHARSET"), std::getenv("TERM"));
#else
  // One walk of the environment for the two names rather than one for
  // each; the first entry of a name counts, as for getenv.
  const char* charset = nullptr;
  const char* term = nullptr;
  auto take = [](const char* entry, std::string_view nameAndEquals, const char*& value) {
    if (value != nullptr) return;
    // Stops at the first difference, so an entry is never read past its closing NUL: "TER=x"
    // already fails at its "=" against the "M".
    for (std::size_t i = 0; i < nameAndEquals.size(); ++i) {
      if (entry[i] != nameAndEquals[i]) return;
    }
    // Points into the environment itself; nothing is copied.
    value = entry + nameAndEquals.size();
  };
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* text = *entry;
    switch (text[0]) {
      case 'B': take(text, "BRISKOLE_CHARSET=", charset); break;
      case 'T': take(text, "TERM=", term); break;
      default: break;
    }
  }
  return chooseCharset(charset, term);
#endif
}

void appendGlyph(std::string& out, unsigned char b, Charset charset) {
  if (charset == Charset::utf8) {
    appendGlyphUtf8(out, b);
  } else if (b == 0) {
    out += ' ';
  } else if (b < 0x20 || b == 0x7F) {
    out += '?';
  } else {
    out += static_cast<char>(b);
  }
}

void appendText(std::string& out, std::string_view text, Charset charset) {
  if (charset == Charset::utf8) {
    appendUtf8Text(out, text);
    return;
  }
  for (std::size_t at = 0; at < text.size();) {
    // Printable ASCII goes as it is, in runs.
    std::size_t run = printableAsciiRun(text, at);
    out.append(text.data() + at, run);
    at += run;
    // Takes one byte even after an empty run, so the loop always moves on.
    if (at < text.size()) appendGlyph(out, static_cast<unsigned char>(text[at++]), charset);
  }
}

std::string encodeText(std::string_view text, Charset charset) {
  std::string out;
  // Exact for CP437, one byte for each byte; UTF-8 may outgrow it.
  out.reserve(text.size());
  appendText(out, text, charset);
  return out;
}

}  // namespace briskole
