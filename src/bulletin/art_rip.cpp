#include "bulletin/art_rip.h"

#include <algorithm>
#include <limits>

#include "bulletin/art_template.h"

namespace briskole {

RipTemplateReader::RipTemplateReader(ArtRipState entry) : line_(entry.line), font_(entry.font) {}

void RipTemplateReader::bytes(std::string_view literal) {
  for (char c : literal) byte(c);
}

void RipTemplateReader::byte(char c) {
  switch (line_) {
    case RipLine::start:
      if (c == '!') {
        line_ = RipLine::commands;
        command_ = Command::other;
      } else if (c != '\r' && c != '\n') {
        line_ = RipLine::text;
      }
      return;
    case RipLine::text:
      if (c == '\n') line_ = RipLine::start;
      return;
    case RipLine::commands: break;
  }
  if (goesOn_) {
    goesOn_ = false;
    if (c == '\n') return;
  }
  if (escape_) {
    escape_ = false;
    // A backslash at the end of the line: the command goes on on the next.
    if (c == '\r' || c == '\n') {
      goesOn_ = c == '\r';
      return;
    }
    if (command_ == Command::text) units_ += font_.units(static_cast<unsigned char>(c));
    return;
  }
  if (c == '\\') {
    escape_ = true;
    return;
  }
  if (c == '\n') {
    line_ = RipLine::start;
    return;
  }
  if (c == '\r') return;
  if (c == '|') {
    command_ = Command::name;
    nameLength_ = 0;
    return;
  }
  switch (command_) {
    case Command::name:
      name_[nameLength_++] = c;
      // A command of a level above 0 is a digit and a letter.
      if (nameLength_ == 1 && c >= '1' && c <= '9') return;
      startCommand(name_[0], nameLength_ == 2 ? name_[1] : '\0');
      return;
    case Command::parameters:
      parameters_[parametersRead_++] = c;
      if (parametersRead_ == parametersWanted_) parametersRead();
      return;
    case Command::text: units_ += font_.units(static_cast<unsigned char>(c)); return;
    case Command::none:
    case Command::other: return;
  }
}

void RipTemplateReader::startCommand(char first, char second) {
  kind_ = second == '\0' ? first : '\0';
  parametersRead_ = 0;
  parametersOfCode_ = false;
  switch (kind_) {
    case '@':
    case 'm': parametersWanted_ = 4; break;
    case 'Y': parametersWanted_ = 8; break;
    case 'T':
      xKnown_ = moveX_ >= 0;
      x_ = moveX_;
      units_ = 0;
      codesInText_ = 0;
      command_ = Command::text;
      return;
    default: command_ = Command::other; return;
  }
  command_ = Command::parameters;
}

void RipTemplateReader::parametersRead() {
  auto number = [&](int at) { return readRipNumber(parameters_[at], parameters_[at + 1]); };
  command_ = Command::other;
  if (kind_ == 'Y') {
    int font = number(0);
    int direction = number(2);
    int size = number(4);
    if (font >= 0 && direction >= 0 && size >= 0) font_ = RipFont::of(font, direction, size);
  } else if (kind_ == 'm') {
    moveX_ = number(0);
  } else if (kind_ == '@') {
    x_ = number(0);
    xKnown_ = x_ >= 0 && number(2) >= 0;
    units_ = 0;
    codesInText_ = 0;
    command_ = Command::text;
  }
}

RipSpot RipTemplateReader::code() {
  RipSpot spot;
  if (line_ == RipLine::start) line_ = RipLine::text;
  if (line_ == RipLine::text) return spot;
  spot.escaped = true;
  escape_ = false;
  goesOn_ = false;
  if (command_ == Command::text) {
    spot.drawn = true;
    spot.xKnown = xKnown_;
    spot.sameText = codesInText_++ > 0;
    spot.font = font_;
    spot.x = x_;
    spot.unitsBefore = units_;
  } else if (command_ != Command::other && command_ != Command::none) {
    // A value among a command's parameters: what it is can not be told.
    command_ = Command::other;
  }
  return spot;
}

ArtRipFit artRipFit(std::string_view value, bool number, std::size_t width, std::size_t align,
                    const RipSpot& spot, long unitsSoFar) {
  const RipFont& font = spot.font;
  constexpr double kNoEdge = std::numeric_limits<double>::infinity();
  double room = width == 0 ? kNoEdge : number ? font.digitUnits(static_cast<int>(width))
                                               : font.capitalUnits(static_cast<int>(width));
  if (spot.xKnown && !font.vertical) {
    double edge = font.unitsIn(kRipScreenWidth - spot.x) - static_cast<double>(spot.unitsBefore + unitsSoFar);
    room = std::min(room, std::max(edge, 0.0));
  }
  // A number is never cut: it fits whole, or shows as marks.
  if (number && static_cast<double>(font.units(value)) > room) value = artStars(width > 0 ? width : value.size());
  value = value.substr(0, ripFittingSize(value, font, room));
  long units = font.units(value);
  std::size_t blanks = 0;
  long blank = font.units(static_cast<unsigned char>(' '));
  if (width > 0 && blank > 0) blanks = static_cast<std::size_t>((room - static_cast<double>(units)) / blank + 1e-9);
  std::size_t before = blanks * align / 2;
  std::size_t after = spot.endsText ? 0 : blanks - before;
  return ArtRipFit{before, value, after, units + static_cast<long>(before + after) * blank};
}

}  // namespace briskole
