#include "bulletin/art_template.h"

#include "bulletin/caller_text.h"

namespace briskole {
namespace {

constexpr int kWidthMax = 255;

bool isNameByte(char c) { return c >= 'A' && c <= 'Z'; }

// The code that starts at `art[at]` (an "@"), or nullopt when the bytes
// there are not one; `length` is then set to the code's length.
std::optional<ArtCode> codeAt(std::string_view art, std::size_t at, std::size_t& length) {
  std::size_t i = at + 1;
  std::size_t nameStart = i;
  while (i < art.size() && isNameByte(art[i])) ++i;
  if (i == nameStart || i >= art.size()) return std::nullopt;
  ArtCode code;
  code.name = std::string(art.substr(nameStart, i - nameStart));
  if (art[i] == ':') {
    ++i;
    if (i < art.size() && (art[i] == '<' || art[i] == '>' || art[i] == '^')) {
      code.align = art[i] == '>' ? ArtAlign::right : art[i] == '^' ? ArtAlign::centre : ArtAlign::left;
      ++i;
    }
    // At most three digits: a longer run is no width, whatever its value.
    std::size_t digitsStart = i;
    int width = 0;
    while (i < art.size() && art[i] >= '0' && art[i] <= '9' && i - digitsStart < 3) width = width * 10 + (art[i++] - '0');
    if (i == digitsStart || art[digitsStart] == '0' || width > kWidthMax) return std::nullopt;
    code.width = width;
  }
  if (i >= art.size() || art[i] != '@') return std::nullopt;
  length = i + 1 - at;
  code.source = std::string(art.substr(at, length));
  return code;
}

}  // namespace

ArtTemplate ArtTemplate::parse(std::string_view art) {
  ArtTemplate parsed;
  std::string literal;
  for (std::size_t i = 0; i < art.size();) {
    std::size_t length = 0;
    std::optional<ArtCode> code;
    if (art[i] == '@') code = codeAt(art, i, length);
    if (!code) {
      literal += art[i++];
      continue;
    }
    if (!literal.empty()) parsed.pieces_.push_back(ArtPiece{std::move(literal), std::nullopt});
    literal.clear();
    parsed.pieces_.push_back(ArtPiece{"", std::move(code)});
    i += length;
  }
  if (!literal.empty()) parsed.pieces_.push_back(ArtPiece{std::move(literal), std::nullopt});
  return parsed;
}

std::string ArtTemplate::fill(const ArtLookup& lookup, ArtForm form) const {
  std::string out;
  for (const ArtPiece& piece : pieces_) {
    if (!piece.code) {
      out += piece.literal;
      continue;
    }
    std::optional<std::string> value = lookup(piece.code->name);
    if (!value) {
      out += piece.code->source;
      continue;
    }
    std::string shown = fitted(*value, piece.code->width, piece.code->align);
    out += form == ArtForm::rip ? ripEscaped(shown) : shown;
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
