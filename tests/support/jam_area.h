#pragma once
// JAM echo areas for tests: an empty one as a tosser creates it, a post
// for it, and the FTN lab with its reader of JAM bases, when it is there.

#include <string>

#include "caller/jam_base.h"

namespace briskole::testing {

// A post of the board's InterBBS record, as a run makes it, from
// 21:1/100 with `text`.
JamPost ilcJamPost(std::string text = "hello\r");

// Creates <base>.jhr (the 1024-byte base header alone), .jdt, .jdx and .jlr.
void makeJamArea(const std::string& base);

// The FTN lab's directory (the one beside the source tree, else
// /work/shared/ftn-lab), or "" when there is none.
std::string ftnLabDir();

// Runs the lab's reader over `base` with --check, when the lab and python3
// are there: its standard error (what it found wrong), or nullopt-like
// "(no reader)" when it can not be run.
std::string jamReadCheck(const std::string& base);

inline constexpr char kNoJamReader[] = "(no reader)";

}  // namespace briskole::testing
