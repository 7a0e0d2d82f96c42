#pragma once
// The files a board's run writes, named in this one place: the bulletins,
// the lists of the last callers, the JSON feed, the InterBBS list, the
// board directory, the web page and the history, and the maker of each from
// what the run read. The run, CHECK, the name clashes, the cleanup of an
// earlier run's leftovers and CONFIG's warning of a missing directory all
// take the files from here.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bulletin/art_bulletins.h"
#include "bulletin/board_art.h"
#include "bulletin/list_bulletins.h"
#include "caller/caller_fields.h"
#include "caller/history.h"
#include "caller/interbbs.h"
#include "config/board_settings.h"

namespace briskole {

// The list, the feed, the web page and posting keep the history of the callers.
bool keepsHistory(const OwnSettings& own);

enum class BoardFileType { bulletins, list, feed, interbbs, boards, page, history };

// One kind of file of a board.
struct BoardFileKind {
  BoardFileType type;
  const char* what;     // as causes and CHECK name one: "bulletin", "list", ...
  const char* setting;  // the own line that names it ("list"); nullptr for CONFIG's bulletins and the history
  bool forms;           // <base>.rip, .ans and .asc; else the one file <base>
};

// One file of a board.
struct BoardFile {
  const BoardFileKind* kind;
  ArtForm form;  // ArtForm::asc for a kind without forms
  std::string path;
};

// The files of the board, in the order a run writes them, the history
// last: those the settings ask for (a kind whose path is not set has none).
// A new kind of file is a row of the table behind this, and its maker.
std::vector<BoardFile> boardFiles(const BoardSettings& board);

// Fails, naming the setting's path, when a file's name can not carry its
// extensions: the bulletins' name empty or ending in a separator, or that
// of a file of BRISKOLE's own lines (the fix then names its line).
void checkBoardFileNames(const BoardSettings& board);

// What a run read, from which each file is made.
struct BoardInputs {
  const BoardSettings* board = nullptr;
  CallerFields fields;     // the caller the bulletins show
  std::int64_t seen = 0;   // the moment that caller was first seen (UTC seconds)
  bool seenKnown = false;  // the moment is known
  BoardArt art;            // the sysop's templates
  History history;         // as the run leaves it
  // The callers the lists and the feed show, newest first, the hidden ones
  // left out, at most the list's count (one without a list).
  std::vector<ListedCaller> listed;
  // The InterBBS list's entries, newest first, at most ilccount.
  std::vector<IlcEntry> ilcEntries;
  // The boards of the area's entries, the one seen last first.
  std::vector<IlcBoard> ilcBoards;
  std::string sauceDate;  // CCYYMMDD, for sauce=yes
  std::string pageFont;   // the htmlfont= file's bytes; empty without one
};

// The files of a board made so far in a run, in the order of boardFiles,
// and the bytes of each.
struct MadeFiles {
  std::span<const BoardFile> files;
  std::span<const std::string> bytes;
};

// Makes the bytes of each file of a board from `inputs`, which it keeps by
// reference. What the files of several forms share (the codes of the
// callers, the cells of the lists) is reckoned once, here; a listed caller
// whose speed can not be shown is left out of the lists, with a line in
// `notices`.
class BoardFileMaker {
 public:
  BoardFileMaker(const BoardInputs& inputs, std::vector<std::string>& notices);
  // The bytes of `file`, SAUCE included where the board asks for it;
  // `before` are the files made before it, which the web page shows.
  // Fails as the writers do (a bulletin's blanks that overflow).
  std::string bytes(const BoardFile& file, const MadeFiles& before = {}) const;

 private:
  // The kinds' table, which names each kind's maker below.
  struct Rows;
  friend std::vector<BoardFile> boardFiles(const BoardSettings& board);
  friend void checkBoardFileNames(const BoardSettings& board);
  // The makers, one a kind: the file of `form` (any, for a kind without
  // forms), before SAUCE.
  std::string bulletin(ArtForm form, const MadeFiles& before) const;
  std::string list(ArtForm form, const MadeFiles& before) const;
  std::string feed(ArtForm form, const MadeFiles& before) const;
  std::string interbbs(ArtForm form, const MadeFiles& before) const;
  std::string boards(ArtForm form, const MadeFiles& before) const;
  std::string page(ArtForm form, const MadeFiles& before) const;
  std::string history(ArtForm form, const MadeFiles& before) const;

  const BoardInputs& in_;
  ArtValues bulletinCodes_;
  // The listed callers as the lists show them: with cells for the built-in
  // lists and the web page, their fields and moments for the sysop's art.
  std::vector<ListCells> cells_;
  // With a web page, the listed callers the lists show, as cells_ does.
  std::vector<ListedCaller> pageCallers_;
  std::vector<CallerFields> listedFields_;
  std::vector<std::int64_t> listedSeen_;
  std::vector<ArtValues> listCodes_;
  ArtValues listEnds_;
};

}  // namespace briskole
