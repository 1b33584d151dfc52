#pragma once
// TMDCustomFlowLayout: the base of every record-style layout ("ficha"): a
// control showing data items, optionally in groups, with a caption style, a
// data style, margins (pixels), a border style, conditions and the page
// break options of a report section. It answers the shared interfaces,
// merges item styles with conditional styles, reads and writes its XML and
// lets a designer select, move and drop items and groups. Descendants
// place and paint the items.
//
// The layout counts references: whoever creates it takes the first one,
// and releasing the last one frees it.
//
// XML, attributes and children in this order:
//   breakbefore, breakafter, keeptogether   "1"/"0"; missing or not a number reads 0
//   DistinctValues   "1"/"0"; missing reads 1; text that is no integer raises
//   margins          left, top, right, bottom
//   border           the border style
//   styles           children "caption" and "data"
//   groups, items    the groups and the data items
//   conditions       "condition" children
#include <functional>
#include <memory>
#include <string>

#include "dimmod/md_condition.h"
#include "platform/controls/custom_control.h"
#include "platform/values/variant.h"
#include "reports/model/md_border_style.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_drag_bridge.h"
#include "reports/model/md_group_data_item.h"
#include "reports/model/md_item_conditional_styles.h"
#include "reports/model/md_layout_item.h"
#include "reports/model/md_style_list.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

class TMDPageLayout;

// Style kinds of GetItemStyle.
inline constexpr int skCaption = 0;
inline constexpr int skData = 1;

