#include "bulletin/art_template.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bulletin/caller_text.h"

namespace briskole {
namespace {

constexpr int kWidthMax = 255;

// The value of a name's letter in an ArtKey (1 for "A" to 26 for "Z"), 0
// for a byte that is no letter of a name.
constexpr auto kLetterValue = [] {
  std::array<unsigned char, 256> value{};
  for (int c = 'A'; c <= 'Z'; ++c) value[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 1);
  return value;
}();

// Most pieces of a filled template are a few bytes: a value, the blanks
// of a width, the sysop's bytes between two codes. These copy them without
// a call for each.
constexpr std::size_t kShortRun = 16;

// `size` bytes, at least a Word's and at most two, from `from` to `to` as
// two words that may overlap in the middle: only the run's bytes are read.
template <typename Word>
inline void copyTwoWords(char* to, const char* from, std::size_t size) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + size - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + size - sizeof(Word), &tail, sizeof(Word));
}

// `size` bytes from `from` to `to` (not overlapping).
inline void copyBytes(char* to, const char* from, std::size_t size) {
  if (size > kShortRun) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    copyTwoWords<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    copyTwoWords<std::uint32_t>(to, from, size);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

// `count` blanks at `to`, where there is room for kShortRun at least (a
// few more than `count` may be written: they are overwritten or cut).
inline void putBlanks(char* to, std::size_t count) {
  if (count > kShortRun) {
    std::memset(to, ' ', count);
  } else {
    std::memset(to, ' ', kShortRun);
  }
}

// `value` escaped as a .rip's text when `rip`, else as it is, written at
// `to`; returns the end of what was written.
inline char* putValue(char* to, std::string_view value, bool rip) {
  if (rip) return putRipEscaped(to, value.data(), value.size());
  copyBytes(to, value.data(), value.size());
  return to + value.size();
}

}  // namespace

namespace {

// The code-like text of `art` from `at`, with its ":" at `colon`, as a
// malformed code when it ends in "@" soon after: what the sysop meant as a
// code, the name, ":" and a few bytes up to an "@", with no blank or
// control byte among them.
void noteMalformed(std::string_view art, std::size_t at, std::size_t colon, const char* wrong,
                   std::vector<ArtMalformedCode>& malformed) {
  constexpr std::size_t kMostAfterColon = 8;
  for (std::size_t i = colon + 1; i < art.size() && i <= colon + 1 + kMostAfterColon; ++i) {
    unsigned char c = static_cast<unsigned char>(art[i]);
    if (c == '@') {
      malformed.push_back({std::string(art.substr(at, i + 1 - at)), wrong});
      return;
    }
    if (c <= ' ' || c == 0x7F) return;
  }
}

}  // namespace

ArtTemplate ArtTemplate::parse(std::string_view art, std::vector<ArtMalformedCode>* malformed) {
  ArtTemplate parsed;
  parsed.text_.assign(art);
  // Room for a code and a run of bytes in every 64 bytes, and 16 pieces
  // more: a guess that few templates outgrow, rather than a count, which
  // would look for every "@" twice.
  parsed.pieces_.reserve(16 + art.size() / 32);
  auto literal = [&](std::size_t from, std::size_t to) {
    if (to > from) parsed.pieces_.push_back(Piece{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)});
  };
  // Read from the copy, which ends in a zero byte: no byte of a code is
  // zero, so the reading of one stops there without looking at the size.
  const char* text = parsed.text_.c_str();
  const std::size_t size = art.size();
  auto next = [&](std::size_t from) {
    const void* found = from < size ? std::memchr(text + from, '@', size - from) : nullptr;
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : size;
  };
  std::size_t literalStart = 0;
  for (std::size_t at = next(0); at != size; at = next(at)) {
    // "@", upper-case letters, optionally ":" with an alignment, a "#" and a
    // width of 1-255 (leading zeros allowed), one of the last two at least, "@".
    Piece code{static_cast<std::uint32_t>(at), 0, true};
    std::size_t i = at + 1;
    ArtKey key = 0;  // as artKey makes it, while the name is read
    for (unsigned letter; (letter = kLetterValue[static_cast<unsigned char>(text[i])]) != 0; ++i) {
      key = key << 5 | letter;
    }
    code.nameLength = static_cast<std::uint32_t>(i - at - 1);
    code.key = code.nameLength <= kArtKeyLetters ? key : 0;
    bool ok = code.nameLength > 0;
    const std::size_t colon = i;
    bool hasWidth = false;
    int width = 0;
    if (ok && text[i] == ':') {
      ++i;
      if (text[i] == '<' || text[i] == '>' || text[i] == '^') {
        code.align = text[i] == '>' ? ArtAlign::right : text[i] == '^' ? ArtAlign::centre : ArtAlign::left;
        ++i;
      }
      code.plain = text[i] == '#';
      i += code.plain ? 1 : 0;
      std::size_t digits = i;
      // Leading zeros are a width too; more than 255 is none, however long.
      while (text[i] >= '0' && text[i] <= '9') width = std::min(width * 10 + (text[i++] - '0'), kWidthMax + 1);
      hasWidth = i > digits;
      ok = hasWidth ? width >= 1 && width <= kWidthMax : code.plain;
      code.width = static_cast<std::uint16_t>(ok ? width : 0);
    }
    // A zero byte in the art is no "@", whether it is the end or not.
    ok = ok && text[i] == '@';
    if (!ok) {
      if (malformed && code.nameLength > 0 && text[colon] == ':') {
        const char* wrong = hasWidth && width == 0          ? "a width of 0"
                            : width > kWidthMax             ? "a width over 255"
                            : !hasWidth && !code.plain && text[i] == '@' ? "no width"
                                                                          : "an unknown sign";
        noteMalformed(art, at, colon, wrong, *malformed);
      }
      ++at;
      continue;
    }
    literal(literalStart, at);
    code.length = static_cast<std::uint32_t>(i + 1 - at);
    parsed.pieces_.push_back(code);
    at = literalStart = i + 1;
  }
  literal(literalStart, art.size());
  return parsed;
}

