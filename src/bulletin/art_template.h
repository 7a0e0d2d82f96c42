#pragma once
// The sysop's own art: a display file with codes such as @NAME@ or
// @SPEED:>7@ in it, parsed once and then filled for a caller. What a code
// stands for comes from a lookup the caller of fill() supplies, so a new
// kind of file (a list, another board's lines) adds codes by supplying its
// own lookup; the template knows no code by name.
//
// A code is "@", a name of upper-case ASCII letters, optionally ":" with an
// alignment ("<" left, the default; ">" right; "^" centred) and a width of
// 1 to 255, then "@". Every other byte, "@" included, is the sysop's and is
// written unchanged. A value is never read again for codes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace briskole {

// The three display forms; each writes values its own way.
enum class ArtForm { rip, ans, asc };

enum class ArtAlign { left, right, centre };

// The value of a code by its name, already made harmless where it is
// caller text (harmless(), caller_text.h); nullopt for a code the lookup does
// not know, which is then written as it stands in the template (so another
// BBS's @CLS@ reaches the BBS).
using ArtLookup = std::function<std::optional<std::string>(std::string_view name)>;

// A small table of codes and values, usable as an ArtLookup.
class ArtValues {
 public:
  ArtValues() { entries_.reserve(12); }
  ArtValues& set(std::string name, std::string value) {
    for (auto& entry : entries_) {
      if (entry.first == name) {
        entry.second = std::move(value);
        return *this;
      }
    }
    entries_.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  std::optional<std::string> operator()(std::string_view name) const {
    for (const auto& entry : entries_) {
      if (entry.first == name) return entry.second;
    }
    return std::nullopt;
  }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

class ArtTemplate {
 public:
  ArtTemplate() = default;
  // Parses `art` (without its SAUCE record: see artWithoutSauce). Never fails:
  // anything that is not a code is the sysop's.
  static ArtTemplate parse(std::string_view art);
  // The number of codes found.
  std::size_t codes() const;

  // The art with each code replaced by its value from `lookup`: cut to the
  // code's width and padded with blanks to it, then escaped for `form` (a
  // .rip's values as RIPscrip text, ripEscaped()), so an escape is never cut
  // in two. A code the lookup does not know is written as it stands.
  std::string fill(const ArtLookup& lookup, ArtForm form) const;
  // The same with the values of a table, which is not copied.
  std::string fill(const ArtValues& values, ArtForm form) const;


 private:
  // A run of the sysop's bytes, or a code: bytes of `text_` by offset, so
  // that a copy of the template needs no fixing.
  struct Piece {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    bool code = false;
    ArtAlign align = ArtAlign::left;
    std::uint16_t width = 0;  // 0: the value as long as it is
    std::uint32_t nameLength = 0;  // the name starts after the "@"
  };
  template <typename Lookup>
  std::string fillWith(const Lookup& lookup, ArtForm form) const;

  std::string text_;
  std::vector<Piece> pieces_;
};

// `value` cut to `width` bytes and padded with blanks to it as `align`
// says (centred: the odd blank on the right); unchanged for width 0.
std::string fitted(std::string_view value, int width, ArtAlign align);

}  // namespace briskole
