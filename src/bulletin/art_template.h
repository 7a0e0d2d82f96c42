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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace briskole {

// The three display forms; each writes values its own way.
enum class ArtForm { rip, ans, asc };

enum class ArtAlign { left, right, centre };

struct ArtCode {
  std::string name;               // upper-case ASCII letters
  int width = 0;                  // 0: the value as long as it is
  ArtAlign align = ArtAlign::left;
  std::string source;             // the code as written, "@NAME:>20@"
  bool operator==(const ArtCode&) const = default;
};

// A run of the sysop's bytes or one code.
struct ArtPiece {
  std::string literal;          // when `code` is empty
  std::optional<ArtCode> code;
  bool operator==(const ArtPiece&) const = default;
};

// The value of a code by its name, already made harmless where it is
// caller text (harmless(), caller_text.h); nullopt for a code the lookup does
// not know, which is then written as it stands in the template (so another
// BBS's @CLS@ reaches the BBS).
using ArtLookup = std::function<std::optional<std::string>(std::string_view name)>;

// A small table of codes and values, usable as an ArtLookup.
class ArtValues {
 public:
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

  // The art with each code replaced by its value from `lookup`: cut to the
  // code's width and padded with blanks to it, then escaped for `form` (a
  // .rip's values as RIPscrip text, ripEscaped()), so an escape is never cut
  // in two. A code the lookup does not know is written as it stands.
  std::string fill(const ArtLookup& lookup, ArtForm form) const;

  const std::vector<ArtPiece>& pieces() const { return pieces_; }

 private:
  std::vector<ArtPiece> pieces_;
};

// `value` cut to `width` bytes and padded with blanks to it as `align`
// says (centred: the odd blank on the right); unchanged for width 0.
std::string fitted(std::string_view value, int width, ArtAlign align);

}  // namespace briskole
