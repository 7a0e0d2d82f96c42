/*
 * Walks README.md line by line, collects the fenced blocks that match both language and marker,
 * and insists on exactly one, so that an ambiguous marker fails the test.
 */
#include "support/readme.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "support/golden.h"

namespace briskole::testing {

std::string readmeBlock(std::string_view language, std::string_view marker) {
  std::string readme = readSourceFile("README.md");
  std::vector<std::string> found;
  std::string block;
  std::size_t indent = 0;
  bool inside = false;
  bool taken = false;  // the block is in `language`
  for (std::size_t start = 0; start < readme.size();) {
    // Without a final LF, find() gives npos; the minimum makes the last line end at the end of the
    // file.
    std::size_t end = std::min(readme.find('\n', start), readme.size());
    std::string line = readme.substr(start, end - start);
    start = end + 1;
    std::size_t text = line.find_first_not_of(' ');
    bool fence = text != std::string::npos && line.compare(text, 3, "```") == 0;
    if (!inside && fence) {
      inside = true;
      indent = text;
      taken = line.substr(text + 3) == language;
      block.clear();
    } else if (inside && fence && text == indent) {
      inside = false;
      if (taken && block.find(marker) != std::string::npos) found.push_back(block);
    } else if (inside) {
      // Removes as many characters as the opening fence was indented. A shorter line, such as an
      // empty one in a block indented by 3, becomes empty, where substr() would otherwise throw.
      block += line.substr(std::min(indent, line.size())) + "\n";
    }
  }
  if (found.size() != 1) {
    throw std::runtime_error("README.md has " + std::to_string(found.size()) + " blocks in \"" +
                             std::string(language) + "\" that hold \"" + std::string(marker) + "\"");
  }
  return found.front();
}

}  // namespace briskole::testing
