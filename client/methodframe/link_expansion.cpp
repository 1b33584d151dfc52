/*
 * Expands the command list behind a link's first "&" by letting the parser ask a callback for each
 * variable, then joins the untouched head and the parser's text.
 */
#include "client/methodframe/link_expansion.h"

#include "client/ui/cmdlist/cmd_list_parser.h"
#include "platform/data/field.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {
constexpr std::string_view kLinkDataPrefix = "data.";
}  // namespace

std::string ExpandLinkText(const std::string& text, const std::function<TField*(const std::string& name)>& fieldOf) {
  const size_t amp = text.find('&');
  if (amp == std::string::npos || text.find("pointer&") != std::string::npos) return text;
  TcmdListParser parser;
  parser.OnGetVariable = [&fieldOf](TcmdListParser&, const std::string& name, bool& handled, std::string& value) {
    // A bare "data." names no field and is not taken as data.
    const bool isData =
        name.size() > kLinkDataPrefix.size() && SameTextAscii(name.substr(0, kLinkDataPrefix.size()), kLinkDataPrefix);
    TField* field = isData ? fieldOf(name.substr(kLinkDataPrefix.size())) : nullptr;
    // Unhandled names go back to the parser, which raises for them.
    if (field == nullptr) {
      handled = false;
      return;
    }
    if (field->IsNull()) throw Exception(field->DisplayLabel() + " sem valor determinado");
    value = field->DataType() == TFieldType::ftBoolean ? (field->AsVariant().ToBool() ? "1" : "0") : field->AsString();
  };
  parser.Parse(text.substr(amp + 1));
  std::string list;
  parser.GetText(list);
  // For "doc&id=1" amp is 3, so the head keeps four characters, the "&" included.
  return text.substr(0, amp + 1) + list;
}

}  // namespace kuv