std::vector<ArtMalformedCode> ArtTemplate::malformedCodes() const {
  std::vector<ArtMalformedCode> malformed;
  parse(text_, &malformed);
  return malformed;
}

std::size_t ArtTemplate::codes() const {
  return static_cast<std::size_t>(std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.code; }));
}

std::uint64_t ArtTemplate::codesUsed(std::span<const ArtKey> names) const {
  std::uint64_t used = 0;
  for (const Piece& piece : pieces_) {
    if (!piece.code || piece.key == 0) continue;
    for (std::size_t i = 0; i < names.size() && i < 64; ++i) {
      if (names[i] == piece.key) {
        used |= std::uint64_t{1} << i;
        break;
      }
    }
  }
  return used;
}

std::string ArtTemplate::fill(const ArtLookup& lookup, ArtForm form) const {
  std::string out;
  out.reserve(filledSizeGuess());
  fillWith(out, lookup, form, nullptr);
  return out;
}

std::string ArtTemplate::fill(const ArtValues& values, ArtForm form) const {
  std::string out;
  out.reserve(filledSizeGuess());
  fillWith(out, values, form, nullptr);
  return out;
}

void ArtTemplate::fillInto(std::string& out, const ArtValues& values, ArtForm form, ArtRipState* rip) const {
  fillWith(out, values, form, rip);
}

void ArtTemplate::fillAgainInto(std::string& out, const ArtValues& values, ArtForm form, ArtRipState* rip) const {
  // Filled again and again, a template is worth its frame: in a .rip only
  // where its values go as they are.
  bool framed = form != ArtForm::rip;
  if (!framed) {
    ArtRipState state = rip ? *rip : ArtRipState{};
    ripSpots(state);
    framed = rip_.get()->plain;
    if (framed && rip) *rip = state;
  }
  if (framed) {
    if (!frameMade_) makeFrame();
    if (!frame_.empty() && fillFrame(out, values)) return;
    // Without a frame after all: the fill below reads the template again.
    if (form == ArtForm::rip && rip) *rip = rip_.get()->entry;
  }
  fillWith(out, values, form, rip);
}

const std::vector<RipSpot>& ArtTemplate::ripSpots(ArtRipState& rip) const {
  RipReading* kept = rip_.get();
  if (!kept || !(kept->entry == rip)) {
    RipReading& reading = rip_.make();
    // The codes' places, on the stack for a template of a few.
    std::array<ArtCodeAt, 32> few;
    std::vector<ArtCodeAt> many;
    std::size_t count = 0;
    for (const Piece& piece : pieces_) count += piece.code ? 1 : 0;
    if (count > few.size()) many.resize(count);
    std::span<ArtCodeAt> codes = count > few.size() ? std::span<ArtCodeAt>(many) : std::span<ArtCodeAt>(few).first(count);
    std::size_t next = 0;
    for (const Piece& piece : pieces_) {
      if (piece.code) codes[next++] = {piece.start, piece.length};
    }
    reading.spots.assign(count, RipSpot{});
    reading.entry = rip;
    readRipSpots(text_, codes, rip, reading.spots, reading.exit);
    reading.plain = std::none_of(reading.spots.begin(), reading.spots.end(), [](const RipSpot& spot) { return spot.escaped; });
    kept = &reading;
  }
  rip = kept->exit;
  return kept->spots;
}

