#include "bulletin/art_template.h"

#include <algorithm>

#include "bulletin/caller_text.h"

namespace briskole {
namespace {

constexpr int kWidthMax = 255;

bool isNameByte(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

ArtTemplate ArtTemplate::parse(std::string_view art) {
  ArtTemplate parsed;
  parsed.text_ = std::string(art);
  // At most a code and a run of the sysop's bytes for each "@", and a run after.
  parsed.pieces_.reserve(2 * static_cast<std::size_t>(std::count(art.begin(), art.end(), '@')) + 1);
  auto literal = [&](std::size_t from, std::size_t to) {
    if (to > from) parsed.pieces_.push_back(Piece{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)});
  };
  std::size_t literalStart = 0;
  for (std::size_t at = art.find('@'); at != std::string_view::npos; at = art.find('@', at)) {
    // "@", upper-case letters, optionally ":" with an alignment and a width of
    // 1-255 (at most three digits, no leading zero), "@".
    Piece code{static_cast<std::uint32_t>(at), 0, true};
    std::size_t i = at + 1;
    while (i < art.size() && isNameByte(art[i])) ++i;
    code.nameLength = static_cast<std::uint32_t>(i - at - 1);
    bool ok = code.nameLength > 0 && i < art.size();
    if (ok && art[i] == ':') {
      ++i;
      if (i < art.size() && (art[i] == '<' || art[i] == '>' || art[i] == '^')) {
        code.align = art[i] == '>' ? ArtAlign::right : art[i] == '^' ? ArtAlign::centre : ArtAlign::left;
        ++i;
      }
      std::size_t digits = i;
      int width = 0;
      while (i < art.size() && art[i] >= '0' && art[i] <= '9' && i - digits < 3) width = width * 10 + (art[i++] - '0');
      ok = i > digits && art[digits] != '0' && width <= kWidthMax;
      code.width = static_cast<std::uint16_t>(width);
    }
    ok = ok && i < art.size() && art[i] == '@';
    if (!ok) {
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

std::size_t ArtTemplate::codes() const {
  return static_cast<std::size_t>(std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.code; }));
}

std::string ArtTemplate::fill(const ArtLookup& lookup, ArtForm form) const { return fillWith(lookup, form); }

std::string ArtTemplate::fill(const ArtValues& values, ArtForm form) const { return fillWith(values, form); }

template <typename Lookup>
std::string ArtTemplate::fillWith(const Lookup& lookup, ArtForm form) const {
  std::string_view text = text_;
  std::string out;
  out.reserve(text_.size() + 16 * pieces_.size());
  for (const Piece& piece : pieces_) {
    std::string_view source = text.substr(piece.start, piece.length);
    if (!piece.code) {
      out += source;
      continue;
    }
    std::optional<std::string> value = lookup(source.substr(1, piece.nameLength));
    if (!value) {
      out += source;
    } else if (piece.width == 0 && form != ArtForm::rip) {
      out += *value;
    } else {
      std::string shown = fitted(*value, piece.width, piece.align);
      out += form == ArtForm::rip ? ripEscaped(shown) : shown;
    }
  }
  return out;
}

std::string fitted(std::string_view value, int width, ArtAlign align) {
  if (width <= 0) return std::string(value);
  std::size_t room = static_cast<std::size_t>(width);
  value = value.substr(0, room);
  std::size_t blanks = room - value.size();
  std::size_t before = align == ArtAlign::right ? blanks : align == ArtAlign::centre ? blanks / 2 : 0;
  std::string out(before, ' ');
  out += value;
  out.append(blanks - before, ' ');
  return out;
}

}  // namespace briskole
