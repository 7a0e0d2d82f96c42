#pragma once
// The three last-caller bulletins, each as the bytes of its file.

#include <string>
#include <string_view>

#include "caller/caller_fields.h"
#include "config/settings.h"

namespace briskole {

// ripBulletin and asciiBulletin fail (Failure) only when a blank count from
// `centerPad` overflows; ansiBulletin, which counts no blanks, never fails.
std::string ripBulletin(const Settings& settings, const CallerFields& fields);
std::string ansiBulletin(const Settings& settings, const CallerFields& fields);
std::string asciiBulletin(const Settings& settings, const CallerFields& fields);

class BulletinWriter;
// The board's name as the RIPscrip scenes draw it in their title box:
// `centerPad` blanks (as spaces() counts them) and the name, cut where its
// ink would leave the box, then escaped. Fails as spacesRounded does.
void writeRipBoardName(BulletinWriter& out, std::string_view bbsName, float centerPad);

}  // namespace briskole
