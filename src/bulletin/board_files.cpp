#include "bulletin/board_files.h"

#include <array>

#include "base/failure.h"
#include "base/files.h"
#include "base/platform.h"
#include "bulletin/board_directory.h"
#include "bulletin/bulletins.h"
#include "bulletin/date_codes.h"
#include "bulletin/html_page.h"
#include "bulletin/ilc_list.h"
#include "bulletin/json_feed.h"

namespace briskole {
namespace {

// The link from the page at `page` to the feed at `feed`: the feed's name
// when the two are in one directory, as their paths spell it; else none,
// since a web site need not hold the page's directory's neighbours.
std::string feedLink(const std::string& page, const std::string& feed) {
  if (feed.empty()) return "";
  std::string pageDir, feedDir, pageName, feedName;
  splitPath(page, pageDir, pageName);
  splitPath(feed, feedDir, feedName);
  return pageDir == feedDir ? feedName : "";
}

// The .ans file of `type` among those made, if it was.
std::optional<std::string_view> madeDisplay(const MadeFiles& made, BoardFileType type) {
  for (std::size_t i = 0; i < made.files.size() && i < made.bytes.size(); ++i) {
    if (made.files[i].kind->type == type && made.files[i].form == ArtForm::ans) return made.bytes[i];
  }
  return std::nullopt;
}

// The forms are indexed in the order of kArtForms.
static_assert(kArtForms[0] == ArtForm::rip && kArtForms[1] == ArtForm::ans && kArtForms[2] == ArtForm::asc);

std::string bulletinBase(const BoardSettings& board) { return board.settings.bulletinBase; }
std::string listBase(const BoardSettings& board) { return board.own.list; }
std::string feedPath(const BoardSettings& board) { return board.own.json; }
std::string interbbsBase(const BoardSettings& board) { return board.own.ilc.list; }
std::string boardsBase(const BoardSettings& board) { return board.own.ilc.boards; }
std::string pagePath(const BoardSettings& board) { return board.own.html; }
std::string historyPath(const BoardSettings& board) {
  return keepsHistory(board.own) ? std::string(kHistoryFileName) : std::string();
}

}  // namespace

// A kind of file: where the board names it, what makes it and the title of
// its SAUCE record (nullptr: none).
struct BoardFileMaker::Rows {
  struct Row {
    BoardFileKind kind;
    std::string (*path)(const BoardSettings& board);  // with forms, without the extension; empty: none
    std::string (BoardFileMaker::*make)(ArtForm form, const MadeFiles& before) const;
    const char* sauceTitle;
  };
  // In the order a run writes them: the page after the displays it shows,
  // the history last, since nothing makes it again.
  static constexpr std::array<Row, 7> kAll = {{
      {{BoardFileType::bulletins, "bulletin", nullptr, true}, bulletinBase, &BoardFileMaker::bulletin,
       "Last caller"},
      {{BoardFileType::list, "list", "list", true}, listBase, &BoardFileMaker::list, "Last callers"},
      {{BoardFileType::feed, "JSON feed", "json", false}, feedPath, &BoardFileMaker::feed, nullptr},
      {{BoardFileType::interbbs, "InterBBS list", "ilclist", true}, interbbsBase, &BoardFileMaker::interbbs,
       "InterBBS callers"},
      {{BoardFileType::boards, "board directory", "ilcboards", true}, boardsBase, &BoardFileMaker::boards,
       "InterBBS boards"},
      {{BoardFileType::page, "web page", "html", false}, pagePath, &BoardFileMaker::page, nullptr},
      {{BoardFileType::history, "history", nullptr, false}, historyPath, &BoardFileMaker::history, nullptr},
  }};
};

bool keepsHistory(const OwnSettings& own) {
  return !own.list.empty() || !own.json.empty() || !own.html.empty() || own.ilc.post;
}

std::vector<BoardFile> boardFiles(const BoardSettings& board) {
  std::vector<BoardFile> files;
  files.reserve(15);
  for (const BoardFileMaker::Rows::Row& row : BoardFileMaker::Rows::kAll) {
    std::string path = row.path(board);
    if (path.empty()) continue;
    // Each file is made where the list keeps it.
    if (!row.kind.forms) {
      BoardFile& file = files.emplace_back();
      file.kind = &row.kind;
      file.form = ArtForm::asc;
      file.path = std::move(path);
      continue;
    }
    for (ArtForm form : kArtForms) {
      BoardFile& file = files.emplace_back();
      file.kind = &row.kind;
      file.form = form;
      file.path.reserve(path.size() + 4);
      file.path.append(path).append(".").append(artExtension(form));
    }
  }
  return files;
}

void checkBoardFileNames(const BoardSettings& board) {
  for (const BoardFileMaker::Rows::Row& row : BoardFileMaker::Rows::kAll) {
    if (row.kind.type == BoardFileType::history) continue;
    std::string base = row.path(board);
    // The bulletins are always written; the others only when set.
    if (base.empty() && row.kind.setting != nullptr) continue;
    if (!base.empty() && !kPathStyle.isSeparator(base.back())) continue;
    std::string what = row.kind.what;
    Failure failure(base.empty() ? std::string(kSettingsFileName) : base, "name the " + what,
                    "the " + what + " name is empty or ends in \"" + std::string(1, base.empty() ? '/' : base.back()) +
                        "\"");
    // CONFIG writes the four settings only.
    if (row.kind.setting != nullptr) {
      throw failure.withFix("edit the " + std::string(row.kind.setting) + "= line; CONFIG keeps it");
    }
    throw failure;
  }
}

BoardFileMaker::BoardFileMaker(const BoardInputs& inputs, std::vector<std::string>& notices) : in_(inputs) {
  const Settings& settings = in_.board->settings;
  const OwnSettings& own = in_.board->own;
  // Only the codes that the sysop's bulletins show are made.
  CallerCodes wanted = 0;
  for (const std::optional<ArtTemplate>& art : in_.art.bulletins) {
    if (art) wanted |= callerCodesIn(*art);
  }
  if (wanted != 0) {
    bulletinCodes_ = callerArtValues(settings, in_.fields, wanted);
    addDateCodes(bulletinCodes_, own, in_.seen, in_.seenKnown, wanted);
  }
  const bool withPage = !own.html.empty();
  if (own.list.empty() && !withPage) return;
  const bool drawn = in_.art.lists[0] || in_.art.lists[1] || in_.art.lists[2];
  // The page's table shows the speed and the new-user word as the built-in
  // list does, of the same callers.
  const bool builtIn = withPage || !in_.art.lists[0] || !in_.art.lists[1] || !in_.art.lists[2];
  if (builtIn) cells_.reserve(in_.listed.size());
  if (withPage) pageCallers_.reserve(in_.listed.size());
  if (drawn) listedFields_.reserve(in_.listed.size());
  listedSeen_.reserve(in_.listed.size());
  // A record in the history whose speed can not be shown is left out of the
  // list, with a notice, rather than keeping every list from being written
  // until it has aged out; that is decided by the speed alone, so a list
  // drawn only by the sysop makes no cells.
  for (const ListedCaller& caller : in_.listed) {
    try {
      // Each of these fails on the speed as bpsRateOf does, so either both
      // are kept or neither.
      if (drawn) {
        CallerFields& derived = listedFields_.emplace_back();
        try {
          deriveCallerFields(caller.record, settings, derived, own.speedLabels);
        } catch (const Failure&) {
          listedFields_.pop_back();
          throw;
        }
      }
      if (builtIn) {
        cells_.push_back(listCells(caller.record, own.speedLabels));
      } else if (!drawn) {
        bpsRateOf(caller.record);
      }
      listedSeen_.push_back(caller.seen);
      if (withPage) pageCallers_.push_back(caller);
    } catch (const Failure& failure) {
      // Without a list there is no list to tell of it: the page's table
      // goes without that caller.
      if (own.list.empty()) continue;
      notices.push_back(std::string(kHistoryFileName) + ": caller " + std::to_string(caller.record.callerNumber) +
                        " left out of the list: " + failure.reason());
    }
  }
  if (!drawn) return;
  // The callers' codes are reckoned once for the three forms, and only
  // those that the sysop's middles show.
  CallerCodes listWanted = 0;
  for (const std::optional<ListArt>& art : in_.art.lists) {
    if (art) listWanted |= callerCodesIn(art->mid);
  }
  listCodes_ = listCallerArtValues(settings, listedFields_, listWanted,
                                   [&](ArtValues& values, const CallerFields&, std::size_t position) {
                                     std::int64_t moment = listedSeen_[position - 1];
                                     addDateCodes(values, own, moment, moment != kUnknownMoment, listWanted);
                                   });
  listEnds_ = listEndArtValues(settings, listCodes_.size());
}

std::string BoardFileMaker::bytes(const BoardFile& file, const MadeFiles& before) const {
  for (const Rows::Row& row : Rows::kAll) {
    if (&row.kind != file.kind) continue;
    std::string made = (this->*row.make)(file.form, before);
    if (row.sauceTitle == nullptr) return made;
    return withBoardSauce(std::move(made), file.form, in_.board->own, in_.board->settings, row.sauceTitle,
                          in_.sauceDate);
  }
  fail(file.path, "write", "not a file of this board");
}

std::string BoardFileMaker::bulletin(ArtForm form, const MadeFiles&) const {
  const BoardInputs& in = in_;
  const Settings& settings = in.board->settings;
  const std::optional<ArtTemplate>& art = in.art.bulletins[static_cast<std::size_t>(form)];
  if (art) return artBulletin(*art, form, settings, bulletinCodes_);
  std::string (*const writers[])(const Settings&, const CallerFields&) = {ripBulletin, ansiBulletin, asciiBulletin};
  return withFile(kSettingsFileName,
                  [&] { return writers[static_cast<std::size_t>(form)](settings, in.fields); });
}

std::string BoardFileMaker::list(ArtForm form, const MadeFiles&) const {
  const BoardInputs& in = in_;
  const Settings& settings = in.board->settings;
  const std::optional<ListArt>& art = in.art.lists[static_cast<std::size_t>(form)];
  if (art) return artListOfCodes(*art, form, settings, listCodes_, listEnds_);
  return listFile(kLastCallersList, form, settings, cells_);
}

std::string BoardFileMaker::feed(ArtForm, const MadeFiles&) const {
  const BoardInputs& in = in_;
  return jsonFeed(in.board->settings.bbsName, in.history.changed, in.listed,
                  in.board->own.ilc.boards.empty() ? nullptr : &in.ilcBoards, in.board->own.speedLabels);
}

std::string BoardFileMaker::interbbs(ArtForm form, const MadeFiles&) const {
  return ilcListFile(in_.art.interbbs[static_cast<std::size_t>(form)], form, in_.board->settings, in_.ilcEntries);
}

std::string BoardFileMaker::boards(ArtForm form, const MadeFiles&) const {
  return boardDirectoryFile(in_.art.boards[static_cast<std::size_t>(form)], form, in_.board->settings, in_.ilcBoards);
}

std::string BoardFileMaker::page(ArtForm, const MadeFiles& before) const {
  const OwnSettings& own = in_.board->own;
  BoardPage page;
  page.bbsName = in_.board->settings.bbsName;
  page.bulletin = madeDisplay(before, BoardFileType::bulletins).value_or("");
  page.list = madeDisplay(before, BoardFileType::list);
  page.interbbs = madeDisplay(before, BoardFileType::interbbs);
  page.callers = pageCallers_;
  page.cells = cells_;
  page.updated = in_.history.changed;
  const std::string link = feedLink(own.html, own.json);
  page.feedLink = link;
  page.font = in_.pageFont;
  return boardPage(page);
}

std::string BoardFileMaker::history(ArtForm, const MadeFiles&) const { return historyBytes(in_.history); }

}  // namespace briskole
