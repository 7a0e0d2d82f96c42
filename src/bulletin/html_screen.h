#pragma once
// A display file on a web page as a caller's terminal shows it: the 80x25
// screen the ANSI-BBS player draws (the one SHOW draws), written as the
// rows of a <pre>, each run of cells in one colour one element.

#include <string>
#include <string_view>

#include "console/screen_model.h"

namespace briskole {

// The style rules of the screens: a cell is 1ch wide and 16px high in a
// 16px font, so rows neither wrap nor drift, and a run's background fills
// its cells exactly, whatever the font's own height; classes f0-f15
// colour the glyphs and b1-b7 the backgrounds (b0 is the screen's own
// black) in the VGA's colours. Blink shows as its colour, steady.
extern const std::string_view kHtmlScreenStyle;

// `screen` as a <pre class="s"> of 25 rows ended by LF, labelled `label`
// for screen readers (a role of img: its box drawing is no text to read).
void appendHtmlScreen(std::string& out, const ScreenModel& screen, std::string_view label);

// The display file `ans` played whole (every %PA passed, as SHOW does off
// a terminal), then appended as appendHtmlScreen does.
void appendHtmlDisplay(std::string& out, std::string_view ans, std::string_view label);

}  // namespace briskole
