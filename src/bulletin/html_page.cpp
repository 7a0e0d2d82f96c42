/*
 * Builds a web page as one string, front to back. boardPage and displayPage both start with
 * appendHead, where one look at the font's first bytes decides the policy as well as the font
 * rule, and add their screens through appendHtmlDisplay; boardPage goes on with the table of
 * callers, the moment of the last change and the feed link. The helpers only append, so the order
 * of calls is the order of the page. appendHead leaves the body element open, and whoever calls it
 * must close it.
 */
#include "bulletin/html_page.h"

#include <array>
#include <cstring>

#include "bulletin/caller_text.h"
#include "bulletin/html_screen.h"
#include "bulletin/html_text.h"
#include "base/calendar.h"

namespace briskole {
namespace {

using namespace std::string_view_literals;

// Three bytes make a 24-bit group, written as four digits of six bits, highest first; one or two
// bytes left over are padded with "=" to four characters.
void appendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // By way of unsigned char: where char is signed, a byte from 80h up would otherwise turn
  // negative and spill ones over its neighbours in the group.
  auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(group >> shift) & 63];
  }
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    // The missing bytes count as zero. A single "2" (32h) gives the group 320000h, whose top
    // digits are 12 and 32, so "Mg" and then "==".
    unsigned group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += rest == 2 ? kDigits[(group >> 6) & 63] : '=';
    out += '=';
  }
}

// A link relative to the page: every byte but letters, digits, "-._~" and
// "/" percent-encoded, so that it names a file and nothing else (a ":"
// could make it a scheme, a "#" or "?" end the path).
void appendLinkPath(std::string& out, std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : path) {
    auto b = static_cast<unsigned char>(c);
    // Compared as ASCII ranges, so the locale has no say and each byte of a UTF-8 letter is
    // encoded by itself.
    bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
}

// A moment as <time>: the exact one for machines, minutes in UTC for people.
void appendMoment(std::string& out, std::int64_t moment) {
  std::string text = iso8601Utc(moment);
  out += "<time datetime=\""sv;
  out += text;
  out += "\">"sv;
  // Relies on the form "2026-12-24T11:42:27Z": ten characters of date, then five of hours and
  // minutes from position 11. The seconds are cut, not rounded.
  out.append(text, 0, 10);
  out += ' ';
  out.append(text, 11, 5);
  out += " UTC</time>"sv;
}

constexpr std::string_view kPageStyle =
    "body{margin:1em;background:#111;color:#ccc;font:16px/1.4 sans-serif}\n"
    "h1,h2{font-weight:normal}\n"
    "table{border-collapse:collapse;margin:0 0 1em}caption{text-align:left;padding:0 0 .4em}\n"
    "th,td{padding:.15em 1em .15em 0;text-align:left;border-bottom:1px solid #333}\n"
    "a{color:#5ff}\n";

// Everything up to <body>: the policy first, before anything it governs.
void appendHead(std::string& out, std::string_view title, std::string_view font) {
  std::optional<HtmlFontKind> kind = htmlFontKind(font);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"sv;
  // Inline styles must be allowed for the style element below; scripts fall under default-src
  // 'none'.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "sv;
  // Without this, default-src would block the embedded font too. It is left out when no font is
  // embedded.
  if (kind) out += "font-src data:; "sv;
  out += "base-uri 'none'; form-action 'none'\">\n"sv;
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"sv;
  appendHtmlText(out, title);
  out += "</title>\n<style>\n"sv;
  out += kPageStyle;
  out += kHtmlScreenStyle;
  if (kind) {
    bool woff2 = *kind == HtmlFontKind::woff2;
    out += "@font-face{font-family:board;src:url(data:font/"sv;
    out += woff2 ? "woff2"sv : "ttf"sv;
    out += ";base64,"sv;
    appendBase64(out, font);
    out += ") format(\""sv;
    // The format hint calls a TrueType font "truetype", where the media type above says "ttf".
    out += woff2 ? "woff2"sv : "truetype"sv;
    // Has to follow kHtmlScreenStyle, which gives the same class plain monospace: of two equal
    // rules the later wins. Monospace stays as the fallback for glyphs the font lacks.
    out += "\")}\n.s{font-family:board,monospace}\n"sv;
  }
  out += "</style>\n</head>\n<body>\n"sv;
}

// The heading is used twice: as the visible title and as the label of the screen, which is marked
// up as an image.
void appendDisplay(std::string& out, std::string_view heading, std::string_view ans) {
  out += "<h2>"sv;
  appendHtmlText(out, heading);
  out += "</h2>\n"sv;
  appendHtmlDisplay(out, ans, heading);
}