void ArtTemplate::makeFrame() const {
  frameMade_ = true;
  std::size_t size = 0;
  std::vector<FrameCode> codes;
  codes.reserve(pieces_.size());
  for (const Piece& piece : pieces_) {
    // A code of no width has no place of its own; one of no key is never found.
    if (piece.code && (piece.width == 0 || piece.key == 0)) return;
    if (piece.code) {
      codes.push_back(FrameCode{piece.key, static_cast<std::uint32_t>(size), piece.width, piece.align, piece.plain});
    }
    size += piece.code ? piece.width : piece.length;
  }
  frame_.resize(size, ' ');
  std::size_t at = 0;
  for (const Piece& piece : pieces_) {
    if (!piece.code) std::memcpy(frame_.data() + at, text_.data() + piece.start, piece.length);
    at += piece.code ? piece.width : piece.length;
  }
  frameCodes_ = std::move(codes);
}

bool ArtTemplate::fillFrame(std::string& out, const ArtValues& values) const {
  std::size_t start = out.size();
  out += frame_;
  char* frame = out.data() + start;
  for (const FrameCode& code : frameCodes_) {
    ArtValue value;
    if (!values.find(code.key, value, code.slot)) {
      // The tables of one list are made alike: the next lacks it too.
      out.resize(start);
      frame_.clear();
      frameCodes_.clear();
      return false;
    }
    // The blanks around the value are the frame's.
    std::string_view shown = value.text;
    ArtPlainNumber plain;
    if (code.plain && value.number) {
      plain.assign(value.text);
      shown = plain.view();
    }
    ArtFit fit = artFit(shown, code.width, code.align, value.number);
    copyBytes(frame + code.at + fit.before, fit.value.data(), fit.value.size());
  }
  return true;
}

template <typename Lookup>
void ArtTemplate::fillWith(std::string& out, const Lookup& lookup, ArtForm form, ArtRipState* rip) const {
  if (form == ArtForm::rip) {
    ArtRipState start;
    fillWithSpots<true>(out, lookup, ripSpots(rip ? *rip : start).data());
  } else {
    fillWithSpots<false>(out, lookup, nullptr);
  }
}

template <bool rip, typename Lookup>
void ArtTemplate::fillWithSpots(std::string& out, const Lookup& lookup, const RipSpot* spots) const {
  // The bytes go straight into `out`, grown ahead of them and cut to what
  // was written at the end, rather than one append each. The place and
  // the end of the room are kept here, not read back from `out` after
  // every byte written.
  std::size_t start = out.size();
  out.resize(start + filledSizeGuess());
  char* at = out.data() + start;
  char* end = out.data() + out.size();
  auto room = [&](std::size_t bytes) {
    if (static_cast<std::size_t>(end - at) < bytes) {
      std::size_t done = static_cast<std::size_t>(at - out.data());
      out.resize(std::max(2 * out.size(), done + bytes));
      at = out.data() + done;
      end = out.data() + out.size();
    }
    return at;
  };
  const char* text = text_.data();
  const RipSpot* spot = spots;  // the next code's place in a .rip
  for (const Piece& piece : pieces_) {
    const std::size_t pieceStart = piece.start;
    const std::size_t pieceLength = piece.length;
    if (piece.code) {
      // The blanks a width adds need no escape in any form: only the value
      // is escaped, after it is cut, so that no escape is cut in two.
      const RipSpot* place = rip ? spot++ : nullptr;
      auto put = [&](const ArtValue& value) {
        std::string_view shown = value.text;
        ArtPlainNumber plain;
        if (piece.plain && value.number) {
          plain.assign(value.text);
          shown = plain.view();
        }
        ArtFit fit;
        if (rip && place->drawn) {
          ArtRipFit drawn = artRipFit(shown, value.number, piece.width, static_cast<std::size_t>(piece.align), *place);
          fit = ArtFit{drawn.before, drawn.value, drawn.after};
        } else {
          fit = artFit(shown, piece.width, piece.align, value.number);
        }
        room(fit.before + 2 * fit.value.size() + fit.after + kShortRun);
        if (fit.before > 0) putBlanks(at, fit.before);
        at = putValue(at + fit.before, fit.value, rip && place->escaped);
        if (fit.after > 0) putBlanks(at, fit.after);
        at += fit.after;
      };
      // A table's value is read where it is, found by the key of its name;
      // a lookup's is made for the code.
      if constexpr (std::is_same_v<Lookup, ArtValues>) {
        ArtValue value;
        if (piece.key != 0 && lookup.find(piece.key, value, piece.slot)) {
          put(value);
          continue;
        }
      } else {
        if (std::optional<std::string> value = lookup(std::string_view(text + pieceStart + 1, piece.nameLength))) {
          put(ArtValue{*value, false});
          continue;
        }
      }
    }
    copyBytes(room(pieceLength), text + pieceStart, pieceLength);
    at += pieceLength;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace briskole
