// The plain code-page-437 bulletin: a double-sided frame 74 columns wide.

#include <algorithm>
#include <string>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {
namespace {

// A row of the frame, 74 bytes from column 1: the indent, the left edge,
// 67 of `fill` and the right edge; the same in every bulletin, so made
// when the program is built.
struct FrameRow {
  char bytes[74];
  constexpr std::string_view view() const { return std::string_view(bytes, sizeof bytes); }
};

constexpr FrameRow frameRow(char left, char fill, char right) {
  FrameRow row{};
  for (char& c : row.bytes) c = fill;
  for (int i = 0; i < 5; ++i) row.bytes[i] = ' ';
  row.bytes[5] = left;
  row.bytes[73] = right;
  return row;
}

constexpr FrameRow kTopBorder = frameRow('\xD6', '\xC4', '\xB7');
constexpr FrameRow kSeparator = frameRow('\xC7', '\xC4', '\xB6');
constexpr FrameRow kEmptyRow = frameRow('\xBA', ' ', '\xBA');
constexpr FrameRow kBottomBorder = frameRow('\xD3', '\xC4', '\xBD');

}  // namespace

std::string asciiBulletin(const Settings& settings, const CallerFields& f) {
  // The caller's texts are made harmless as they are written.
  BulletinWriter out;
  out.reserve(1536);
  out.line("%CL");
  out.line("");
  out.line("");
  out.line(kTopBorder.view());
  out.line("     \xBA                        The Last Caller To                         \xBA");
  out.writeText("     \xBA                     ");
  out.spacesRounded(f.centerPad);
  out.writeText(settings.bbsName);
  out.spacesRounded(46.0f - f.centerPad - static_cast<float>(settings.bbsName.size()));
  out.line("\xBA");
  out.line(kSeparator.view());
  out.line(kEmptyRow.view());
  out.writeText("     \xBA  Was : ");
  out.writeHarmless(f.callerName);
  out.spaces(35 - std::ssize(f.callerName));
  out.writeText("Baud Rate : ");
  out.speed(f, "###,###");
  out.line("     \xBA");
  out.line(kEmptyRow.view());
  out.writeText("     \xBA From : ");
  out.writeHarmless(f.location);
  out.spaces(35 - std::ssize(f.location));
  out.writeText(" Caller # : ");
  out.masked(f.callerNumber, "###,###");
  out.line("     \xBA");
  out.line(kEmptyRow.view());
  // A first name of up to 12 bytes leaves blanks after the sentence; a
  // longer one takes them, down to the one before "Time", and is cut
  // beyond them, so that a one-word handle keeps the row at 74 columns too.
  out.writeText("     \xBA ");
  const std::size_t firstRoom = 24 - std::min<std::size_t>(f.newUserWas.size(), 24);
  const std::string_view first = std::string_view(f.firstName).substr(0, firstRoom);
  out.writeHarmless(first);
  out.writeText(" ");
  out.writeText(f.newUserWas);
  out.writeText(" a new user");
  out.repeat(firstRoom - first.size(), ' ');
  out.writeText(" Time Logged on :  ");
  out.writeHarmless(f.logonTime);
  // The frame closes in column 74 for any time up to its 8 bytes; a
  // six-byte time gets the five blanks of every other row's end.
  out.spaces(11 - std::ssize(f.logonTime));
  out.line("\xBA");
  out.line(kEmptyRow.view());
  out.line(kBottomBorder.view());
  out.line("     Created by - BRISKOLE v1.20 - by\xFFKestrune");
  out.line("");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
