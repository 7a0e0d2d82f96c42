#pragma once
// The board's web page and SHOW's page of one display file: static HTML5
// that holds all it shows (no font, style sheet, script or picture is
// fetched), with a policy that lets no script run and every text escaped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bulletin/list_bulletins.h"
#include "caller/history.h"

namespace briskole {

enum class HtmlFontKind { woff2, ttf };

// The kind of font `bytes` hold, told by their first four bytes; none when
// they are neither a WOFF2 nor a TrueType font.
std::optional<HtmlFontKind> htmlFontKind(std::string_view bytes);

// What the board's page shows. The texts are code page 437.
struct BoardPage {
  std::string_view bbsName;
  std::string_view bulletin;                 // the .ans bulletin's bytes
  std::optional<std::string_view> list;      // the .ans list's, with list=
  std::optional<std::string_view> interbbs;  // the .ans InterBBS list's, with ilclist=
  // The callers of the list, newest first; each one's speed is one the
  // list can show (the others are left out of every list).
  std::span<const ListedCaller> callers;
  std::span<const ListCells> cells;  // of each caller, as the list shows them
  std::int64_t updated = kUnknownMoment;  // when the callers last changed
  std::string_view feedLink;              // the JSON feed, relative to the page; "" for none
  std::string_view font;                  // a font's bytes for the screens; "" for the browser's own
};

// The page: the board's name as its title and heading, the bulletin, the
// list and the InterBBS list as callers see them, a table of the callers,
// when they last changed (UTC) and the link to the feed. The same parts
// make the same bytes.
std::string boardPage(const BoardPage& page);

// A page of the display file `ans` alone, titled `title` (a file's name),
// in `font` as boardPage's screens.
std::string displayPage(std::string_view title, std::string_view ans, std::string_view font = {});

}  // namespace briskole
