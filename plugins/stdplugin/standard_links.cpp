/*
 * Loads the standard link ids, one per line, into a set that StandardLinks keeps for the life of
 * the process.
 */
#include "plugins/stdplugin/standard_links.h"

#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/text_lines.h"

namespace kuv {

TStandardLinks ReadStandardLinks(const std::string& path) {
  TStandardLinks links;
  try {
    for (const std::string& line : SplitLines(ReadFileBytes(path))) links.insert(line);
  } catch (const std::exception&) {
    // Drops any ids inserted before the failure, so callers see a whole list or none.
    links.clear();
  }
  return links;
}

const TStandardLinks& StandardLinks() {
  static const TStandardLinks links = ReadStandardLinks(ProgramFolder() + "appmap/standard_html");
  return links;
}

}  // namespace kuv
