// The board's web page made by its composer from a board's files, for the
// browser's checks of .ci/web.sh:
//
//   briskole_page_driver board DIR [FONT]    the page of the board in DIR:
//       its BRISKOLE.CFG and briskole.his, and the .ans bulletin and lists
//       a run of the program wrote there; with FONT (a .woff2 or .ttf),
//       that font embedded for the screens
//   briskole_page_driver hostile TEXTS    the page of the hostile board;
//       TEXTS gets the texts it must show as text, one a line, each after
//       its kind and a tab: bbs, caller (a whole cell of the table) or
//       remote (in the InterBBS list)
//
// The page goes to standard output.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "config/own_settings.h"
#include "config/settings.h"
#include "support/web_page.h"

namespace {

using briskole::testing::PageFiles;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("can not read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string boardPage(const std::string& dir, const char* font) {
  PageFiles files;
  if (font != nullptr) files.font = read(font);
  files.settings = read(dir + "/BRISKOLE.CFG");
  files.history = read(dir + "/briskole.his");
  briskole::ItemReader reader{std::string_view(files.settings)};
  briskole::Settings settings = briskole::readSettingsFrom(reader);
  briskole::ItemReader::Rest rest = reader.restOfFile();
  briskole::OwnSettings own = briskole::parseOwnSettings(rest.bytes, rest.firstLine);
  files.bulletin = read(dir + "/" + settings.bulletinBase + ".ans");
  if (!own.list.empty()) files.list = read(dir + "/" + own.list + ".ans");
  if (!own.ilc.list.empty()) files.interbbs = read(dir + "/" + own.ilc.list + ".ans");
  files.feedLink = own.json;
  return pageOf(files);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string mode = argc >= 3 ? argv[1] : "";
    if (mode == "board" && argc <= 4) {
      std::cout << boardPage(argv[2], argc == 4 ? argv[3] : nullptr);
    } else if (mode == "hostile" && argc == 3) {
      briskole::testing::HostilePage hostile = briskole::testing::hostilePage();
      std::ofstream texts(argv[2], std::ios::binary);
      texts << "bbs\t" << hostile.bbsName << "\n";
      for (const std::string& text : hostile.callerTexts) texts << "caller\t" << text << "\n";
      for (const std::string& text : hostile.remoteTexts) texts << "remote\t" << text << "\n";
      if (!texts) throw std::runtime_error(std::string("can not write ") + argv[2]);
      std::cout << hostile.page;
    } else {
      std::cerr << "usage: briskole_page_driver board DIR [FONT] | hostile TEXTS\n";
      return 64;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
  } catch (const std::exception& failure) {
    std::cerr << "briskole_page_driver: " << failure.what() << "\n";
    return 1;
  }
}
