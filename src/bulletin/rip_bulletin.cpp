// The RIPscrip scene: a framed panel with the board's name, the caller's
// fields, a Continue button and the credit line.

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {

std::string ripBulletin(const Settings& settings, const CallerFields& f) {
  // The caller's texts are made harmless as they are written.
  BulletinWriter out;
  out.reserve(1024);
  out.line("\f");
  out.line("!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H86Y|c0B|S0B02|F695Y0D");
  out.line("!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@5A11The Last Caller To|c0D");
  out.writeText("!|Y03000100|@5V1V");
  out.spacesRounded(f.centerPad);
  out.writeRipEscaped(settings.bbsName);
  out.line("|c09|R182X9Q3L|B192Y9P3K");
  out.line("!|RB22XGR3L|RB245GR4T|BB32YGQ3K|BB346GQ4S|R18459Q4T|R185A9Q5Y");
  out.line("!|RB25AGR5Y|B19469P4S|B195B9P5X|BB35BGQ5X|c0E|Y01000100|@1E2XWas :");
  out.line("!|@B72XBPS Rate : |@1D45From :|@B645Caller # :");
  out.writeText("!|@1F5AWas ");
  out.writeRipHarmless(f.firstName);
  out.line(" a new user?|@B55ALogged On :|c0B");
  out.writeText("!|@2X2X");
  out.writeRipHarmless(f.callerName);
  out.writeText("|@E72X");
  out.ripSpeed(f, "##,###");
  out.writeText("|@DV45");
  out.numberText(f.callerNumber);
  out.endLine();
  out.writeText("!|@3C45");
  out.writeRipHarmless(f.location);
  out.writeText("|@7S5A");
  out.writeRipEscaped(f.newUserYesNo);
  out.writeText("|@E85A");
  out.writeRipHarmless(f.logonTime);
  out.line("|Y06000100");
  out.line("!|1B00000201DS0209000B080300000F07000000|1U7369AP6T0000<>Continue<>y");
  out.line("!|c08|Y02000500|@0K6YCreated by - BRISKOLE v1.20 - By Kestrune|#|#|#");
  if (wantsPause(settings)) out.line("%PA");
  return out.release();
}

}  // namespace briskole
