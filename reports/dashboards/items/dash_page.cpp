/*
 * Sets up the portal page and ties its parts together: the item list, the grid in the body table,
 * the caption menu and the timers. An item made by the layout arrives in ItemCreated, which lists
 * it and may place it in a free cell. The menu's actions work on the item last given to
 * SetHoverItem, and closing one takes it out through RemoveItem. Notification drops whatever the
 * page still holds of a component that is being removed.
 */
#include "reports/dashboards/items/dash_page.h"

#include "client/framecontrols/html_hint_window.h"
#include "client/ui/status_panel.h"
#include "platform/controls/messages.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/timer.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_page_geometry.h"
#include "reports/dashboards/items/dash_reference.h"
#include "reports/dashboards/items/feedback_item.h"
#include "reports/dashboards/items/maximized_item.h"
#include "reports/dashboards/items/server_clock.h"
#include "reports/dashboards/items/viewlet_glyphs.h"
#include "reports/model/md_page_geometry.h"
#include "reports/model/md_rect.h"

namespace kuv::Reports {

TMDODashPage::TMDODashPage(TComponent*)
    : ServerClock(GetServerNow),
      items_(new TMDOIMDPageItemList),
      maximized_(std::make_unique<TMDOMaximizedItem>()),
      hintWindow_(std::make_unique<THTMLHintWindow>()),
      feedback_(std::make_unique<TMDOFeedBackItem>()),
      closeGlyph_(ViewletGlyph("IMG_VIEWLET_CLOSE")),
      customGlyph_(ViewletGlyph("IMG_VIEWLET_CUSTOM")),
      helpGlyph_(ViewletGlyph("IMG_VIEWLET_HELP")) {
  CacheType = TCacheType::ctUseCache;
  LightMatrix = true;  // matrix items on a portal page use the light grid
  TMDBodyTable& body = BodyTable();
  body.Clear();
  body.SetDefaultRowHeight(kRowHeight);
  body.SetRowHeightsInPercent(false);
  // Called twice because the first call makes the columns and the second lengthens them. The row
  // height and pixel mode are set before, so that the rows are added under them.
  AppendGridRow();
  AppendGridRow();
  OnItemCreated = [this](TMDPageLayout& layout, IMDPageItem* item) { ItemCreated(layout, item); };
  BuildMenu();
  CreateTimers();
}

TMDODashPage::~TMDODashPage() {
  Destroying();
  // The timers go first: their handlers capture the page and use the members torn down below.
  hoverTimer_.reset();
  hintTimer_.reset();
  pressTimer_.reset();
  dropOverlay_.reset();
  items_->Clear();
  (void)hoverItem_.Detach();
  (void)hintItem_.Detach();
  (void)dragItem_.Detach();
  maximized_.reset();
}

void TMDODashPage::CreateTimers() {
  // Every timer starts disabled, so creating them sets nothing going.
  const auto make = [](uint32_t interval, std::function<void()> handler) {
    auto timer = std::make_unique<TTimer>();
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->OnTimer = [handler = std::move(handler)](TTimer*) { handler(); };
    return timer;
  };
  hoverTimer_ = make(kHoverInterval, [this] { HoverCheck(); });
  hintTimer_ = make(kHintInterval, [this] { HintCheck(); });
  pressTimer_ = make(kPressInterval, [this] { PressHeld(); });
}

// The page owns the menu and menu_ only points to it. The actions read hoverItem_ when they are
// clicked, not when the menu is built, so one menu serves every item.
void TMDODashPage::BuildMenu() {
  menu_ = Own(std::make_unique<TPopupMenu>());
  const auto add = [this](std::string_view caption, std::function<void()> action) {
    auto item = std::make_unique<TMenuItem>();
    item->Caption = std::string(caption);
    // The separator passes a null action and gets no handler.
    if (action) item->OnClick = [action = std::move(action)](TMenuItem&) { action(); };
    menu_->Add(std::move(item));
  };
  add("Maximizar", [this] { ToggleMaximize(hoverItem_.get()); });
  add("Customizar", [this] { CustomizeItem(hoverItem_.get()); });
  add("Editar", [this] { EditItem(); });
  add("Fixar na Página Inicial"_w, [this] { PinItem(); });
  add("-", nullptr);
  add("Fechar", [this] { CloseItem(hoverItem_.get()); });
}

// The interface and its object must change together: Notification is given a component and can
// compare only the object.
void TMDODashPage::SetHoverItem(IMDPageItem* item) {
  hoverItem_ = item;
  hoverObject_ = item ? item->GetObject() : nullptr;
}

IntfPtr<IMDDashViewlet> TMDODashPage::GetViewlet(int32_t index) {
  return Supports<IMDDashViewlet>(items_->Get(index).get());
}

void TMDODashPage::ItemCreated(TMDPageLayout&, IMDPageItem* item) {
  if (!item) return;
  // Listed before it is placed, and placed before OnItemAdded, so a handler finds the item in the
  // list and, with AutoPlaceItems, in its cell.
  items_->Add(item);
  if (AutoPlaceItems) PlaceInFreeCell(item);
  if (OnItemAdded) OnItemAdded(*this, item);
}

// Menu actions

void TMDODashPage::CloseItem(IMDPageItem* item) {
  if (!item) return;
  // A still picture of the page hides the layouts in between.
  std::unique_ptr<TStatusPanel> overlay;
  // The overlay lives until the method returns, so it covers all of RemoveItem. Without a window
  // there is nothing to hide.
  if (HandleAllocated()) overlay = std::make_unique<TStatusPanel>(this, false, true, false, true, false);
  // The name is taken before RemoveItem, while the item is still on the page. Items that are no
  // references leave no record.
  if (const IntfPtr<IMDDashReference> reference = Supports<IMDDashReference>(item))
    ClosedReferences.push_back(reference->GetPreferenceName());
  RemoveItem(item);
}

void TMDODashPage::ToggleMaximize(IMDPageItem* item) { maximized_->Show(item); }

void TMDODashPage::CustomizeItem(IMDPageItem* item) {
  if (OnCustomizeItem) OnCustomizeItem(item);
}

void TMDODashPage::EditItem() {
  if (const IntfPtr<IMDItemSettings> settings = Supports<IMDItemSettings>(hoverItem_.get())) settings->EditSettings();
}

void TMDODashPage::PinItem() {
  const IntfPtr<IMDDashReference> reference = Supports<IMDDashReference>(hoverItem_.get());
  // Does nothing for an item that is no reference or when no handler is set.
  if (reference && OnPinItem) OnPinItem(reference->GetGuid(), reference->GetPreferenceName());
}

// Hit tests

IntfPtr<IMDPageItem> TMDODashPage::ItemAtPoint(TPoint point) {
  // Where frames overlap, the item earlier in the list wins.
  for (int32_t i = 0; i < items_->Count(); ++i) {
    const IntfPtr<IMDPageItem> item = items_->Get(i);
    if (RectContains(DashPageItemParts(*item).Frame, point)) return item;
  }
  return {};
}

IntfPtr<IMDBodyCol> TMDODashPage::CellAtPoint(TPoint point) {
  IntfPtr<IMDBodyCol> found;
  ForEachCell(BodyTable(), [&](IMDBodyTable&, int32_t, int32_t, IMDBodyCol& cell, int) {
    // A cell with a nested table is passed over although it holds the point, so that the walk goes
    // on to the leaf cell inside it. Returning true ends the walk.
    if (cell.GetNestedTable() || !RectContains(MDRectToRect(*cell.GetBounds()), point)) return false;
    found = &cell;
    return true;
  });
  return found;
}

void TMDODashPage::PlaceItem(IMDPageItem& item, const TRect& rect) {
  // An item whose object is no control, or has no alignment, goes straight to the inherited
  // placing.
  if (auto* control = dynamic_cast<TControl*>(item.GetObject()); control && control->Align() != TAlign::alNone)
    control->SetAlign(TAlign::alNone);
  TMDODashboard::PlaceItem(item, rect);
}

// XML

void TMDODashPage::SaveToXML(TXmlElement element) {
  Register().SaveToXML(element.AppendElement("register"));
  BodyTable().SaveToXML(element.AppendElement("bodytable"));
}

void TMDODashPage::LoadFromXML(TXmlElement element) {
  try {
    TMDODashboard::LoadFromXML(element);
  } catch (...) {
    // A read that fails halfway may already have changed the columns, so they get their row shape
    // before the error goes on.
    ShapeColumns();
    throw;
  }
  ShapeColumns();
}

void TMDODashPage::Clear() {
  items_->Clear();
  TMDODashboard::Clear();
}

// Window and lifetime

void TMDODashPage::WndProc(TMessage& message) {
  // The cursor is chosen before the inherited handler sees the message.
  if (message.Msg == WM_SETCURSOR) ChooseCursor(PointFromLParam(message.LParam));
  TMDODashboard::WndProc(message);
  // Done after the inherited handling of WM_CREATE, and skipped when the page has no parent or its
  // parent has none.
  if (message.Msg == WM_CREATE && Parent() && Parent()->Parent()) maximized_->SetParent(Parent()->Parent());
}

void TMDODashPage::Notification(TComponent* component, TOperation operation) {
  TMDODashboard::Notification(component, operation);
  // The null test matters below: a null component would equal a hoverObject_ or hintObject_ that
  // is not set.
  if (operation != TOperation::opRemove || !component) return;
  items_->Forget(component);
  // The interface and the object are dropped together, so the menu and later checks find no item
  // instead of a removed one.
  if (component == hoverObject_) {
    (void)hoverItem_.Detach();
    hoverObject_ = nullptr;
  }
  if (component == hintObject_) {
    (void)hintItem_.Detach();
    hintObject_ = nullptr;
  }
}

}  // namespace kuv::Reports
