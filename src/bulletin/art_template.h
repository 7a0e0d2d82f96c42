#pragma once
// The sysop's own art: a display file with codes such as @NAME@ or
// @SPEED:>7@ in it, parsed once and then filled for a caller. What a code
// stands for comes from a lookup the caller of fill() supplies, so a new
// kind of file (a list, another board's lines) adds codes by supplying its
// own lookup; the template knows no code by name.
//
// A code is "@", a name of upper-case ASCII letters, optionally ":" with
// an alignment ("<" left, the default; ">" right; "^" centred), a "#" (a
// number's digits without its separators) and a width of 1 to 255 (leading
// zeros are a width too: 08 is 8), at least one of the last two, then "@".
// Every other byte, "@" included, is the sysop's and is written unchanged;
// a name and ":" that are no code for what follows them (a width of 0 or
// over 255, an unknown sign) are kept as malformed codes, for CHECK to
// name. A value is never read again for codes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bulletin/art_rip.h"

namespace briskole {

// The three display forms; each writes values its own way.
enum class ArtForm { rip, ans, asc };

// In the order of the halves of a code's spare blanks that go before its
// value: none, one (the odd blank goes after), both.
enum class ArtAlign { left, centre, right };

// `count` "*" marks (at most 255), which stand for a number too wide.
inline std::string_view artStars(std::size_t count) {
  static constexpr std::array<char, 255> kStars = [] {
    std::array<char, 255> stars{};
    stars.fill('*');
    return stars;
  }();
  return std::string_view(kStars.data(), std::min(count, kStars.size()));
}

// How a value fills a code's width: cut to it and padded with blanks to
// it as `align` says (centred: the odd blank on the right); the value as
// it is for width 0. A number is never cut: one wider than the width
// shows as "*" marks the width long.
struct ArtFit {
  std::size_t before;
  std::string_view value;
  std::size_t after;
};
inline ArtFit artFit(std::string_view value, std::size_t width, ArtAlign align, bool number = false) {
  if (width == 0) return ArtFit{0, value, 0};
  value = number && value.size() > width ? artStars(width) : value.substr(0, width);
  std::size_t blanks = width - value.size();
  std::size_t before = blanks * static_cast<std::size_t>(align) / 2;
  return ArtFit{before, value, blanks - before};
}

// The value of a code by its name, already made harmless where it is
// caller text (harmless(), caller_text.h); nullopt for a code the lookup does
// not know, which is then written as it stands in the template (so another
// BBS's @CLS@ reaches the BBS).
using ArtLookup = std::function<std::optional<std::string>(std::string_view name)>;

// A code's name packed into one integer, five bits a letter, so that a
// table finds a code by comparing one number: for a name of 1 to 12
// upper-case letters; 0 for any other name, which no table holds.
using ArtKey = std::uint64_t;
inline constexpr std::size_t kArtKeyLetters = 12;
constexpr ArtKey artKey(std::string_view name) {
  if (name.empty() || name.size() > kArtKeyLetters) return 0;
  ArtKey key = 0;
  for (char c : name) {
    if (c < 'A' || c > 'Z') return 0;
    key = key << 5 | static_cast<ArtKey>(c - 'A' + 1);
  }
  return key;
}

// A value of a table: its text, and whether it is a number.
struct ArtValue {
  std::string_view text;
  bool number = false;
};

// A number's digits without its separators and the "%" of an overflowing
// mask, for the "#" form ("12,345" gives "12345"), kept in place.
class ArtPlainNumber {
 public:
  void assign(std::string_view number) {
    size_ = 0;
    for (char c : number) {
      if (c != ',' && c != '%' && size_ < sizeof bytes_) bytes_[size_++] = c;
    }
  }
  std::string_view view() const { return std::string_view(bytes_, size_); }

