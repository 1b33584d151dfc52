/*
 * Splits a list of module names and calls load for each, turning a false answer or a standard
 * exception into one message box. A failure never ends the loop, so later modules get their turn.
 */
#include "client/methodframe/frame_extensions.h"

#include <exception>
#include <sstream>

#include "platform/text/cp1252.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {
std::string TrimmedExtensionName(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // A text of blanks alone gives an empty name, which the caller skips.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
}  // namespace

void LoadFrameExtensions(const std::string& list, const std::function<bool(const std::string& module)>& load) {
  std::istringstream names(list);
  std::string name;
  while (std::getline(names, name, ';')) {
    name = TrimmedExtensionName(name);
    if (name.empty()) continue;
    bool loaded = false;
    try {
      // An exception counts as a false answer, so both share the message below.
      loaded = load(name);
    } catch (const std::exception&) {
      loaded = false;
    }
    if (!loaded)
      MessageBox(std::string("Extensão ( "_w) + name + std::string(" ) não pode ser carregada !"_w), "Error",
                 MB_OK | MB_ICONERROR);
  }
}

}  // namespace kuv
