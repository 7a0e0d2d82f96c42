#include "bulletin/art_rip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bulletin/art_template.h"

namespace briskole {
namespace {

// The bytes that break a command's parameters.
constexpr auto kCommandBreaks = [] {
  std::array<bool, 256> breaks{};
  for (unsigned char c : {'|', '\\', '\r', '\n'}) breaks[c] = true;
  return breaks;
}();

// A template read from where a code stands, back to what it needs: the
// line it is on, the command it is in, the last |Y before it. The lines
// and commands without a code are never read byte by byte.
class SpotReader {
 public:
  SpotReader(std::string_view text, std::span<const ArtCodeAt> codes, ArtRipState entry)
      : bytes_(reinterpret_cast<const unsigned char*>(text.data())), size_(text.size()), codes_(codes),
        entry_(entry) {}

  void read(std::span<RipSpot> spots, ArtRipState& exit) {
    findFonts();
    LineStarts codeLines(bytes_);
    std::size_t font = 0;  // the next |Y
    for (std::size_t i = 0; i < codes_.size(); ++i) {
      const ArtCodeAt& code = codes_[i];
      RipSpot& spot = spots[i];
      spot = RipSpot{};
      if (lineKind(codeLines.startOf(code.at)) != RipLine::commands) continue;
      spot.escaped = true;
      spot.drawn = drawsText(code.at, i);
      if (!spot.drawn) continue;
      while (font < fonts_.size() && fonts_[font].at < code.at) ++font;
      spot.font = font > 0 ? fonts_[font - 1].font : entry_.font;
      std::size_t after = code.at + code.length;
      spot.endsText = after == size_ || bytes_[after] == '|' || bytes_[after] == '\r' || bytes_[after] == '\n';
    }
    exit.font = fonts_.empty() ? entry_.font : fonts_.back().font;
    exit.line = size_ == 0                  ? entry_.line
                : bytes_[size_ - 1] == '\n' ? RipLine::start
                                            : lineKind(lineStart(size_));
  }

 private:
  // The starts of the lines of places asked for one after another, each
  // found from the last with memchr.
  class LineStarts {
   public:
    explicit LineStarts(const unsigned char* bytes) : bytes_(bytes) {}
    std::size_t startOf(std::size_t at) {
      while (scanned_ < at) {
        const void* lf = std::memchr(bytes_ + scanned_, '\n', at - scanned_);
        if (!lf) break;
        start_ = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes_) + 1;
        scanned_ = start_;
      }
      scanned_ = std::max(scanned_, at);
      return start_;
    }

   private:
    const unsigned char* bytes_;
    std::size_t scanned_ = 0;
    std::size_t start_ = 0;
  };

  // The start of the line that `at` is on.
  std::size_t lineStart(std::size_t at) const {
    while (at > 0 && bytes_[at - 1] != '\n') --at;
    return at;
  }

  // Whether the byte at `at` has a backslash before it that escapes it:
  // the backslashes right before it pair up from the first.
  bool escaped(std::size_t at) const {
    std::size_t backslashes = 0;
    while (at > backslashes && bytes_[at - backslashes - 1] == '\\') ++backslashes;
    return backslashes % 2 == 1;
  }

  // Whether the line that ends before the one starting at `start` goes on
  // to it: it ends (before CR LF) in a backslash that none escapes.
  bool continued(std::size_t start) const {
    if (start == 0) return false;
    std::size_t end = start - 1;  // its LF
    if (end > 0 && bytes_[end - 1] == '\r') --end;
    return end > 0 && bytes_[end - 1] == '\\' && !escaped(end - 1);
  }

  // What the line starting at `start` is: of commands when it starts with
  // "!" (not a code) or a line of commands goes on to it; the template's
  // first line is what the one before left it.
  RipLine lineKind(std::size_t start) const {
    for (;;) {
      if (start == 0 && entry_.line != RipLine::start) return entry_.line;
      // A code starts with "@": a "!" is the sysop's.
      if (start < size_ && bytes_[start] == '!') return RipLine::commands;
      if (!continued(start)) return RipLine::text;
      start = lineStart(start - 1);
    }
  }

