/*
 * Looks up the items of one command group by name, ignoring case. Value and ValueDef both search
 * through Find, so they agree on what is absent and differ only in the answer: an ESyntaxError, or
 * the caller's default.
 */
#include "client/ui/cmdlist/cmd_list_parser.h"
#include "platform/text/ansi_case.h"

namespace kuv {

bool TcmdGroup::IsNamed(const std::string& name) const { return AnsiSameText(Name, name); }

int TcmdGroup::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (AnsiSameText(Items[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

const TcmdItem* TcmdGroup::Find(const std::string& name) const {
  // With no items or several, an empty name goes through the ordinary search instead.
  if (name.empty() && Items.size() == 1) return Items.front().get();
  const int index = IndexOf(name);
  return index < 0 ? nullptr : Items[static_cast<size_t>(index)].get();
}

std::string TcmdGroup::Value(const std::string& name) const {
  const TcmdItem* item = Find(name);
  if (item == nullptr) throw ESyntaxError("Parameter \"" + name + "\" not found");
  return item->Value;
}

std::string TcmdGroup::ValueDef(const std::string& name, const std::string& def) const {
  const TcmdItem* item = Find(name);
  return item == nullptr ? def : item->Value;
}

}  // namespace kuv
