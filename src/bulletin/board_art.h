#pragma once
// The sysop's templates of a board, read from the files its own settings
// name (art=, listart=) before any bulletin is written, and the forms they
// make of the last caller and the listed ones; and the font of its web page
// (htmlfont=).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/art_bulletins.h"
#include "caller/caller_fields.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

class DirectoryReader;

// A template is read whole; a larger file fails.
inline constexpr std::size_t kArtReadLimit = 64 * 1024;

// The forms in the order they are written, and their extensions.
inline constexpr std::array<ArtForm, 3> kArtForms = {ArtForm::rip, ArtForm::ans, ArtForm::asc};
const char* artExtension(ArtForm form);  // "rip", "ans", "asc"

struct BoardArt {
  // By form, in the order of kArtForms; empty where the board keeps the
  // built-in bulletin or list.
  std::array<std::optional<ArtTemplate>, 3> bulletins;
  std::array<std::optional<ListArt>, 3> lists;
  std::array<std::optional<ListArt>, 3> interbbs;  // from ilcart=
  std::array<std::optional<ListArt>, 3> boards;    // from ilcboardsart=
};

// Reads <art>.rip/.ans/.asc and, for the lists, <listart>.top.<ext>,
// .mid.<ext> and .bot.<ext>, each found like the other input files (the
// exact name, then without regard to a-z case) and without its SAUCE
// record. A missing file is no template (a missing .top or .bot is empty;
// without the .mid the form keeps its built-in list); the same for the
// InterBBS list's <ilcart>.top.<ext> and the board directory's
// <ilcboardsart>.top.<ext> and so on. Fails, naming the
// file, on one that can not be read, is no regular file or is larger than
// kArtReadLimit, and on a template whose directory does not exist, the
// failure ending with its fix: an edit of the line that names the file
// ("art", "listart" ...) or of the file.
// `seen`, when given, is told of each template file as it is read: its
// path, the setting that names it ("art", "listart", "ilcart",
// "ilcboardsart"), the part
// ("" for a bulletin, "top", "mid", "bot") and the template (nullopt: no
// such file).
// The templates are read into `art`, which is empty before; their
// directories are walked through `directories`, which the caller keeps
// (the update's, so that its files are placed without walking them again)
// and closes.
using ArtFileSeen = std::function<void(const std::string& path, std::string_view setting, std::string_view part,
                                       const std::optional<ArtTemplate>& art)>;
void readBoardArt(const OwnSettings& own, BoardArt& art, DirectoryReader& directories, const ArtFileSeen& seen = {});

// A font for the web page is read whole; a larger file fails.
inline constexpr std::size_t kPageFontReadLimit = 1024 * 1024;

// The bytes of the font at `path` (found like the other input files) for
// the web page's screens. Fails naming the file, the failure ending with
// an edit of the htmlfont= line or of the file as its fix, on one that is
// not there, can not be read, is no regular file or is larger than
// kPageFontReadLimit, and on one that is neither a WOFF2 nor a TrueType
// font.
std::string readPageFont(const std::string& path);

// The bytes of a .ans or .asc with the SAUCE record the board asks for
// (sauce=yes): titled `title`, by the board, dated `date` (CCYYMMDD);
// `bytes` unchanged otherwise and for a .rip.
std::string withBoardSauce(std::string bytes, ArtForm form, const OwnSettings& own, const Settings& settings,
                           const char* title, const std::string& date);

// Today's local date as CCYYMMDD.
std::string localDateText();

}  // namespace briskole
