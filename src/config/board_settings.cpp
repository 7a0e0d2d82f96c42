#include "config/board_settings.h"

#include "base/failure.h"

namespace briskole {

BoardSettings readBoardSettings(FileHandle& file) {
  ItemReader::Rest rest;
  // Made in place, in this order: the own lines are the rest after the four.
  return BoardSettings{readSettings(file, &rest),
                       withFile(file.path(), [&] { return parseOwnSettings(rest.bytes, rest.firstLine); })};
}

}  // namespace briskole
