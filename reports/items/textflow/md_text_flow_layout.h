#pragma once
// TMDTextFlowLayout: the free-text item of a report page ("textflow"): a
// block of formatted text in which data fields stand as «expression». It
// keeps the rich text (RTF) and the display text RtfToHtml makes of it,
// which the designer paints and the renderer fills in. Its item list holds
// one layout item per field marker, in text order. The editor is made on
// first need; the item's height follows its content.
//
// XML: the flow's own content, then
//   content   one CDATA section with the rich text; any other first
//             content raises "Invalid class typecast: ..."
#include <memory>
#include <string>

#include "platform/controls/timer.h"
#include "reports/items/textflow/rich_edit_fix.h"
#include "reports/model/md_page_flow_layout.h"

namespace kuv::Reports {

class TMDTextFlowLayout : public TMDPageFlowLayout, public IMDTextFormat {
 public:
  static constexpr int32_t kEmptyHeight = 50;

  TMDTextFlowLayout();
  ~TMDTextFlowLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return TMDPageFlowLayout::AddRef(); }
  int32_t Release() override { return TMDPageFlowLayout::Release(); }

  // IMDTextFormat: the editor's paragraph alignment; text always wraps.
  TTextAlignment GetAlignment() override;
  bool GetWordWrap() override { return true; }
  void SetWordWrap(bool) override {}
  void SetAlignment(TTextAlignment value) override;

  // The flow's operations.
  void StylesChanged() override;
  void Changed() override {}
  void AdjustSize() override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  std::string GetTypeName() override { return "textflow"; }
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

  const std::string& RichText() const { return richText_; }
  const std::string& DisplayText() const { return displayText_; }
  // The editor, made on first need, as large as the item.
  TRichEditFix& Editor();
  bool HasEditor() const { return editor_ != nullptr; }
  // The editor's content becomes the rich text and the display text.
  void SaveEditor();
  // Rebuilds the item list from the editor's field markers.
  void SyncItems();
  // The field at the editor's caret becomes the selected item; the data
  // style takes the selection's format and the page hears of the flow.
  void SelectFieldAtCaret();
  TTimer& SelectionTimer() const { return *selectionTimer_; }

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDTextFlowLayout");
    TMDPageFlowLayout::AddClassNames(names);
  }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  void SetRichText(std::string rich);
  void EditorExit();
  void EditorResize(int32_t height);
  bool Selected();
  int32_t DisplayHeight();

  std::string richText_;
  std::string displayText_;
  TRichEditFix* editor_ = nullptr;
  TTimer* selectionTimer_;
};

}  // namespace kuv::Reports
