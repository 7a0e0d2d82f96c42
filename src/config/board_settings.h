#pragma once
// A board's settings as briskole.cfg holds them: the four settings and
// BRISKOLE's own lines that follow them.

#include "base/files.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

struct BoardSettings {
  Settings settings;
  OwnSettings own;
  bool operator==(const BoardSettings&) const = default;
};

// Reads the board's settings from the open briskole.cfg, which stays open.
// Fails on a file that is corrupt, or whose own lines are, naming the line.
// (Files named twice are the update's to find: it compares where they lead.)
BoardSettings readBoardSettings(FileHandle& file);

}  // namespace briskole
