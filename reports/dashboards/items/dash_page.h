#pragma once
// TMDODashPage: the portal page. A dashboard whose items ("viewlets") stand
// in a fixed number of columns, each column a stack of cells of one item.
// The user closes, maximises, customises, edits or pins an item through
// the button in the item's caption band. Without a window, the viewlet
// schedule loads a stored page and drives its items through ViewletCount
// and GetViewlet.
//
// The grid kept in the body table:
//   top table     one row of Columns cells, 100 div Columns percent each,
//                 the last taking the rest (33/33/34)
//   top cell      a nested table: the column
//   column row    one cell of width 100 holding at most one item
// The top table and every column: rows 250 pixels high by default, no
// percentage rows. Items are placed in the first free cell, a whole column
// top to bottom before the next; when none is free every column grows by
// one row.
//
// XML: only "register" (guid, description, path) and "bodytable", into the
// caller's element, whose name stays. Reading is the dashboard's.
//
// With a window the page paints every item as a white card with a frame,
// its caption and the age of its data; the hovered card shows its caption
// button and, with a hint, a help icon. The user drags an item by its
// caption band onto another cell: the page swaps the cells' items (or puts
// the item beside the target's, by the third of the cell it is dropped on),
// or, dropped below the cells, at the bottom of that column.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/drag_manager.h"
#include "reports/dashboards/items/clone_control_image.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/dash_page_item_list.h"

namespace kuv {
class TPopupMenu;
class TTimer;
class THTMLHintWindow;
class TPngImage;
}

namespace kuv::Reports {

class TMDOMaximizedItem;
class TMDOFeedBackItem;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashPage : public TMDODashboard {
 public:
  static constexpr int32_t kDefaultColumns = 3;
  static constexpr int32_t kRowHeight = 250;
  // Clicks this close to an item's edge go to the page.
  static constexpr int32_t kBorderWidth = 15;
  // Milliseconds: the hovered item's frame is checked, the hint's help
  // rectangle is checked, a press held this long starts a drag.
  static constexpr uint32_t kHoverInterval = 30;
  static constexpr uint32_t kHintInterval = 100;
  static constexpr uint32_t kPressInterval = 150;

  using TPageItemEvent = std::function<void(TMDODashPage& page, IMDPageItem* item)>;

  // The owner is not passed on: the page belongs to whoever made it.
  explicit TMDODashPage(TComponent* owner = nullptr);
  ~TMDODashPage() override;

  int32_t Columns() const { return columns_; }
  TMDOIMDPageItemList& Items() { return *items_; }
  TMDOMaximizedItem& Maximized() { return *maximized_; }
  TPopupMenu& Menu() { return *menu_; }
  // The item under the mouse; the menu acts on it.
  IntfPtr<IMDPageItem> HoverItem() const { return hoverItem_; }
  void SetHoverItem(IMDPageItem* item);
  // Preference names of the reference items the user closed.
  std::vector<std::string> ClosedReferences;
  // False: the caption button opens the menu; true: it closes the item.
  bool CloseButtonMode = false;
  // Every item the page creates goes at once into the first free cell.
  bool AutoPlaceItems = false;
  TPageItemEvent OnItemAdded;
  TPageItemEvent OnItemClosing;
  std::function<void(IMDPageItem* item)> OnCustomizeItem;
  std::function<void(const std::string& guid, const std::string& preferenceName)> OnPinItem;
  // The server's date-time, against which the cards show their data's age.
  std::function<double()> ServerClock;

  // The viewlets the schedule drives: every item, in creation order; nil
  // for an item that is no viewlet.
  int32_t ViewletCount() { return items_->Count(); }
  IntfPtr<IMDDashViewlet> GetViewlet(int32_t index);
  int32_t GetDefaultItemHeight() const { return kRowHeight; }

  // The page layout's item-created event: lists the item and, with
  // AutoPlaceItems, places it; then OnItemAdded.
  void ItemCreated(TMDPageLayout& layout, IMDPageItem* item);

  // The grid.
  // Lengthens every column by one row (the first call makes the columns)
  // and answers the first row added to an existing column; nil when none was.
  IntfPtr<IMDBodyRow> AppendGridRow();
  void ApplyColumnWidths();
  // The first empty cell, a whole column before the next; when none is
  // free, the first cell of a new grid row.
  IntfPtr<IMDBodyCol> FindFreeCell();
  void PlaceInFreeCell(IMDPageItem* item);
  // Empties the grid and places every item again in list order: the items
  // fill it row by row, left to right.
  void RebuildLayout();
  // Takes the item off the page (its cell and the list) and re-flows the rest.
  void RemoveItem(IMDPageItem* item);

