#pragma once
// Text on the board's web page: every byte shown as the glyph the caller's
// terminal shows for it, and never read by the browser as markup.

#include <string>
#include <string_view>

namespace briskole {

// Appends `text` (code page 437) as HTML text, good in an element and in a
// quoted attribute alike: each byte as the UTF-8 of its glyph (00h-1Fh as
// the PC shows them, so no control ever reaches the page), and "<", ">",
// "&", '"' and "'" as character references.
void appendHtmlText(std::string& out, std::string_view text);

}  // namespace briskole
