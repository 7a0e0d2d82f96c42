/*
 * Fixed answers for Windows, which has no systemd: no journal, no service.
 */
#include "base/journal_stream.h"

namespace briskole {

bool outputGoesToJournal() { return false; }

std::string ownService() { return ""; }

}  // namespace briskole
