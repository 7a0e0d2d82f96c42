#include "config/board_settings.h"

#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/platform.h"

namespace briskole {
namespace {

// One of kPathStyle's separators; a loop the compiler unrolls, where a
// find would be a call for each byte.
bool isSeparator(char c) {
  for (char separator : kPathStyle.separators) {
    if (c == separator) return true;
  }
  return false;
}

// `path` as the system reads it, for comparing: no empty or "." names, one
// separator between names, and on DOS paths one case.
std::string normalisedPath(const std::string& path) {
  std::string out;
  out.reserve(path.size() + 1);
  if (!path.empty() && isSeparator(path.front())) out = "/";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    std::string_view name = std::string_view(path).substr(start, end - start);
    if (!name.empty() && name != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += name;
    }
    start = end + 1;
  }
  if (kPathStyle.upperCase) std::transform(out.begin(), out.end(), out.begin(), upperCaseAscii);
  return out;
}

}  // namespace

BoardSettings readBoardSettings(FileHandle& file) {
  ItemReader::Rest rest;
  // Made in place, in this order: the own lines are the rest after the four.
  BoardSettings board{readSettings(file, &rest),
                      withFile(file.path(), [&] { return parseOwnSettings(rest.bytes, rest.firstLine); })};
  if (!board.own.list.empty() && normalisedPath(board.own.list) == normalisedPath(board.settings.bulletinBase)) {
    throw Failure(file.path(), "read", "the list has the bulletins' own name " + quoted(board.own.list))
        .withFix("edit the list= line; CONFIG keeps it");
  }
  const std::string& ilcList = board.own.ilc.list;
  if (!ilcList.empty()) {
    for (const std::string* other : {&board.settings.bulletinBase, &board.own.list}) {
      if (normalisedPath(ilcList) == normalisedPath(*other)) {
        throw Failure(file.path(), "read",
                      "the InterBBS list has the " + std::string(other == &board.own.list ? "list's" : "bulletins'") +
                          " own name " + quoted(ilcList))
            .withFix("edit the ilclist= line; CONFIG keeps it");
      }
    }
  }
  // The feed may not be written over a file that the run reads or writes.
  const std::string& json = board.own.json;
  if (!json.empty()) {
    std::vector<std::string> others = {file.path(), board.settings.lastonPath, kHistoryFileName};
    for (const std::string& base : {board.settings.bulletinBase, board.own.list, board.own.ilc.list}) {
      if (base.empty()) continue;
      for (const char* extension : {".rip", ".ans", ".asc"}) others.push_back(base + extension);
    }
    for (const std::string& other : others) {
      if (normalisedPath(json) == normalisedPath(other)) {
        throw Failure(file.path(), "read", "the JSON feed has the name of " + quoted(other))
            .withFix("edit the json= line; CONFIG keeps it");
      }
    }
  }
  return board;
}

}  // namespace briskole