void appendCell(std::string& out, std::string_view text) {
  out += "<td>"sv;
  appendHtmlText(out, text);
  out += "</td>"sv;
}

// A text of a caller's record (at most 36 bytes), made harmless first.
template <std::size_t N>
void appendCallerCell(std::string& out, const std::array<unsigned char, N>& field) {
  std::string_view text = pascalText(field);
  // A copy, since makeHarmless changes bytes in place and the record must stay as it is. Its size
  // relies on pascalText giving no more than the field's N bytes.
  char shown[N];
  std::memcpy(shown, text.data(), text.size());
  makeHarmless(shown, text.size());
  appendCell(out, std::string_view(shown, text.size()));
}

// The two spans run in parallel: cells[i] belongs to callers[i], and the shorter one ends the
// table.
void appendCallers(std::string& out, std::string_view bbsName, std::span<const ListedCaller> callers,
                   std::span<const ListCells> cells) {
  out += "<table>\n<caption>The last callers to "sv;
  appendHtmlText(out, bbsName);
  out += "</caption>\n<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">From</th><th scope=\"col\">Speed</th>"
         "<th scope=\"col\">Date and time</th><th scope=\"col\">New</th></tr></thead>\n<tbody>\n"sv;
  if (callers.empty()) {
    out += "<tr><td colspan=\"5\">"sv;
    // Written without escaping, so this constant must hold nothing that HTML reads as markup.
    out += kNoCallersText;
    out += "</td></tr>\n"sv;
  }
  for (std::size_t i = 0; i < callers.size() && i < cells.size(); ++i) {
    const ListedCaller& caller = callers[i];
    const CallerRecord& r = caller.record;
    // The speed and the new-user word as the list shows them.
    const ListCells& shown = cells[i];
    std::string_view speed = shown[3].view();
    // Takes off the blanks in front, so " 2,400" becomes "2,400". For a text of blanks alone the
    // search gives npos; the min cuts that to the size, as remove_prefix may not go past the end.
    speed.remove_prefix(std::min(speed.find_first_not_of(' '), speed.size()));
    out += "<tr>"sv;
    appendCallerCell(out, r.callerName);
    appendCallerCell(out, r.location);
    appendCell(out, speed);
    if (caller.seen == kUnknownMoment) {
      // Seen before the history began: the time the BBS logged is all there is.
      appendCallerCell(out, r.logonTime);
    } else {
      out += "<td>"sv;
      appendMoment(out, caller.seen);
      out += "</td>"sv;
    }
    appendCell(out, shown[5].view());
    out += "</tr>\n"sv;
  }
  out += "</tbody>\n</table>\n"sv;
}

}  // namespace

std::optional<HtmlFontKind> htmlFontKind(std::string_view bytes) {
  // substr stops at the end of a shorter input, which then equals none of the tags.
  std::string_view tag = bytes.substr(0, 4);
  if (tag == "wOF2"sv) return HtmlFontKind::woff2;
  // The sv suffix keeps the zero bytes; as a plain C string the first tag would end before its
  // first byte.
  if (tag == "\0\x01\0\0"sv || tag == "true"sv) return HtmlFontKind::ttf;
  return std::nullopt;
}

std::string boardPage(const BoardPage& page) {
  std::string out;
  // Base64 makes four characters of three bytes, hence 4 / 3. The rest is a starting size, and a
  // longer page just grows.
  out.reserve(32 * 1024 + page.font.size() * 4 / 3);
  appendHead(out, page.bbsName, page.font);
  out += "<h1>"sv;
  appendHtmlText(out, page.bbsName);
  out += "</h1>\n"sv;
  appendDisplay(out, "The last caller", page.bulletin);
  // An absent list leaves out its heading as well; one that is present but empty still gets
  // heading and screen.
  if (page.list) appendDisplay(out, "The last callers", *page.list);
  if (page.interbbs) appendDisplay(out, "InterBBS callers", *page.interbbs);
  appendCallers(out, page.bbsName, page.callers, page.cells);
  if (page.updated != kUnknownMoment) {
    out += "<p>Updated "sv;
    appendMoment(out, page.updated);
    out += "</p>\n"sv;
  }
  if (!page.feedLink.empty()) {
    out += "<p><a href=\""sv;
    appendLinkPath(out, page.feedLink);
    out += "\" type=\"application/json\">The last callers as JSON</a></p>\n"sv;
  }
  out += "</body>\n</html>\n"sv;
  return out;
}

std::string displayPage(std::string_view title, std::string_view ans, std::string_view font) {
  std::string out;
  appendHead(out, title, font);
  appendHtmlDisplay(out, ans, title);
  out += "</body>\n</html>\n"sv;
  return out;
}

}  // namespace briskole
