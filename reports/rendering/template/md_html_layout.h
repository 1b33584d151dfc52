#pragma once
// TMDHtmlLayout: an HTML template document ("mda.html"): the template text
// with its macros, the universe and the conditions of the one query that
// feeds it, and measures kept with the document (read and written, never
// rendered). As a drag source it offers no item of its own; as a drop
// target it takes a data item and puts its macro at the caret.
//
// Document XML, declared "iso-8859-1"; the bytes are the system's 8-bit
// text, read and written as they are, so every byte of the template comes
// back unchanged:
//   <root>
//     <template universe="file name without folder">the template text</template>
//     <conditions>...</conditions>            the condition list's element form
//     <measures><measure name= caption= expression=/>...</measures>
//                                             any child element name is read
//   </root>
// A missing element is skipped. No DTD, entities or network are read.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dimmod/md_condition.h"
#include "dimmod/md_universe.h"
#include "platform/controls/custom_control.h"
#include "platform/core/stream.h"
#include "reports/model/md_page_item_info.h"
#include "reports/rendering/template/html_template_editor.h"
#include "reports/rendering/template/html_template_parser.h"

namespace kuv::Reports {

struct TMeasure {
  std::string Name;
  std::string Caption;
  std::string Expression;
};
using TMeasureList = std::vector<TMeasure>;

class TMDHtmlLayout : public TCustomControl, public IMDPageItemInfo, public IMDDragable {
 public:
  using TChangeEvent = std::function<void(TMDHtmlLayout& sender)>;

  TMDHtmlLayout();
  ~TMDHtmlLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDHtmlLayout, IMDPageItemInfo, IMDDragable>(this, iid, obj);
  }
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

  // Reads the document from the stream's position to its end.
  void LoadFromStream(TStream& stream);
  void LoadFromBytes(const std::string& bytes);
  void SaveToStream(TStream& stream);
  std::string SaveToBytes();

  // The editor's text := text, parsed, then the change event.
  void SetText(const std::string& text);
  std::string GetText() const { return editor_.Text(); }
  // Not owned; a universe the document made for itself is freed.
  void SetUniverse(MDModel::TMDUniverse* universe);
  MDModel::TMDUniverse* Universe() const { return universe_; }
  // The universe's file name without folder ("" without a universe).
  std::string UniverseFileName() const;

  THtmlTemplateEditor& Editor() { return editor_; }
  const THTMLTemplateParser& Parser() const { return parser_; }
  MDModel::TMDConditionList& Conditions() { return conditions_; }
  TMeasureList& Measures() { return measures_; }
  TChangeEvent OnChange;
  // The dimension member the renderer adds for the recipient's address
  // (empty: none).
  std::string ReceiverExpression;

  // IMDPageItemInfo: nothing of its own to drag.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t) override { return {}; }
  void EndDrag(const std::string&, bool) override {}
  // IMDDragable (screen coordinates): a source with a first item is
  // accepted and the visible caret follows the pointer; the drop puts
  // "{$" + name + "}" at the caret as one undoable insert, tells the source
  // (the item was copied, not moved) and focuses the editor.
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDHtmlLayout");
    TCustomControl::AddClassNames(names);
  }

 private:
  void MoveCaret(int32_t x, int32_t y);

  THtmlTemplateEditor editor_;
  MDModel::TMDConditionList conditions_;
  TMeasureList measures_;
  THTMLTemplateParser parser_;
  MDModel::TMDUniverse* universe_ = nullptr;
  std::unique_ptr<MDModel::TMDUniverse> ownUniverse_;
};

}  // namespace kuv::Reports