 private:
  char bytes_[64];
  std::size_t size_ = 0;
};

// A small table of codes and values, usable as an ArtLookup. The values are
// kept one after the other in one buffer; a name set again takes the value
// set last. At most kCapacity names.
class ArtValues {
 public:
  static constexpr std::size_t kCapacity = 16;
  ArtValues() = default;
  // A name that is no key (artKey gives 0) is never looked up: it is not kept.
  ArtValues& set(ArtKey key, std::string_view value) {
    return make(key, [&](std::string& out) { out += value; });
  }
  ArtValues& set(std::string_view name, std::string_view value) { return set(artKey(name), value); }
  // A number (its digits, a sign, thousands separators, a "%" in front
  // where a mask overflowed), which is never cut and has a "#" form.
  ArtValues& setNumber(ArtKey key, std::string_view value) {
    return makeNumber(key, [&](std::string& out) { out += value; });
  }
  ArtValues& setNumber(std::string_view name, std::string_view value) { return setNumber(artKey(name), value); }
  // The value of `key` made straight into the table: `write` appends it to
  // the string it is given.
  template <typename Write>
  ArtValues& make(ArtKey key, Write&& write) {
    return makeEntry<false>(key, write);
  }
  template <typename Write>
  ArtValues& makeNumber(ArtKey key, Write&& write) {
    return makeEntry<true>(key, write);
  }
  std::optional<std::string> operator()(std::string_view name) const {
    ArtValue value;
    std::uint8_t slot = 0;
    if (!find(artKey(name), value, slot)) return std::nullopt;
    return std::string(value.text);
  }
  // The value of `key` in place (valid until the next set), or false.
  bool find(ArtKey key, std::string_view& value) const {
    ArtValue found;
    std::uint8_t slot = 0;
    if (!find(key, found, slot)) return false;
    value = found.text;
    return true;
  }
  // The same, looking first at the entry `slot`, and setting it to the
  // entry found: tables made alike hold their codes in the same entries.
  bool find(ArtKey key, ArtValue& value, std::uint8_t& slot) const {
    if (slot < count_ && entries_[slot].key == key) {
      value = valueOf(entries_[slot]);
      return true;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      if (entries_[i].key == key) {
        value = valueOf(entries_[i]);
        slot = static_cast<std::uint8_t>(i);
        return true;
      }
    }
    return false;
  }

 private:
  // Room for a caller's values, so that they are made without moving.
  static constexpr std::size_t kTextReserve = 192;
  struct Entry {
    ArtKey key = 0;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    bool number = false;
  };
  ArtValue valueOf(const Entry& entry) const {
    return ArtValue{std::string_view(text_.data() + entry.start, entry.size), entry.number};
  }
  template <bool number, typename Write>
  ArtValues& makeEntry(ArtKey key, Write& write) {
    if (key == 0) return *this;
    if (text_.capacity() < kTextReserve) text_.reserve(kTextReserve);
    std::size_t start = text_.size();
    write(text_);
    Entry entry{key, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(text_.size() - start), number};
    // A name is looked for among the others only when one of them may be it.
    const std::uint64_t bit = std::uint64_t{1} << (key % 64);
    if ((keyBits_ & bit) != 0) {
      for (std::size_t i = 0; i < count_; ++i) {
        if (entries_[i].key == key) {
          entries_[i] = entry;
          return *this;
        }
      }
    }
    keyBits_ |= bit;
    if (count_ == kCapacity) throw std::length_error("more art codes than an ArtValues holds");
    entries_[count_++] = entry;
    return *this;
  }

  std::array<Entry, kCapacity> entries_{};
  std::size_t count_ = 0;
  std::uint64_t keyBits_ = 0;  // bit (key % 64) of every key held
  std::string text_;
};

// A name and ":" in a template that make no code, written as they stand.
struct ArtMalformedCode {
  std::string text;  // as it stands, "@" to "@"
  const char* wrong;  // "a width of 0", "a width over 255", "no width" or "an unknown sign"
  bool operator==(const ArtMalformedCode& other) const { return text == other.text && std::string_view(wrong) == other.wrong; }
};

class ArtTemplate {
 public:
  ArtTemplate() = default;
  // Parses `art` (without its SAUCE record: see artWithoutSauce). Never fails:
  // anything that is not a code is the sysop's; the malformed codes among
  // it are added to `malformed` when it is given.
  static ArtTemplate parse(std::string_view art, std::vector<ArtMalformedCode>* malformed = nullptr);
  // The number of codes found.
  std::size_t codes() const;
  // The malformed codes in the order found (the art parsed again: only
  // CHECK asks).
  std::vector<ArtMalformedCode> malformedCodes() const;
  // Bit i set when a code of the template is named `names[i]` (at most 64
  // names): which values a table needs for this template.
  std::uint64_t codesUsed(std::span<const ArtKey> names) const;
  // About the size of a fill, to reserve room for it: the art and 16 bytes
  // for each code.
  std::size_t filledSizeGuess() const { return text_.size() + 16 * pieces_.size(); }

