#include "config/board_settings.h"

#include "base/failure.h"

namespace briskole {

BoardSettings readBoardSettings(FileHandle& file) {
  BoardSettings board;
  ItemReader::Rest rest;
  board.settings = readSettings(file, &rest);
  board.own = withFile(file.path(), [&] { return parseOwnSettings(rest.bytes, rest.firstLine); });
  if (!board.own.list.empty() && board.own.list == board.settings.bulletinBase) {
    fail(file.path(), "read", "the list has the bulletins' own name \"" + board.own.list + "\"");
  }
  return board;
}

}  // namespace briskole
