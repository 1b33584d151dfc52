/*
 * Builds the list of action items for one data object. BuildObjectActions follows the object's
 * link to a second interface, takes method names from its text lines and passes those that qualify
 * to a builder. The builder turns each method into items by kind and remembers the insert name and
 * change key, because the closing Finish step needs both to decide on a copy item or consult
 * items.
 */
#include "plugins/stdplugin/data_edit_actions.h"

#include "plugins/stdplugin/name_crc.h"
#include "plugins/stdplugin/text_replace.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/security/default_data_form.h"

namespace kuv {

namespace {

constexpr uint8_t kItemInsert = 3, kItemChange = 4, kItemDelete = 5, kItemRun = 6, kItemCopy = 13, kItemConsult = 14;

// Also serves as the search text when a change command is turned into its read-only form, so
// commands must embed exactly this string.
const std::string kCloseOnSubmit = "Option=" + Quoted("CloseOnSubmit");
const std::string kReadOnly = "Option=" + Quoted("ReadOnly");

std::string FirstAutoIncParam(TKUVInterface& intf) {
  TKUVInterfaceSymbolDefs& params = intf.ParamDefs();
  for (int i = 0; i < params.Count(); ++i)
    if (params.GetItem(i).DataType() == kTypeAutoInc) return params.GetItem(i).Name();
  return {};
}

// For method clientes.Cadastro, a listed clientes.Outro.Insere is dropped for its prefix, and an
// interface whose attribute byte is 0 is dropped whatever its prefix.
bool IsActionMethod(TKUVInterface& intf, const std::string& method) {
  return intf.GetAttribute1() != 0 && AnsiSameText(intf.Prefix(), method);
}

// Collects the object's items while the methods are walked.
class TActionBuilder {
 public:
  TActionBuilder(TObjectActions& out, const std::string& libraryName, const std::string& view)
      : out_(out), library_name_(libraryName), view_(view) {}

  void AddMethod(TKUVInterface& intf) {
    const std::string name = library_name_ + "." + intf.GetName();
    const std::string target = Quoted(intf.FullName());
    const std::string key = FirstAutoIncParam(intf);
    const std::string caption = intf.GetCaption().empty() ? intf.ShortName() : intf.GetCaption();
    switch (intf.Kind()) {
      case kIntfCreate:
        // If several insert methods are listed, the last one sets both this name and KeyField.
        insert_ = intf.FullName();
        out_.KeyField = key;
        Add(caption, NameCrcText("{" + name + "}"), view_ + "&Method=" + target + ",Option=" + Quoted("ClearOnSubmit"),
            kItemInsert);
        return;
      case kIntfUpdate: {
        // Returning before has_change_ is set makes a keyless change method count as absent in
        // Finish.
        if (key.empty()) return;
        const std::string command = view_ + "&Method=" + target + ";Key=data." + key + "," + kCloseOnSubmit;
        change_key_ = key;
        has_change_ = true;
        Add(caption, NameCrcText("{" + name + "}"), command, kItemChange);
        // The raw caption is passed, not the short-name fallback, so an empty one gives
        // "Consultar". The suffix in the hashed name sets this item's key text apart from that of
        // the change item, which shares the method.
        Add(ConsultCaption(intf.GetCaption()), NameCrcText("{" + name + "Consultar}"),
            ReplaceAll(command, kCloseOnSubmit, kReadOnly), kItemConsult);
        return;
      }
      case kIntfDelete:
        if (key.empty()) return;
        Add(caption, NameCrcText("{" + name + "}"),
            std::string(DefaultDataFormName()) + "&Method=" + target + ";Key=data." + key + "," + kCloseOnSubmit,
            kItemDelete);
        return;
      case kIntfList:
      case 8:
      case 14:
        Add(caption, NameCrcText("{" + name + "}"), name, kItemRun);
        return;
      default:
        return;
    }
  }

  // The copy item when both insert and change were found; without either,
  // a consult item per LINK group whose tag starts with "4".
  void Finish(const std::vector<TLinkGroup>& links) {
    // The copy item opens the insert method but loads its record through the change method's key,
    // hence the need for both.
    if (!insert_.empty() && has_change_) {
      Add("Copiar", NameCrcText("{" + insert_ + "Copiar}"),
          view_ + "&Method=" + Quoted(insert_) + ";Key=data." + change_key_ + ",Option=" + Quoted("CloseOnSubmit,IsCopy"),
          kItemCopy);
      return;
    }
    // An object with just one of the two gets neither a copy item nor consult items from the
    // links.
    if (!insert_.empty() || has_change_) return;
    for (const TLinkGroup& link : links)
      if (link.Tag.starts_with("4"))
        Add(ConsultCaption(link.Caption), NameCrcText("{" + link.Link + "Consultar}"),
            ReplaceAll(link.Link, kCloseOnSubmit, kReadOnly), kItemConsult);
  }

 private:
  void Add(const std::string& caption, const std::string& keyNumber, const std::string& action, uint8_t kind) {
    // ObjectCaption is copied at this moment, so it must be set before the first item is added.
    // Items start with the deny word.
    out_.Keys.push_back({.Caption = caption,
                         .KeyNumber = keyNumber,
                         .ObjectCaption = out_.ObjectCaption,
                         .Action = action,
                         .GrantWord = kDenyWord,
                         .Kind = kind});
  }

  TObjectActions& out_;
  const std::string& library_name_;
  const std::string& view_;
  std::string insert_;  // lib.name of the insert method
  bool has_change_ = false;
  std::string change_key_;
};

}  // namespace

std::string ConsultCaption(const std::string& caption) {
  // "Altera Cliente" becomes "Consulta Cliente"; the search is case-sensitive, so "ALTERA" gives
  // "Consultar".
  return caption.find("Altera") == std::string::npos ? "Consultar" : ReplaceAll(caption, "Altera", "Consulta");
}

TObjectActions BuildObjectActions(TKUVInterfaceLib& library, const std::string& libraryName, const std::string& method,
                                  const std::string& objectName, const std::string& view,
                                  const std::vector<TLinkGroup>& links) {
  TObjectActions out;
  out.ObjectName = objectName;
  std::vector<std::string> methods;
  const std::string link = library.InterfaceByName(method).LinkName();
  // Without a link the method list stays empty, the caller's object name is kept, and only Finish
  // can add items.
  if (!link.empty()) {
    TKUVInterface& linked = library.InterfaceByName(link);
    out.HasLink = true;
    out.LinkKeyParam = FirstAutoIncParam(linked);
    if (linked.GetAttribute1() != 0) out.ObjectCaption = linked.ShortName();
    out.ObjectName = library.Namespace() + "." + linked.ShortName();
    methods = linked.GetTextLines();
  }
  TActionBuilder builder(out, libraryName, view);
  for (const std::string& name : methods) {
    // A name of this library, else a full name (namespace first).
    TKUVInterface* intf = library.Lookup(name);
    // The registry is asked only after this library fails to find the name, so a short name
    // resolves locally first.
    if (intf == nullptr) intf = &KuvInterfacesInstance().InterfaceByName(name);
    if (IsActionMethod(*intf, method)) builder.AddMethod(*intf);
  }
  // Must follow the loop, since the insert and change methods may be listed in either order.
  builder.Finish(links);
  return out;
}

}  // namespace kuv
