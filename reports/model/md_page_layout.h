#pragma once
// TMDPageLayout: one page of a report or dashboard: a panel holding, from
// top to bottom, a stack of page headers and a body table whose cells hold
// the page items (flows, tables, charts, text flows, sub-pages). The page
// reads and writes its content, creates and names items by type name, lays
// headers, cells and items out, keeps the designer's selection (in the
// outermost page of a chain of nested pages) and lets a designer resize
// rows and columns and drop new items, fields and existing items.
//
// Content of the page's element (the element itself is the caller's):
//   headers     one child element per header, written "header" (read whatever its name)
//   bodytable   the body table's rows and cells
//
// Page margins are in millimetres; positions are pixels of a 96 ppi screen.
// Coordinates handed to IMDDragable are screen coordinates.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/dm_panel.h"
#include "dimmod/md_condition.h"
#include "reports/model/md_body_table.h"
#include "reports/model/md_data_item_list.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

class TMDPageSelector;
class TMDDropSelector;
class TMDPageLayout;

// The page a page item lies on, followed as the item changes parents: the
// page the item leaves forgets it, and a page that goes first is let go
// (the item watches it). Page items keep one and leave it when destroyed.
class TMDPageTracker {
 public:
  void Follow(TControl& item, TMDPageLayout* page);
  void Leave(TControl& item);
  // The item's free notification: the page went first.
  void Notified(TComponent* component, TOperation operation);
  TMDPageLayout* Page() const { return page_; }

 private:
  TMDPageLayout* page_ = nullptr;
};

// What a page asks of the document it lies on.
struct IMDDocument : virtual IInterface {
  static constexpr TGUID IID{0x8541F793, 0xA5A7, 0x4EDE, {0x9C, 0x27, 0x44, 0xC7, 0x57, 0xF7, 0xE5, 0xC5}};
  virtual MDModel::TMDUniverse* GetUniverse() = 0;
  virtual MDModel::TMDConditionList* GetConditions() = 0;
};

// Drop zones of the body table: none, left of a cell, above it, right of
// it, below it, in it, and a new page header above the top margin.
enum TMDDropZone : uint8_t { dzNone, dzLeft, dzTop, dzRight, dzBottom, dzCell, dzHeader };

// A cell found by the designer's hit test.
struct TMDDropTarget {
  IntfPtr<IMDBodyTable> Table;
  TMDDropZone Zone = dzNone;
  int32_t Row = -1;
  int32_t Col = -1;
  TRect Inner;
  bool operator==(const TMDDropTarget& other) const {
    return Table.get() == other.Table.get() && Zone == other.Zone && Row == other.Row && Col == other.Col;
  }
};

// Resize modes of a border drag: none, a row's height, a column's width.
enum TMDResizeMode : uint8_t { rmNone, rmRowHeight, rmColumnWidth };

