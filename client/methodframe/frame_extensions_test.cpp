/*
 * Feeds one list with a good name, a refused one, an empty one and one that throws, and checks
 * which modules load and which boxes appear. The boxes go to a recorder instead of the screen.
 */
#include "client/methodframe/frame_extensions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/text/cp1252.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {
namespace {

std::vector<std::string> extensionBoxes;

int32_t NoteExtensionBox(const std::string& text, const std::string& caption, uint32_t) {
  extensionBoxes.push_back(caption + ": " + text);
  return 1;
}

TEST(FrameExtensionsTest, MissingModuleShowsItsBoxAndTheOthersStillLoad) {
  TMessageBoxProc previous = MessageBoxRoutine().Exchange(&NoteExtensionBox);
  extensionBoxes.clear();
  std::vector<std::string> loaded;
  // Blanks around the names and the empty entry between the two semicolons must leave no trace:
  // two modules load, two are reported, in list order.
  LoadFrameExtensions(" vendas.mfe ;falta.mfe;; erro.mfe;clientes.mfe ", [&](const std::string& module) {
    if (module == "erro.mfe") throw std::runtime_error("broken");
    if (module == "falta.mfe") return false;
    loaded.push_back(module);
    return true;
  });
  // Put back before the checks, so later tests get the previous routine.
  MessageBoxRoutine().Exchange(previous);
  EXPECT_EQ((std::vector<std::string>{"vendas.mfe", "clientes.mfe"}), loaded);
  EXPECT_EQ((std::vector<std::string>{std::string("Error: Extensão ( falta.mfe ) não pode ser carregada !"_w),
                                      std::string("Error: Extensão ( erro.mfe ) não pode ser carregada !"_w)}),
            extensionBoxes);
}

}  // namespace
}  // namespace kuv
