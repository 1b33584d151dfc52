#pragma once
// TMDOCustomDataEdit: the settings editor of dashboard items. The item
// declares fields (text, numbers, lists to pick one or several entries
// from), hands their values over by name, and gets them back as texts
// when the user follows "OK"; "Cancelar" leaves them.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/ui/dm_panel.h"
#include "reports/dashboards/items/item_settings.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
class TCustomMethodFrame;
class TkuvMethodFrame;
class TkuvMethodView;
class TkuvRecordset;
class TLink;
class TLinkList;
}  // namespace kuv

namespace kuv::Reports {

// The entries of a list field: (key, caption), filled for the owner.
using TListFieldFiller = std::function<void(TComponent* owner, TSettingEntries& list)>;

// The lookup text of a list field: "list:" then 'key','caption'; per entry,
// the captions with their caption macros expanded.
std::string ListLookupText(const TSettingEntries& entries);

class TMDOCustomDataEdit : public TdmPanel {
 public:
  TMDOCustomDataEdit();
  ~TMDOCustomDataEdit() override;

  // A visible field numbered with its position among the declared ones.
  TKUVSymbolDef& AddField(const std::string& name, const std::string& caption, const std::string& group,
                          char typeLetter, uint16_t size);
  // A text field whose value is chosen from the filler's entries; several
  // of them with multiSelect (a check list).
  TKUVSymbolDef& AddListField(const std::string& name, const std::string& caption, const std::string& group,
                              uint16_t size, bool multiSelect, TComponent* owner, const TListFieldFiller& filler);
  // Declares the fields, makes the record of their values (Values by name,
  // after OnLoadValues) and the form over it, ready to edit.
  void BuildEditor();
  void ShowEditor();
  // The link "OK": the form's edits posted, Values made the fields' texts, OnOK.
  void OKClick(TLink* link);
  // The link "Cancelar": OnCancel.
  void CancelClick(TLink* link);

  TkuvMethodView& MethodView() const { return *methodView_; }
  TkuvMethodFrame& Frame() const { return *frame_; }
  TLinkList& Links() const { return *links_; }
  // The record of the values; nil until the editor is built.
  TkuvRecordset* Record() const;
  TKUVSymbolDefs& Defs() { return defs_; }
  // The fields' values by name, as texts.
  std::map<std::string, std::string> Values;

  std::function<void(TMDOCustomDataEdit& editor)> OnDefineFields, OnLoadValues;
  std::function<void(TLink* link)> OnOK, OnCancel;
  std::function<void(TCustomMethodFrame& sender, const std::string& fieldName, bool& visible)> OnGetVisible;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDOCustomDataEdit");
    TdmPanel::AddClassNames(names);
  }

 private:
  std::unique_ptr<TkuvMethodView> methodView_;
  TkuvMethodFrame* frame_ = nullptr;
  TLinkList* links_ = nullptr;
  TKUVSymbolDefs defs_;
};

}  // namespace kuv::Reports
