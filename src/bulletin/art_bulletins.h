#pragma once
// The last-caller bulletin and the lists drawn by the sysop: templates
// (art_template.h) filled with the codes of the board and its callers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bulletin/art_template.h"
#include "caller/caller_fields.h"
#include "config/settings.h"

namespace briskole {

// The codes a caller's templates may hold, each a bit of CallerCodes in the
// order of kCallerCodeNames: the codes that the templates to be filled
// use, so that only those are made.
enum CallerCode : unsigned { bbsCode, nameCode, firstCode, fromCode, timeCode, newCode, wasCode, speedCode,
                             numberCode, posCode, dateCode, seenCode };
inline constexpr std::array<ArtKey, 12> kCallerCodeNames = {
    artKey("BBS"),   artKey("NAME"),   artKey("FIRST"), artKey("FROM"), artKey("TIME"), artKey("NEW"),
    artKey("WAS"),   artKey("SPEED"),  artKey("NUMBER"), artKey("POS"), artKey("DATE"), artKey("SEEN")};
using CallerCodes = std::uint64_t;
inline constexpr CallerCodes kEveryCallerCode = (CallerCodes{1} << kCallerCodeNames.size()) - 1;
constexpr bool wantsCode(CallerCodes wanted, CallerCode code) { return (wanted >> code & 1) != 0; }
// The caller codes that `art` uses.
CallerCodes callerCodesIn(const ArtTemplate& art);

// The codes of a caller: BBS, NAME, FIRST, FROM, TIME (the caller's texts
// made harmless), NEW ("Yep!"/"Nope"), WAS ("Was"/"Wasn't"), SPEED and
// NUMBER (through "###,###", without the leading blanks; SPEED the
// sysop's label for it instead, made harmless, where there is one); of
// them only those in `wanted`.
ArtValues callerArtValues(const Settings& settings, const CallerFields& fields,
                          CallerCodes wanted = kEveryCallerCode);
// The codes of a list's top and bottom: BBS and COUNT, the callers shown.
ArtValues listEndArtValues(const Settings& settings, std::size_t count);

// `art` followed by the BBS's pause code on a line of its own when the
// board asks for it (wantsPause), with a CR LF first when `art` does not
// end with a line end.
std::string withPauseCode(std::string art, const Settings& settings);

// The bulletin of `form` from its template, the pause code included.
std::string artBulletin(const ArtTemplate& art, ArtForm form, const Settings& settings, const ArtValues& codes);

struct ListArt {
  ArtTemplate top;  // empty when the board has none
  ArtTemplate mid;
  ArtTemplate bot;
};

// Adds codes of its own to the codes of a listed caller (`position` from 1,
// the newest).
using ListCodes = std::function<void(ArtValues& codes, const CallerFields& caller, std::size_t position)>;

// The codes of each of `callers` in a list, POS and `more`'s included, to
// fill the lists of several forms from one reckoning; of callerArtValues'
// and POS only those in `wanted`.
std::vector<ArtValues> listCallerArtValues(const Settings& settings, const std::vector<CallerFields>& callers,
                                           CallerCodes wanted = kEveryCallerCode, const ListCodes& more = {});
// The list of `form` from its templates and the codes of each entry shown
// (newest first): the top, the middle once for each entry, the bottom, and
// the pause code; the top and the bottom with listEndArtValues().
std::string artListOfCodes(const ListArt& art, ArtForm form, const Settings& settings,
                           const std::vector<ArtValues>& callerCodes);
// The same with the codes of the top and bottom, listEndArtValues() made
// once for the lists of every form.
std::string artListOfCodes(const ListArt& art, ArtForm form, const Settings& settings,
                           const std::vector<ArtValues>& callerCodes, const ArtValues& ends);

}  // namespace briskole