// The panel's own interfaces derive from IInterface directly, the document
// model's virtually: the page never converts itself to a bare IInterface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDPageLayout : public TdmCustomPanel,
                      public IMDDragable,
                      public IMDSerializable,
                      public IMDDataAreaList,
                      public IMDDataArea,
                      public IMDPage {
 public:
  using TPageItemEvent = std::function<void(TMDPageLayout& page, IMDPageItem* item)>;
  using TSelectEvent = std::function<void(IMDPageItem* item, int32_t flag)>;

  TMDPageLayout();
  ~TMDPageLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const TGUID& iid, void** obj) override;

  // The page's own virtual operations.
  virtual int32_t GetGripWidth() { return 4; }
  virtual int32_t GetItemInset() { return 0; }
  virtual void SetupPage() {}
  virtual void SelectItem(IMDPageItem* item);
  virtual TMDPageLayout* GetParentPage();
  virtual MDModel::TMDUniverse* GetUniverse();
  virtual void PlaceHeaders(TRect& rect);
  virtual void PlaceItem(IMDPageItem& item, const TRect& rect);
  virtual void Clear();

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override;
  IntfPtr<IMDRect> GetBoundsRect() override;
  void SetBoundsRect(IMDRect*) override {}
  IntfPtr<IMDRect> GetScreenRect() override;
  IntfPtr<IMDPageItem> GetParentItem() override { return containerItem_; }
  std::string GetTypeCaption() override;
  std::string GetTypeName() override { return "page"; }
  uint8_t GetItemKind() override { return ikPage; }
  void Invalidate() override { TdmCustomPanel::Invalidate(); }
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  void Deselect() override {}
  std::string GetName() override { return Name(); }
  // Checked by the page chain first (ValidateItemName).
  void SetName(const std::string& name) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    TControl::SetBounds(left, top, width, height);
  }
  TComponent* GetObject() override { return this; }
  // The cell that holds the sub-page clears itself and the page frees
  // itself: nothing may touch it afterwards.
  void Delete() override;
  IntfPtr<IMDPageItem> GetContainerItem() override { return containerItem_; }
  void SetContainerItem(IMDPageItem* item) override { containerItem_ = item; }

  // IMDDataArea
  bool IsDataArea() override { return true; }
  IntfPtr<IMDDataArea> GetParentDataArea() override;
  TPersistent* GetRenderContext() override { return renderContext_.get(); }
  void SetRenderContext(std::unique_ptr<TPersistent> context) override { renderContext_ = std::move(context); }
  bool IsEmpty() override { return false; }
  bool HasOwnQuery() override { return false; }
  std::string GetDescription() override { return {}; }
  // The document's when the page lies on the document, else the page's own.
  MDModel::TMDConditionList* GetConditions() override;
  IntfPtr<IMDDataItemList> GetDataContext() override;
  std::string GetDataSetPath() override { return dataSetPath_; }
  void SetDataSetPath(const std::string& path) override { dataSetPath_ = path; }
  bool GetDistinctValues() override { return distinctValues_; }
  void SetDistinctValues(bool value) override { distinctValues_ = value; }
  int32_t GetDataItemListCount() override { return 0; }
  IntfPtr<IMDDataItemList> GetDataItemList(int32_t) override { return {}; }
  IntfPtr<IMDDataItem> GetSelectedDataItem() override { return {}; }
  void DeleteSelected() override { DeleteSelectedItem(); }

  // IMDDataAreaList: the headers, then the items.
  IntfPtr<IMDDataArea> GetArea(int32_t index) override;
  int32_t GetAreaCount() override;

  // IMDPage: creates an item through the factories and names it "Item" + n.
  IntfPtr<IMDPageItem> AddItemOfType(const std::string& typeName) override;

  // IMDSerializable
  void SaveToXML(TXmlElement element) override;
  // Reads headers and body table; realigns even when a part fails.
  void LoadFromXML(TXmlElement element) override;

  // IMDDragable (screen coordinates)
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

  // Items (child data areas other than headers) and headers.
  // Items join when they come onto the page (AddItem) and leave when they
  // go to another parent or are destroyed (TMDPageTracker).
  int32_t GetItemCount();
  IntfPtr<IMDPageItem> GetItem(int32_t index);
  int32_t GetDataAreaCount() const { return static_cast<int32_t>(headers_.size()); }
  IntfPtr<IMDDataArea> GetDataArea(int32_t index) const;
  void AddItem(IMDDataArea* item);
  void RemoveItem(IMDDataArea* item);
  // A child control is being destroyed: the page forgets it (lists and
  // selection) without touching it.
  void ForgetControl(TControl& control);
  // Raises "A component named <name> already exists" when the page (or,
  // for a sub-page, a page it lies in) has another component of that name.
  virtual void ValidateItemName(TComponent& component, const std::string& name);
  // Another component or item of the page chain has the name.
  bool NameInUse(const TComponent* component, const std::string& name);
  // Gives up the page's reference to a header (the header may go with it).
  void ReleaseHeader(TControl& header);
  // A new header below the others; the page relays out.
  IntfPtr<IMDDataArea> AddHeader();
  virtual IntfPtr<IMDDataArea> CreateHeader();
  int32_t GetHeadersHeight() const;

  // Selection: kept by the root page.
  void SelectPageItemChain(TMDPageLayout& page, IMDPageItem* item, int32_t flag);
  void ReselectItem(TMDPageLayout& page);
  void FireSelect(TMDPageLayout& page, IMDPageItem* item, int32_t flag);
  void DeleteSelectedItem();
  IntfPtr<IMDPageItem> GetSelectedItem() { return GetRootPage().selectedItem_; }
  IntfPtr<IMDDataArea> GetSelectedDataArea() { return GetRootPage().selectedDataArea_; }
  IntfPtr<IMDBodyTable> GetSelectedTable() { return GetRootPage().selectedTable_; }
  int32_t GetSelectedRow();
  int32_t GetSelectedCol();

  // The page's keys (nested pages pass them to the root): Escape selects
  // the parent item of the selected item.
  void PageKeyDown(uint16_t& key, TShiftState shift);
  // Fires OnItemChange on the page, then on each parent page.
  void NotifyItemChange(TMDPageLayout& page, TControl* control);
  // Lays the page out to its content, then its parent, up to the root.
  void RelayoutPageChain(TMDPageLayout& page);

  bool AbsoluteLayout() const { return absoluteLayout_; }
  void SetAbsoluteLayout(bool value);
  bool ShowSelector() const { return showSelector_; }
  void SetShowSelector(bool value) { showSelector_ = value; }
  TMDPageLayout& GetRootPage();
  IMDDocument* GetDocument();
  IntfPtr<IMDBodyTable> GetBodyTable() { return IntfPtr<IMDBodyTable>(bodyTable_); }
  TMDBodyTable& BodyTable() const { return *bodyTable_; }
  TMDRect& Margins() const { return *margins_; }
  int32_t ContentHeight() const { return contentHeight_; }
  TMDPageSelector& PageSelector();
  TMDDropSelector& DropMarker() const { return *dropMarker_; }
  const TMDDropTarget& DropTarget() const { return dropTarget_; }
  TMDResizeMode ResizeMode() const { return resizeMode_; }
  bool Resizing() const { return resizing_; }
  const std::string& DefaultDropItemType() const { return defaultDropItemType_; }
  void SetDefaultDropItemType(const std::string& typeName) { defaultDropItemType_ = typeName; }

  // Design-time geometry.
  // The body area: the client rectangle less the left, right and top
  // margins (root page) and the headers.
  TRect GetBodyArea();
  // Finds the cell border under the point and the resize it would start.
  void FindCellBorder(int32_t x, int32_t y);
  // The drop zone under the point (tolerance: the grow of each cell).
  TMDDropTarget HitTest(int32_t x, int32_t y, int32_t tolerance);
  // The cell that receives a new item at the zone.
  IntfPtr<IMDBodyCol> InsertAtZone(IMDBodyTable& table, int32_t col, TMDDropZone zone, int32_t row);
  void ApplyColumnWidth(IMDBodyTable& table, int32_t row, int32_t width, int32_t col);
  void ApplyRowHeight(IMDBodyTable& table, int32_t row, int32_t height);
  // Moving a docked control: the rectangle it would take (screen
  // coordinates), or false when the point is in no zone.
  bool DockOver(IInterface* source, int32_t x, int32_t y, TRect& dockRect);
  void DockDrop(IInterface* source, int32_t x, int32_t y);

  // Every item the page creates through the factories, also while reading.
  TPageItemEvent OnItemCreated;
  std::function<void(TMDPageLayout& page, TControl* control)> OnItemChange;
  TSelectEvent OnBeforeSelect;
  TSelectEvent OnSelect;
  std::function<void(TMDPageLayout& page)> OnDropData;
  std::function<void(TMDPageSelector& selector)> OnSelectorClick;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPageLayout");
    TdmCustomPanel::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void ParentChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  void BoundsChanged() override;
  void AdjustClientRect(TRect&) override {}
  void PaintWindow(TDeviceContext& dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // The page margins in pixels, for the root page; 0 for nested ones.
  TRect MarginPixels();
  bool IsRootPage() { return GetParentPage() == nullptr; }
  bool IsDestroying() const { return (ComponentState() & csDestroying) != 0; }
  // The page lays itself out (control alignment).
  void AlignPage();
  virtual std::unique_ptr<TMDPageSelector> CreateSelector();
  // Makes control the last header; the page holds a reference on area
  // (the control's data area) until the header is released.
  IntfPtr<IMDDataArea> AdoptHeader(TControl& control, IMDDataArea* area);

  MDModel::TMDConditionList conditions_;

 private:
  struct TAreaEntry {
    TControl* Control;
    IMDDataArea* Area;
  };
  void FreeHeaders();
  void PaintPage(TCanvas& canvas);
  void PaintGrid(TCanvas& canvas, IMDBodyTable& table);
  void MarkDropTarget(const TMDDropTarget& target, const TRect& marker);
  TRect DropMarkerRect(const TMDDropTarget& target);
  void HideDropMarker();
  bool AcceptsDrag(IInterface* source);
  void DropNewItem(IInterface* source);
  void MoveSelectorItem(IInterface* source);
  void StartResize(int32_t x, int32_t y);
  void SelectCellAt(int32_t x, int32_t y);
  void DrawResizeLine(TPoint at);
  void EndResize(int32_t x, int32_t y);
  void SelectorGripClicked();
  void PlaceItems(const TRect& content);
  bool NameTaken(const std::string& name, const TComponent* except);

  std::vector<TAreaEntry> headers_;
  std::vector<TAreaEntry> items_;
  IntfPtr<IMDDataArea> selectedDataArea_;
  TMDBodyTable* bodyTable_;
  IntfPtr<IMDBodyTable> selectedTable_;
  TRect selectedCellRect_;
  bool resizing_ = false;
  int32_t resizeRow_ = -1;
  int32_t resizeCol_ = -1;
  TMDResizeMode resizeMode_ = rmNone;
  IntfPtr<IMDBodyTable> resizeTable_;
  TPoint resizeLine_{-1, -1};
  int32_t grabOffset_ = 0;
  TPoint dropPoint_;
  std::string defaultDropItemType_;
  int32_t contentHeight_ = 0;
  int32_t pixelsPerInchX_ = 96;
  int32_t pixelsPerInchY_ = 96;
  TMDDropTarget dropTarget_;
  std::unique_ptr<TMDRect> boundsRect_;
  std::unique_ptr<TPersistent> renderContext_;
  std::string dataSetPath_;
  IntfPtr<IMDPageItem> selectedItem_;
  IntfPtr<IMDPageItem> containerItem_;
  std::unique_ptr<TMDRect> margins_;
  TMDDropSelector* dropMarker_;
  bool distinctValues_ = true;
  bool absoluteLayout_ = true;
  bool showSelector_ = true;
  TMDPageSelector* pageSelector_ = nullptr;
  bool aligning_ = false;
  TMDPageTracker parentPage_;
};
#pragma GCC diagnostic pop

// A page of the chain a control lies in (itself when it is a page).
TMDPageLayout* PageOfControl(TControl* control);
// What document controls answer alike: their bounds on the screen (as they
// stand without a parent), and the nearest data area among their parents.
IntfPtr<IMDRect> ControlScreenRect(TControl& control);
IntfPtr<IMDDataArea> NearestDataArea(TControl& control);
// The item a control lies in: its container item, else its parent's page item.
IntfPtr<IMDPageItem> ControlParentItem(TControl& control, const IntfPtr<IMDPageItem>& container);

}  // namespace kuv::Reports