  // Whether `count` bytes from `from` are the sysop's (the next code
  // starts at `code` or later) and none breaks a command's parameters.
  bool literal(std::size_t from, std::size_t count, std::size_t code) const {
    if (from + count > std::min(size_, code)) return false;
    for (std::size_t i = from; i < from + count; ++i) {
      if (kCommandBreaks[bytes_[i]]) return false;
    }
    return true;
  }

  int number(std::size_t at) const {
    return readRipNumber(static_cast<char>(bytes_[at]), static_cast<char>(bytes_[at + 1]));
  }

  // Whether the code at `at`, the `index`th, is in the text of a |@ or
  // |T: the command it is in starts at the last "|" before it that no
  // backslash escapes, back over the lines a line of commands goes on from,
  // to its "!".
  bool drawsText(std::size_t at, std::size_t index) const {
    const std::size_t code = at;
    while (at > 0) {
      --at;
      if (bytes_[at] == '\n' && !continued(at + 1)) return false;
      if (bytes_[at] != '|' || escaped(at)) continue;
      // The command's own bytes end where an earlier code in it starts.
      std::size_t before = code;
      for (std::size_t i = index; i > 0 && codes_[i - 1].at > at; --i) before = codes_[i - 1].at;
      if (literal(at + 1, 1, before) && bytes_[at + 1] == 'T') return true;
      return literal(at + 1, 5, before) && bytes_[at + 1] == '@' && number(at + 2) >= 0 && number(at + 4) >= 0;
    }
    return false;  // in a command of the template before
  }

  // Every |Y of the template's lines of commands, with its font.
  struct FontAt {
    std::size_t at;
    RipFont font;
  };
  void findFonts() {
    LineStarts fontLines(bytes_);
    std::size_t code = 0;  // the first code after the |Y
    for (std::size_t at = 0; at + 1 < size_;) {
      const void* y = std::memchr(bytes_ + at + 1, 'Y', size_ - at - 1);
      if (!y) return;
      at = static_cast<std::size_t>(static_cast<const unsigned char*>(y) - bytes_);
      std::size_t bar = at - 1;
      while (code < codes_.size() && codes_[code].at < at) ++code;
      std::size_t next = code < codes_.size() ? codes_[code].at : size_;
      if (bytes_[bar] == '|' && !escaped(bar) && literal(at + 1, 8, next) &&
          lineKind(fontLines.startOf(bar)) == RipLine::commands && number(at + 1) >= 0 && number(at + 3) >= 0 &&
          number(at + 5) >= 0) {
        fonts_.push_back({bar, RipFont::of(number(at + 1), number(at + 3), number(at + 5))});
      }
    }
  }

  const unsigned char* bytes_;
  std::size_t size_;
  std::span<const ArtCodeAt> codes_;
  ArtRipState entry_;
  std::vector<FontAt> fonts_;
};

}  // namespace

void readRipSpots(std::string_view text, std::span<const ArtCodeAt> codes, ArtRipState entry,
                  std::span<RipSpot> spots, ArtRipState& exit) {
  SpotReader(text, codes, entry).read(spots, exit);
}

ArtRipFit artRipFit(std::string_view value, bool number, std::size_t width, std::size_t align, const RipSpot& spot) {
  if (width == 0) return ArtRipFit{0, value, 0};
  const RipFont& font = spot.font;
  const double room = number ? font.digitUnits(static_cast<int>(width)) : font.capitalUnits(static_cast<int>(width));
  // The front of `text` that the room holds, and its units; a little over
  // the room, so that a room of exactly a text's units holds it.
  const std::array<unsigned char, 256>& widths = font.widths();
  long units = 0;
  auto fit = [&](std::string_view text) {
    units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      long more = units + widths[static_cast<unsigned char>(text[i])];
      if (static_cast<double>(more) > room + 1e-9) return text.substr(0, i);
      units = more;
    }
    return text;
  };
  std::string_view shown = fit(value);
  // A number is never cut: it fits whole, or shows as marks.
  if (number && shown.size() < value.size()) shown = fit(artStars(width));
  std::size_t blanks = 0;
  if (long blank = widths[' ']; blank > 0) blanks = static_cast<std::size_t>((room - static_cast<double>(units)) / blank + 1e-9);
  std::size_t before = blanks * align / 2;
  return ArtRipFit{before, shown, spot.endsText ? 0 : blanks - before};
}

}  // namespace briskole