class TMDCustomFlowLayout : public TCustomControl,
                            public IMDGroupInfoSource,
                            public IMDViewMode,
                            public IMDConditionalStyles,
                            public IMDDragable,
                            public IMDSerializable,
                            public IMDLayoutStyles,
                            public IMDSelectionStyles,
                            public IMDDataArea,
                            public IMDDataItemDragSource {
 public:
  // The layout takes the item list (CreateItemList of the class).
  explicit TMDCustomFlowLayout(std::unique_ptr<TMDLayoutList> items);
  ~TMDCustomFlowLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }
  int32_t RefCount() const { return refCount_; }

  // The layout's virtual operations.
  virtual void SelectionMoved();
  virtual void StylesChanged() {}
  virtual void PageChanged(TMDPageLayout*) {}
  virtual TMDPageLayout* GetPage() { return nullptr; }
  virtual void Changed() {}
  // Lays the layout out again at its size; nothing here.
  virtual void AdjustSize() {}
  virtual void AddDataItem(const std::string& expression, const std::string& caption, TPoint point,
                           int32_t groupPosition, int32_t listPosition);
  virtual void MoveDataItem(TMDCustomDataItem& item, TMDCustomDataItem& target, bool before);
  virtual void MoveGroup(TMDGroupDataItem& group, TMDGroupDataItem& target, bool before);
  virtual void RemoveDataItem(const std::string& expression);

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override { return IntfPtr<IMDRect>(margins_.get()); }
  IntfPtr<IMDRect> GetBoundsRect() override;
  void SetBoundsRect(IMDRect*) override {}
  IntfPtr<IMDRect> GetScreenRect() override;
  IntfPtr<IMDPageItem> GetParentItem() override;
  std::string GetTypeCaption() override { return "ficha"; }
  std::string GetTypeName() override { return "flow"; }
  uint8_t GetItemKind() override { return ikFlow; }
  void Invalidate() override { TCustomControl::Invalidate(); }
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  void Deselect() override { Invalidate(); }
  std::string GetName() override { return Name(); }
  // Checked by the page chain first.
  void SetName(const std::string& name) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    TControl::SetBounds(left, top, width, height);
  }
  TComponent* GetObject() override { return this; }
  void Delete() override {}
  IntfPtr<IMDPageItem> GetContainerItem() override { return containerItem_; }
  // Clearing it while the layout lies in a page takes it out of the page's items.
  void SetContainerItem(IMDPageItem* item) override;

  // IMDDataArea
  bool IsDataArea() override { return true; }
  IntfPtr<IMDDataArea> GetParentDataArea() override;
  TPersistent* GetRenderContext() override { return renderContext_.get(); }
  void SetRenderContext(std::unique_ptr<TPersistent> context) override { renderContext_ = std::move(context); }
  bool IsEmpty() override { return items_->Count() == 0; }
  bool HasOwnQuery() override { return false; }
  std::string GetDescription() override { return description_; }
  MDModel::TMDConditionList* GetConditions() override { return &conditions_; }
  // Copies of the data items of the page's headers, then of the own items.
  IntfPtr<IMDDataItemList> GetDataContext() override;
  std::string GetDataSetPath() override { return dataSetPath_; }
  void SetDataSetPath(const std::string& path) override { dataSetPath_ = path; }
  bool GetDistinctValues() override { return distinctValues_; }
  void SetDistinctValues(bool value) override { distinctValues_ = value; }
  int32_t GetDataItemListCount() override { return 1; }
  IntfPtr<IMDDataItemList> GetDataItemList(int32_t) override { return IntfPtr<IMDDataItemList>(items_.get()); }
  IntfPtr<IMDDataItem> GetSelectedDataItem() override { return selected_; }
  void DeleteSelected() override;

  // IMDGroupInfoSource, IMDViewMode
  IntfPtr<IMDOGroupInfo> GetGroupInfo() override;
  bool GetViewMode() override { return viewMode_; }
  void SetViewMode(bool value) override;

  // IMDConditionalStyles: of the selected item.
  void DeleteConditionalStyle(const std::string& name) override;
  IntfPtr<IMDBasicStyle> GetConditionalStyle(const std::string& name) override;
  // Raises "No selected item in AddConditionalStyle()" without a selected item.
  IntfPtr<IMDBasicStyle> AddConditionalStyle(const std::string& name) override;
  IntfPtr<IMDStyleList> GetConditionalStyles() override;

  // IMDLayoutStyles, IMDSelectionStyles
  IntfPtr<IMDStyleList> GetLayoutStyles() override;
  IntfPtr<IMDStyleList> GetSelectionStyles() override;

  // IMDDataItemDragSource: the selected item; an accepted drag removes it.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t index) override;
  void EndDrag(const std::string& expression, bool accepted) override;

  // IMDDragable (screen coordinates)
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

  // IMDSerializable
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  // 0 the caption style, 1 the data style.
  TMDTextStyle& GetStyle(int index) const { return index == skCaption ? *captionStyle_ : *dataStyle_; }
  // The layout's style of the kind, the item's, and for values its
  // conditional styles (with an evaluator, those whose condition holds),
  // merged into one work style that the next call reuses.
  TMDTextStyle& GetItemStyle(const TMDConditionEvaluator* evaluator, TMDLayoutItem& item, int kind);
  void ApplyItemStyle(TCanvas& canvas, const TMDConditionEvaluator* evaluator, int kind, TMDLayoutItem& item);

  const std::string& EmptyText() const { return emptyText_; }
  void SetEmptyText(const std::string& text);
  void SetFocusFrame(bool value);
  bool FocusFrame() const { return focusFrame_; }
  TMDLayoutItem* GetSelectedItem() const;
  TMDLayoutGroupItem* SelectedGroup() const { return selectedGroup_; }
  // The first item whose placed box holds the point, with its box.
  TMDLayoutItem* ItemAt(int32_t x, int32_t y, TRect* rect = nullptr) const;
  // The first group whose header band (or whole box) holds the point.
  TMDLayoutGroupItem* GroupAt(int32_t x, int32_t y, bool header, TRect* rect = nullptr) const;
  // The expression and caption a drag source carries, when it carries one.
  static bool GetDraggedItem(IInterface* source, std::string& expression, std::string& caption);

  TMDLayoutList& Items() const { return *items_; }
  TMDGroupLayoutList& Groups() const;
  TMDBorderStyle& BorderStyle() const { return *borderStyle_; }
  TMDRect& Margins() const { return *margins_; }
  TMDDataItemList& QueryItems() const { return *queryItems_; }
  bool KeepTogether() const { return keepTogether_; }
  void SetKeepTogether(bool value) { keepTogether_ = value; }
  bool BreakBefore() const { return breakBefore_; }
  void SetBreakBefore(bool value) { breakBefore_ = value; }
  bool BreakAfter() const { return breakAfter_; }
  void SetBreakAfter(bool value) { breakAfter_ = value; }
  bool Loading() const { return loading_; }
  TMDLayoutItem* DropTargetItem() const { return dropItem_; }
  TMDLayoutGroupItem* DropTargetGroup() const { return dropGroup_; }
  bool DropBefore() const { return dropBefore_; }
  // The universe of the layout's page, when there is one.
  MDModel::TMDUniverse* Universe();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDCustomFlowLayout");
    TCustomControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void ParentChanged() override { PageChanged(GetPage()); }
  void EraseBackground(TMessage& message) override { message.Result = 1; }
  void BoundsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  bool IsDestroying() const { return (ComponentState() & csDestroying) != 0; }
  // Within 4 pixels of the left or right edge.
  bool NearSideEdge(int32_t x) const { return x < 4 || x >= Width() - 4; }
  // Keeps the layout alive while a handler may drop the last reference.
  IntfPtr<IMDDataArea> Guard() { return IntfPtr<IMDDataArea>(static_cast<IMDDataArea*>(this)); }
  // Selects an item (nullptr: none) without touching the group selection.
  void SetSelectedItem(TMDLayoutItem* item) { selected_ = IntfPtr<IMDDataItem>(item); }
  // Repaints the box of an item or group.
  void InvalidateItem(const TMDLayoutItem* item);
  void InvalidateGroup(const TMDLayoutGroupItem* group);

  bool viewMode_ = false;
  bool resizeCursor_[2] = {false, false};
  TMDLayoutItem* hoverItem_ = nullptr;
  TMDLayoutGroupItem* hoverGroup_ = nullptr;

 private:
  void ReadContent(TXmlElement element);
  void StyleChanged(TMDBasicStyle&) { StylesChanged(); }
  void ItemDragOver(TPoint point, TDragState state);
  void GroupDragOver(TPoint point, TDragState state);
  void ItemDrop(IInterface* source, TPoint point);
  void ClearDropTargets();
  void PlaceInGroup(TMDCustomDataItem& item, TMDGroupDataItem& group, int32_t position);

  IntfPtr<IMDDataItem> selected_;
  TMDLayoutItem* dropItem_ = nullptr;
  TMDLayoutGroupItem* selectedGroup_ = nullptr;
  TMDLayoutGroupItem* dropGroup_ = nullptr;
  bool dropBefore_ = false;
  bool draggingItem_ = false;
  bool draggingGroup_ = false;
  std::string dataSetPath_;
  std::unique_ptr<TMDTextStyle> captionStyle_;
  std::unique_ptr<TMDTextStyle> dataStyle_;
  std::unique_ptr<TMDBorderStyle> borderStyle_;
  std::string emptyText_;
  std::unique_ptr<TPersistent> renderContext_;
  std::unique_ptr<TMDRect> margins_;
  std::string description_;
  std::unique_ptr<TMDDataItemList> queryItems_;
  MDModel::TMDConditionList conditions_;
  bool keepTogether_ = false;
  bool breakBefore_ = false;
  bool breakAfter_ = false;
  std::unique_ptr<TMDRect> boundsRect_;
  IntfPtr<IMDPageItem> containerItem_;
  std::unique_ptr<TMDTextStyle> mergedStyle_;
  bool loading_ = false;
  int32_t refCount_ = 0;
  bool distinctValues_ = true;
  bool focusFrame_ = false;
  std::unique_ptr<TMDLayoutList> items_;
  TMDDragStarter drag_;
};

}  // namespace kuv::Reports