  // The art with each code replaced by its value from `lookup`: cut to the
  // code's width and padded with blanks to it (artFit), in a .rip's text
  // commands to the pixels of its room (artRipFit); escaped on a .rip's
  // lines of commands (appendRipEscaped), after the cut, so an escape is never
  // cut in two. A code the lookup does not know is written as it stands.
  std::string fill(const ArtLookup& lookup, ArtForm form) const;
  // The same with the values of a table, which is not copied.
  std::string fill(const ArtValues& values, ArtForm form) const;
  // fill() appended to `out`, for a file made of several fills (a list).
  // A .rip's reading goes on from `rip`, which is set to where it stands
  // after the template (none: the start of a file).
  void fillInto(std::string& out, const ArtValues& values, ArtForm form, ArtRipState* rip = nullptr) const;
  // The same for a template filled again and again into one file (a list's
  // middle, once for each entry): from its frame where it has one.
  void fillAgainInto(std::string& out, const ArtValues& values, ArtForm form, ArtRipState* rip = nullptr) const;

 private:
  // A run of the sysop's bytes, or a code: bytes of `text_` by offset, so
  // that a copy of the template needs no fixing.
  struct Piece {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    bool code = false;
    bool plain = false;  // "#": a number's digits alone
    ArtAlign align = ArtAlign::left;
    std::uint16_t width = 0;  // 0: the value as long as it is
    std::uint32_t nameLength = 0;  // the name starts after the "@"
    ArtKey key = 0;                // artKey of the name
    // The entry of an ArtValues where the value was found last: a list's
    // tables are made alike, so each entry's is found there at once.
    mutable std::uint8_t slot = 0;
  };
  // Where each piece's code stands in a .rip read from `rip`, which is set
  // to where the reading stands after the template; kept for the next fill
  // from the same place.
  const std::vector<RipSpot>& ripSpots(ArtRipState& rip) const;
  template <typename Lookup>
  void fillWith(std::string& out, const Lookup& lookup, ArtForm form, ArtRipState* rip) const;
  // Made apart for a .rip, so that the other forms carry none of its reading.
  template <bool rip, typename Lookup>
  void fillWithSpots(std::string& out, const Lookup& lookup, const RipSpot* spots) const;

  // A list's middle is filled once for every entry: where each of its
  // codes has a width, its fill is its frame (the sysop's bytes with
  // blanks in the codes' places) with the values written in. Made at the
  // first fillAgainInto(); empty for a template with a code of no width,
  // and once a table lacked one of its codes; not used for a .rip whose
  // values are escaped or drawn.
  struct FrameCode {
    ArtKey key = 0;
    std::uint32_t at = 0;  // where its place starts in the frame
    std::uint16_t width = 0;
    ArtAlign align = ArtAlign::left;
    bool plain = false;
    mutable std::uint8_t slot = 0;  // as Piece keeps it
  };
  void makeFrame() const;
  // fillWith() from the frame; false, with `out` as it was and no frame any
  // more, when `values` lacks a code.
  bool fillFrame(std::string& out, const ArtValues& values) const;

  std::string text_;
  std::vector<Piece> pieces_;
  mutable std::string frame_;
  mutable std::vector<FrameCode> frameCodes_;
  mutable bool frameMade_ = false;
  // The codes' places in a .rip read from `entry`, one a code in order,
  // where the reading stands after, and whether no value is escaped. Kept
  // apart from the template, which a board holds dozens of on the stack,
  // and made at the first fill of a .rip; a copy of the template starts
  // without it.
  struct RipReading {
    std::vector<RipSpot> spots;
    ArtRipState entry;
    ArtRipState exit;
    bool plain = false;
  };
  class RipReadingKept {
   public:
    RipReadingKept() = default;
    RipReadingKept(const RipReadingKept&) {}
    RipReadingKept& operator=(const RipReadingKept&) {
      reading_.reset();
      return *this;
    }
    RipReadingKept(RipReadingKept&&) noexcept = default;
    RipReadingKept& operator=(RipReadingKept&&) noexcept = default;
    RipReading* get() const { return reading_.get(); }
    RipReading& make() const {
      if (!reading_) reading_ = std::make_unique<RipReading>();
      return *reading_;
    }

   private:
    mutable std::unique_ptr<RipReading> reading_;
  };
  RipReadingKept rip_;
};

}  // namespace briskole