  // The item menu's actions (the menu acts on HoverItem).
  // Records a closed reference's preference name, then RemoveItem; the
  // user sees no intermediate layout.
  void CloseItem(IMDPageItem* item);
  // Restores the maximised item, else maximises this one.
  void ToggleMaximize(IMDPageItem* item);
  void CustomizeItem(IMDPageItem* item);
  void EditItem();
  void PinItem();

  // Hit tests in page client coordinates: the first item whose frame holds
  // the point, the first leaf cell whose bounds hold it.
  IntfPtr<IMDPageItem> ItemAtPoint(TPoint point);
  IntfPtr<IMDBodyCol> CellAtPoint(TPoint point);

  // Painting, hovering and dragging (only with a window).
  // The inherited background, then a card for every item whose control is
  // visible.
  void RenderBackground(TDeviceContext& dc, int width, int height) override;
  IntfPtr<IMDPageItem> HintItem() const { return hintItem_; }
  IntfPtr<IMDPageItem> DragItem() const { return dragItem_; }
  IntfPtr<IMDBodyCol> DragSourceCell() const { return dragSourceCell_; }
  // The last cursor query found the mouse over the hovered caption band.
  bool CaptionGrab() const { return captionGrab_; }
  TTimer& HoverTimer() { return *hoverTimer_; }
  TTimer& HintTimer() { return *hintTimer_; }
  TTimer& PressTimer() { return *pressTimer_; }
  THTMLHintWindow& HintWindow() { return *hintWindow_; }
  TMDOFeedBackItem& Feedback() { return *feedback_; }
  // Only during a drag.
  TMDOCloneControlImage* DropOverlay() { return dropOverlay_.get(); }
  // Shows the item's hint while the cursor is in its help rectangle.
  void UpdateHint(IMDPageItem* item);
  // Starts dragging the item at (x, y) when the press grabbed its caption band.
  void BeginItemDrag(int32_t x, int32_t y);
  // While moving: marks the cell under (x, y) and moves the feedback window
  // there; leaving (how the drop arrives) drops at (x, y). Page client
  // coordinates.
  void DragOverOverlay(TDragState state, int32_t x, int32_t y);
  // Moves the dragged item to the cell at (x, y) by the drop zone, or below
  // the cells to the bottom of the column under x; then ends the drag.
  void DropAt(int32_t x, int32_t y);

  // The page places its items in their cells: an item's own alignment (a
  // panel fills its parent) is taken off first.
  void PlaceItem(IMDPageItem& item, const TRect& rect) override;
  int32_t GetGripWidth() override { return kBorderWidth; }
  int32_t GetItemInset() override { return 0; }
  void SaveToXML(TXmlElement element) override;
  // The dashboard's reader; the columns it read get the grid's row shape.
  void LoadFromXML(TXmlElement element) override;
  // Empties the list, then the page clears itself.
  void Clear() override;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashPage");
    TMDODashboard::AddClassNames(names);
  }
  // With its window the page gives the holder its place: the page's
  // parent's parent.
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void PaintWindow(TDeviceContext& dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;

 private:
  void BuildMenu();
  void ShapeColumns();
  void CreateTimers();
  void PaintItemCard(TDeviceContext& dc, IMDPageItem& item);
  // The cursor over the hovered item's parts (WM_SETCURSOR).
  void ChooseCursor(TPoint point);
  void HoverCheck();
  void HintCheck();
  void PressHeld();
  void HideHint();
  // The cursor in client coordinates.
  TPoint CursorPoint() const;
  // The grid side of a drop: the cells' items moved by the zone, then the
  // source row compacted.
  void MoveByDrop(IMDBodyCol& target, IMDBodyCol& source, TDashDropZone zone);
  // After AppendGridRow: the first cell of the last row of the column.
  IntfPtr<IMDBodyCol> ColumnBottomCell(int32_t column);
  void EndItemDrag();

  int32_t columns_ = kDefaultColumns;
  IntfPtr<TMDOIMDPageItemList> items_;
  IntfPtr<IMDPageItem> hoverItem_;
  TComponent* hoverObject_ = nullptr;
  std::unique_ptr<TMDOMaximizedItem> maximized_;
  TPopupMenu* menu_ = nullptr;
  std::unique_ptr<TTimer> hoverTimer_, hintTimer_, pressTimer_;
  std::unique_ptr<THTMLHintWindow> hintWindow_;
  std::unique_ptr<TMDOFeedBackItem> feedback_;
  std::unique_ptr<TMDOCloneControlImage> dropOverlay_;
  std::unique_ptr<TPngImage> closeGlyph_, customGlyph_, helpGlyph_;
  IntfPtr<IMDPageItem> hintItem_;
  TComponent* hintObject_ = nullptr;
  IntfPtr<IMDPageItem> dragItem_;
  IntfPtr<IMDBodyCol> dragSourceCell_;
  TControl* dragControl_ = nullptr;
  bool captionGrab_ = false;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
