/*
 * Answers no without looking at JOURNAL_STREAM, even when it is set.
 */
#include "base/journal_stream.h"

namespace briskole {

bool outputGoesToJournal() { return false; }

}  // namespace briskole
