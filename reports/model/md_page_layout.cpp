/*
 * Keeps the headers and body table of a page panel and turns them into control bounds, a selection
 * and XML. AlignPage fits the content into the present client rectangle, while RelayoutPageChain
 * first sizes the page to its content and then climbs to the parent pages. Both return at once
 * while aligning_ is set, which Clear and LoadFromXML use to change much and lay out at the end.
 * Items enter items_ when they come onto the page and leave through ForgetControl, which
 * TMDPageTracker calls. SelectItem passes the selection up to the outermost page, where the
 * selection getters read it.
 */
#include "reports/model/md_page_layout.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/core/exception.h"
#include "reports/model/md_body_col.h"
#include "reports/model/md_body_row.h"
#include "reports/model/md_page_geometry.h"
#include "reports/model/md_page_header.h"
#include "reports/model/md_page_item_factory.h"
#include "reports/model/md_page_selector.h"
#include "reports/model/md_round.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

TMDPageLayout* PageOfControl(TControl* control) {
  for (; control; control = control->Parent())
    if (auto* page = dynamic_cast<TMDPageLayout*>(control)) return page;
  return nullptr;
}

TMDPageLayout::TMDPageLayout()
    : bodyTable_(Own(std::make_unique<TMDBodyTable>(this))),
      boundsRect_(std::make_unique<TMDRect>()),
      margins_(std::make_unique<TMDRect>()),
      dropMarker_(Own(std::make_unique<TMDDropSelector>())) {
  SetStyle(TdmPanelStyle::psNone);
  SetColor(clWhite);
  dropMarker_->SetVisible(false);
  dropMarker_->SetEnabled(false);
  dropMarker_->SetParent(this);
  // The selector's place follows the old layout, so it is hidden before the relayout.
  // ReselectItem, called from there, gives the root's selector the new rectangle when
  // showSelector_ is set.
  bodyTable_->OnChange = [this](TMDBodyTable&) {
    if (pageSelector_) pageSelector_->SetVisible(false);
    RelayoutPageChain(*this);
  };
  margins_->OnChange = [this](TMDRect&) { RelayoutPageChain(*this); };
  // A page starts with a row to drop into. A relayout set off here ends at once, as the page has
  // no parent yet.
  bodyTable_->AppendRowOfCells(1);
}

TMDPageLayout::~TMDPageLayout() {
  // Comes first: with csDestroying set, SelectItem stays on this page instead of passing to the
  // parent, and AlignPage and RelayoutPageChain return without laying out.
  Destroying();
  // ForgetControl finds a selected page by calling GetObject on it, so the parent page must forget
  // this one while it still answers.
  parentPage_.Leave(*this);
  containerItem_.reset();
  selectedDataArea_.reset();
  SelectItem(nullptr);
  selectedItem_.reset();
  selectedTable_.reset();
  resizeTable_.reset();
  dropTarget_ = {};
  headers_.clear();
  items_.clear();
  // The handler captures this page, so it is cut off before Clear changes the table.
  bodyTable_->OnChange = nullptr;
  bodyTable_->Clear();
  // The body tables (the page's and the nested ones it owns) hold the page's
  // interface: they go while it still answers.
  for (int i = ComponentCount() - 1; i >= 0; --i)
    if (i < ComponentCount()) delete dynamic_cast<TMDBodyTable*>(Components(i));
  renderContext_.reset();
}

// The page's own interfaces are tried first; the panel is asked for the rest. GetInterface below
// keeps the same list and order, so a new interface belongs in both.
int32_t TMDPageLayout::QueryInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDPageLayout, IMDPage, IMDPageItem, IMDDataArea, IMDDataAreaList, IMDSerializable, IMDDragable>(
          this, iid, obj) == S_OK)
    return S_OK;
  return TdmCustomPanel::QueryInterface(iid, obj);
}

bool TMDPageLayout::GetInterface(const TGUID& iid, void** obj) {
  if (QueryFor<TMDPageLayout, IMDPage, IMDPageItem, IMDDataArea, IMDDataAreaList, IMDSerializable, IMDDragable>(
          this, iid, obj) == S_OK)
    return true;
  return TdmCustomPanel::GetInterface(iid, obj);
}

std::string TMDPageLayout::GetTypeCaption() { return std::string("página"_w); }

TMDPageSelector& TMDPageLayout::PageSelector() {
  if (!pageSelector_) {
    // CreateSelector is virtual. Creating the selector on first use reaches a derived page's
    // override, which a call from this class's constructor would not.
    pageSelector_ = Own(CreateSelector());
    pageSelector_->SetParent(this);
    pageSelector_->OnGripClick = [this](TMDPageSelector&) { SelectorGripClicked(); };
  }
  return *pageSelector_;
}

std::unique_ptr<TMDPageSelector> TMDPageLayout::CreateSelector() { return std::make_unique<TMDPageSelector>(); }

void TMDPageLayout::SelectorGripClicked() {
  // The event is the root's, but the selector it receives is the one of the page whose grip was
  // clicked.
  TMDPageLayout& root = GetRootPage();
  if (root.OnSelectorClick) root.OnSelectorClick(*pageSelector_);
}

TMDPageLayout* TMDPageLayout::GetParentPage() { return dynamic_cast<TMDPageLayout*>(Parent()); }

// Climbs while the direct parent is a page. A page with some other control between it and an outer
// page is therefore its own root.
TMDPageLayout& TMDPageLayout::GetRootPage() {
  TMDPageLayout* page = this;
  while (TMDPageLayout* parent = page->GetParentPage()) page = parent;
  return *page;
}

// Asks the direct parent alone. GetUniverse therefore starts from the root page, while
// GetConditions asks from this page and falls back to conditions_ when the parent is no document.
IMDDocument* TMDPageLayout::GetDocument() {
  IMDDocument* document = nullptr;
  if (Parent() && Parent()->GetInterface(IMDDocument::IID, reinterpret_cast<void**>(&document))) {
    document->Release();  // the document is a control: references count nothing
    return document;
  }
  return nullptr;
}

MDModel::TMDUniverse* TMDPageLayout::GetUniverse() {
  IMDDocument* document = GetRootPage().GetDocument();
  return document ? document->GetUniverse() : nullptr;
}

MDModel::TMDConditionList* TMDPageLayout::GetConditions() {
  IMDDocument* document = GetDocument();
  return document ? document->GetConditions() : &conditions_;
}

IntfPtr<IMDRect> TMDPageLayout::GetMargins() { return IntfPtr<IMDRect>(margins_.get()); }

// Refreshes and hands out one shared object, so a rectangle obtained earlier changes with the next
// call.
IntfPtr<IMDRect> TMDPageLayout::GetBoundsRect() {
  boundsRect_->AssignRect(BoundsRect());
  return IntfPtr<IMDRect>(boundsRect_.get());
}

IntfPtr<IMDRect> ControlScreenRect(TControl& control) {
  const TRect bounds = control.BoundsRect();
  if (!control.Parent()) return RectToMDRect(bounds);
  // Bounds are in the parent's client coordinates, so the parent, not the control, converts them.
  return TMDRect(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom).ToScreen(*control.Parent());
}

IntfPtr<IMDPageItem> ControlParentItem(TControl& control, const IntfPtr<IMDPageItem>& container) {
  if (container) return container;
  IMDPageItem* parent = nullptr;
  if (control.Parent() && control.Parent()->GetInterface(IMDPageItem::IID, reinterpret_cast<void**>(&parent)))
    return IntfPtr<IMDPageItem>::Attach(parent);
  return {};
}

IntfPtr<IMDDataArea> NearestDataArea(TControl& control) {
  for (TWinControl* parent = control.Parent(); parent; parent = parent->Parent()) {
    IMDDataArea* area = nullptr;
    if (parent->GetInterface(IMDDataArea::IID, reinterpret_cast<void**>(&area))) return IntfPtr<IMDDataArea>::Attach(area);
  }
  return {};
}

IntfPtr<IMDRect> TMDPageLayout::GetScreenRect() { return ControlScreenRect(*this); }

void TMDPageLayout::Delete() {
  // The cell is emptied while the page it holds still exists; after the delete it would be left
  // with a dangling item.
  if (const IntfPtr<IMDBodyCol> cell = Supports<IMDBodyCol>(containerItem_.get())) cell->Clear();
  delete this;
}

IntfPtr<IMDDataArea> TMDPageLayout::GetParentDataArea() { return NearestDataArea(*this); }

IntfPtr<IMDDataItemList> TMDPageLayout::GetDataContext() {
  return IntfPtr<IMDDataItemList>(new TMDDataItemList(false, true));
}

int32_t TMDPageLayout::GetAreaCount() {
  return static_cast<int32_t>(headers_.size() + items_.size());
}

IntfPtr<IMDDataArea> TMDPageLayout::GetArea(int32_t index) {
  const int32_t headers = static_cast<int32_t>(headers_.size());
  if (index < 0 || index >= GetAreaCount()) RaiseListIndexError(index);
  // With 2 headers and 3 items, index 1 is the second header, index 2 the first item (2 - 2 = 0),
  // and index 5 has already raised.
  return IntfPtr<IMDDataArea>(index < headers ? headers_[static_cast<size_t>(index)].Area
                                              : items_[static_cast<size_t>(index - headers)].Area);
}

int32_t TMDPageLayout::GetItemCount() {
  return static_cast<int32_t>(items_.size());
}

IntfPtr<IMDPageItem> TMDPageLayout::GetItem(int32_t index) {
  if (index < 0 || index >= GetItemCount()) RaiseListIndexError(index);
  return IntfPtr<IMDPageItem>(items_[static_cast<size_t>(index)].Area);
}

IntfPtr<IMDDataArea> TMDPageLayout::GetDataArea(int32_t index) const {
  if (index < 0 || index >= GetDataAreaCount()) RaiseListIndexError(index);
  return IntfPtr<IMDDataArea>(headers_[static_cast<size_t>(index)].Area);
}

// Null and an item already listed change nothing. The entry is a bare pointer without a reference,
// unlike a header's, so an item must be forgotten before it goes.
void TMDPageLayout::AddItem(IMDDataArea* item) {
  if (!item) return;
  for (const TAreaEntry& entry : items_)
    if (entry.Area == item) return;
  items_.push_back({dynamic_cast<TControl*>(item->GetObject()), item});
}

void TMDPageLayout::RemoveItem(IMDDataArea* item) {
  std::erase_if(items_, [item](const TAreaEntry& entry) { return entry.Area == item; });
}

// Also runs when a control merely moves to another page, so its selection on the old root is
// dropped then as well. The root is looked up from this page, not from the control, whose parent
// may already have changed.
void TMDPageLayout::ForgetControl(TControl& control) {
  const auto same = [&control](const TAreaEntry& entry) { return entry.Control == &control; };
  std::erase_if(headers_, same);
  std::erase_if(items_, same);
  TMDPageLayout& root = GetRootPage();
  // Detach gives the pointer up without calling Release on a control that may be in its
  // destructor.
  if (root.selectedItem_ && root.selectedItem_->GetObject() == &control) root.selectedItem_.Detach();
  if (root.selectedDataArea_ && root.selectedDataArea_->GetObject() == &control) root.selectedDataArea_.Detach();
  if (root.pageSelector_ && root.pageSelector_->Target() && root.pageSelector_->Target()->GetObject() == &control)
    root.pageSelector_->ShowFor({}, nullptr, {});
}

// Looks at the components this page owns, then at the names of its items, then at the parent page.
// The search goes upwards only: names inside a sub-page are not seen from the page around it.
bool TMDPageLayout::NameInUse(const TComponent* component, const std::string& name) {
  if (TComponent* same = FindComponent(name); same && same != component) return true;
  if (NameTaken(name, component)) return true;
  TMDPageLayout* parent = GetParentPage();
  return parent && parent->NameInUse(component, name);
}

void TMDPageLayout::ValidateItemName(TComponent& component, const std::string& name) {
  if (NameInUse(&component, name)) throw Exception("A component named " + name + " already exists");
}

void TMDPageLayout::SetName(const std::string& name) {
  // The check precedes the change, so a clash throws and leaves the old name. Without a parent
  // page there is no check here.
  if (TMDPageLayout* parent = GetParentPage()) parent->ValidateItemName(*this, name);
  TComponent::SetName(name);
}

void TMDPageLayout::ParentChanged() {
  TdmCustomPanel::ParentChanged();
  // Follow runs before AddItem so that the old page has let go before the new one lists this page.
  // With an unchanged parent page both calls do nothing.
  parentPage_.Follow(*this, GetParentPage());
  if (TMDPageLayout* parent = GetParentPage()) parent->AddItem(this);
}

void TMDPageLayout::Notification(TComponent* component, TOperation operation) {
  TdmCustomPanel::Notification(component, operation);
  parentPage_.Notified(component, operation);
}

// A null page is valid: the old page forgets the item and nothing new is watched.
void TMDPageTracker::Follow(TControl& item, TMDPageLayout* page) {
  if (page == page_) return;
  if (page_) {
    page_->ForgetControl(item);
    item.RemoveFreeNotification(page_);
  }
  page_ = page;
  if (page_) item.FreeNotification(page_);
}

// The page is on its way out, so it is compared by address and dropped without a ForgetControl
// call.
void TMDPageTracker::Notified(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == page_) page_ = nullptr;
}

void TMDPageTracker::Leave(TControl& item) {
  if (page_) page_->ForgetControl(item);
  page_ = nullptr;
}

void TMDPageLayout::WndProc(TMessage& message) {
  if (DispatchDragMessage(*this, *this, message)) return;
  TdmCustomPanel::WndProc(message);
}

bool TMDPageLayout::NameTaken(const std::string& name, const TComponent* except) {
  for (const TAreaEntry& entry : items_)
    if (entry.Control != except && SameTextAscii(entry.Area->GetName(), name)) return true;
  return false;
}

IntfPtr<IMDPageItem> TMDPageLayout::AddItemOfType(const std::string& typeName) {
  const IntfPtr<IMDPageItem> item = CreatePageItem(typeName, *this);
  // The item's own name when no other item has it, else "Item" + n from
  // the count of items (a new control is already one of them) upwards.
  int32_t n = GetItemCount();
  // With two listed items before the call, the new control makes n 3: if its own name is empty or
  // taken, Item3 is tried, then Item4.
  std::string candidate = item->GetName();
  while (candidate.empty() || NameInUse(item->GetObject(), candidate)) candidate = "Item" + std::to_string(n++);
  item->SetName(candidate);
  // Fires after the naming, so a handler sees the final name.
  if (OnItemCreated) OnItemCreated(*this, item.get());
  return item;
}

IntfPtr<IMDDataArea> TMDPageLayout::CreateHeader() {
  auto* header = Own(std::make_unique<TMDPageHeader>());
  // The header is listed before it gets its parent, so a layout running from SetParent onwards
  // already places it. CreateHeader itself starts no relayout; AddHeader does.
  IntfPtr<IMDDataArea> area = AdoptHeader(*header, static_cast<IMDDataArea*>(header));
  header->SetParent(this);
  header->SetEmptyText("Arraste e solte aqui para criar um grupo de página");
  return area;
}

IntfPtr<IMDDataArea> TMDPageLayout::AdoptHeader(TControl& control, IMDDataArea* area) {
  area->AddRef();  // the page's own reference, given up by ReleaseHeader
  headers_.push_back({&control, area});
  return IntfPtr<IMDDataArea>(area);
}

IntfPtr<IMDDataArea> TMDPageLayout::AddHeader() {
  IntfPtr<IMDDataArea> header = CreateHeader();
  // Does nothing while aligning_ is set, which lets LoadFromXML add many headers and lay them out
  // once.
  RelayoutPageChain(*this);
  return header;
}

void TMDPageLayout::ReleaseHeader(TControl& header) {
  for (auto it = headers_.begin(); it != headers_.end(); ++it)
    if (it->Control == &header) {
      // The pointer is copied because erase destroys the entry. Release comes after SetParent,
      // since the header may go with that last reference, and the loop must end here because its
      // iterator is no longer valid.
      IMDDataArea* area = it->Area;
      headers_.erase(it);
      header.SetParent(nullptr);
      area->Release();
      RelayoutPageChain(*this);
      return;
    }
}

void TMDPageLayout::FreeHeaders() {
  for (const TAreaEntry& entry : headers_)
    if (selectedItem_ && selectedItem_->GetObject() == entry.Control) SelectPageItemChain(*this, nullptr, 0);
  // An entry leaves the list before its control is detached, so a call coming back to the page
  // meanwhile does not find it. The Release matches the AddRef in AdoptHeader.
  while (!headers_.empty()) {
    const TAreaEntry entry = headers_.back();
    headers_.pop_back();
    entry.Control->SetParent(nullptr);
    entry.Area->Release();
  }
}

int32_t TMDPageLayout::GetHeadersHeight() const {
  int32_t height = 0;
  for (const TAreaEntry& entry : headers_) height += entry.Control->Height();
  return height;
}

void TMDPageLayout::Clear() {
  // Holds layout back while headers and rows are half removed. It must be false again before
  // AlignPage, which would otherwise return at once.
  aligning_ = true;
  SelectItem(nullptr);
  selectedTable_.reset();
  selectedDataArea_.reset();
  dropTarget_ = {};
  FreeHeaders();
  bodyTable_->Clear();
  // An emptied page keeps a row to drop into, unless it is being destroyed.
  if (!IsDestroying()) bodyTable_->AppendRowOfCells(1);
  aligning_ = false;
  AlignPage();
}

// A header without IMDSerializable is left out, and the headers element is written even when there
// are none.
void TMDPageLayout::SaveToXML(TXmlElement element) {
  const TXmlElement headers = element.AppendElement("headers");
  for (const TAreaEntry& entry : headers_)
    if (const IntfPtr<IMDSerializable> header = Supports<IMDSerializable>(entry.Area))
      header->SaveToXML(headers.AppendElement("header"));
  bodyTable_->SaveToXML(element.AppendElement("bodytable"));
}

void TMDPageLayout::LoadFromXML(TXmlElement element) {
  aligning_ = true;
  try {
    FreeHeaders();
    if (const TXmlElement headers = FindChildElement(element, "headers"))
      for (TXmlElement child = headers.FirstChildElement(); child; child = child.NextSiblingElement())
        Supports<IMDSerializable>(AddHeader().get())->LoadFromXML(child);
    bodyTable_->LoadFromXML(FindChildElement(element, "bodytable"));
  } catch (...) {
    // The flag is cleared first, or both layout calls would return at once. AlignPage is needed
    // beside RelayoutPageChain because the latter does nothing for a page without a parent.
    aligning_ = false;
    AlignPage();
    RelayoutPageChain(*this);
    throw;
  }
  aligning_ = false;
  AlignPage();
  RelayoutPageChain(*this);
}

// The flag goes to LayoutBodyTable and also decides whether AlignPage may change the page's height
// to that of its content.
void TMDPageLayout::SetAbsoluteLayout(bool value) {
  if (value == absoluteLayout_) return;
  absoluteLayout_ = value;
  AlignPage();
}

// The fields are four margin widths, not a rectangle: Right and Bottom are distances from the
// right and bottom edges.
TRect TMDPageLayout::MarginPixels() {
  if (!IsRootPage()) return {};
  return {MillimetresToPixels(margins_->GetLeft(), pixelsPerInchX_), MillimetresToPixels(margins_->GetTop(), pixelsPerInchY_),
          MillimetresToPixels(margins_->GetRight(), pixelsPerInchX_),
          MillimetresToPixels(margins_->GetBottom(), pixelsPerInchY_)};
}

void TMDPageLayout::BoundsChanged() {
  TdmCustomPanel::BoundsChanged();
  AlignPage();
}

// Moves rect.Top down as it goes, which leaves the body's area to the caller. From Top 40, headers
// 30 and 20 high land at 40 and 70 and leave Top at 90.
void TMDPageLayout::PlaceHeaders(TRect& rect) {
  for (const TAreaEntry& entry : headers_) {
    entry.Control->SetBounds(rect.Left, rect.Top, rect.Width(), entry.Control->Height());
    rect.Top += entry.Control->Height();
  }
}

void TMDPageLayout::PlaceItem(IMDPageItem& item, const TRect& rect) {
  item.SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TMDPageLayout::PlaceItems(const TRect& content) {
  const int32_t inset = GetItemInset();
  ForEachItemCell(*bodyTable_, [&](IMDBodyCol& cell, IMDPageItem& item) {
    TRect rect = MDRectToRect(*cell.GetBounds());
    if (const IntfPtr<IMDRect> margins = item.GetMargins()) {
      rect.Left += margins->GetLeft();
      rect.Top += margins->GetTop();
      rect.Right -= margins->GetRight();
      rect.Bottom -= margins->GetBottom();
    }
    // The inset applies to sides lying inside the content area, not on its edge. With content from
    // 0 to 600 and an inset of 4, a cell from 0 to 300 gives 0 to 296, and its neighbour from 300
    // to 600 gives 304 to 600.
    if (rect.Left > content.Left) rect.Left += inset;
    if (rect.Top > content.Top) rect.Top += inset;
    if (rect.Right < content.Right) rect.Right -= inset;
    if (rect.Bottom < content.Bottom) rect.Bottom -= inset;
    PlaceItem(item, rect);
  });
}

void TMDPageLayout::AlignPage() {
  // Placing children and laying out the table can lead back here; the flag stops that recursion.
  if (aligning_ || IsDestroying()) return;
  aligning_ = true;
  try {
    TRect rect = ClientRect();
    const TRect margins = MarginPixels();
    rect = {rect.Left + margins.Left, rect.Top + margins.Top, rect.Right - margins.Right, rect.Bottom - margins.Bottom};
    PlaceHeaders(rect);
    // The bottom margin is added because LayoutBodyTable gets a rectangle that already excludes
    // it, while contentHeight_ is compared with the whole page's height.
    contentHeight_ = LayoutBodyTable(*bodyTable_, rect, absoluteLayout_) + margins.Bottom;
    PlaceItems(rect);
    if (pageSelector_) pageSelector_->PageRealigned();
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
  // Runs after the flag is cleared, so that the change of height can align the page again through
  // BoundsChanged. The comparison ends this once the height fits.
  if (Visible() && absoluteLayout_ && Height() != contentHeight_) TControl::SetBounds(Left(), Top(), Width(), contentHeight_);
}

// The bottom margin stays in the rectangle: RelayoutPageChain adds it to the resulting content
// height instead.
TRect TMDPageLayout::GetBodyArea() {
  TRect rect = ClientRect();
  const TRect margins = MarginPixels();
  rect.Left += margins.Left;
  rect.Right -= margins.Right;
  rect.Top += margins.Top + GetHeadersHeight();
  return rect;
}

// A page that is aligning, being destroyed or without a parent ends the climb, so the pages above
// it are not laid out by this call either.
void TMDPageLayout::RelayoutPageChain(TMDPageLayout& page) {
  if (!page.Parent() || page.IsDestroying() || page.aligning_) return;
  // This first layout finds the height; AlignPage below then places headers and items within the
  // new bounds.
  page.contentHeight_ = LayoutBodyTable(*page.bodyTable_, page.GetBodyArea(), page.absoluteLayout_) + page.MarginPixels().Bottom;
  page.TControl::SetBounds(page.Left(), page.Top(), page.Width(), page.contentHeight_);
  page.AlignPage();
  ReselectItem(page);
  page.Invalidate();
  // The parent follows last, because its own layout depends on the height this page has just
  // taken.
  if (TMDPageLayout* parent = page.GetParentPage()) RelayoutPageChain(*parent);
}

void TMDPageLayout::NotifyItemChange(TMDPageLayout& page, TControl* control) {
  for (TMDPageLayout* at = &page; at; at = at->GetParentPage())
    if (at->OnItemChange) at->OnItemChange(*at, control);
}

int32_t TMDPageLayout::GetSelectedRow() {
  const IntfPtr<IMDBodyTable> table = GetSelectedTable();
  return table ? table->GetSelectedRowIndex() : -1;
}

int32_t TMDPageLayout::GetSelectedCol() {
  const IntfPtr<IMDBodyTable> table = GetSelectedTable();
  return table ? table->GetSelectedColIndex() : -1;
}

// Passing null clears the selected item and data area but leaves selectedTable_ standing; Clear
// and the destructor reset that themselves.
void TMDPageLayout::SelectItem(IMDPageItem* item) {
  if (TMDPageLayout* parent = GetParentPage(); parent && !IsDestroying()) {
    parent->SelectItem(item);
    return;
  }
  if (IsDestroying()) item = nullptr;
  const bool isPage = item && item->GetObject() == this;
  // Deselecting hides the selector even when showSelector_ is off. Selecting the page itself shows
  // no frame either.
  if (showSelector_ || !item) {
    TMDPageSelector& selector = PageSelector();
    if (item && !isPage) {
      const TRect screen = MDRectToRect(*item->GetScreenRect());
      TWinControl* host = selector.Parent() ? selector.Parent() : this;
      // Only the corner is converted and the size added to it. An item at screen X 300, 100 wide,
      // in a host whose client area starts at X 250, gives 50 to 150.
      const TPoint topLeft = host->ScreenToClient({screen.Left, screen.Top});
      selector.ShowFor(item->GetTypeCaption(), item,
                       {topLeft.X, topLeft.Y, topLeft.X + screen.Width(), topLeft.Y + screen.Height()});
    } else {
      selector.ShowFor({}, nullptr, {});
    }
  }
  const IntfPtr<IMDBodyTable> previousTable = selectedTable_;
  // A table becomes the selected table itself. For another item the table is found through its
  // container cell, and that cell's row and column are marked in it. An item with neither leaves
  // the earlier table in place.
  if (const IntfPtr<IMDBodyTable> table = Supports<IMDBodyTable>(item)) {
    selectedTable_ = table;
  } else if (const IntfPtr<IMDBodyCol> cell = item ? Supports<IMDBodyCol>(item->GetContainerItem().get())
                                                   : IntfPtr<IMDBodyCol>()) {
    if (const IntfPtr<IMDBodyRow> row = cell->GetRow()) {
      selectedTable_ = row->GetTable();
      if (selectedTable_) {
        selectedTable_->SetSelectedRowIndex(row->GetIndex());
        selectedTable_->SetSelectedColIndex(cell->GetIndex());
      }
    }
  }
  if (previousTable) previousTable->Invalidate();
  if (selectedTable_) selectedTable_->Invalidate();
  selectedDataArea_ = item ? Supports<IMDDataArea>(item) : IntfPtr<IMDDataArea>();
  // The new item is stored before Deselect runs, so code called from there sees the new selection,
  // while the local pointer still holds the old item. Selecting the same item again does not
  // deselect it, which ReselectItem relies on.
  const IntfPtr<IMDPageItem> previous = std::exchange(selectedItem_, IntfPtr<IMDPageItem>(item));
  if (previous && previous.get() != item && !IsDestroying()) previous->Deselect();
  if (!IsDestroying() && item && OnSelect) OnSelect(item, 0);
}

// SelectItem climbs to the root by itself, so for a page nested once the root's runs twice, the
// second time with the item already selected. The events here carry the caller's flag and fire for
// null too, unlike the OnSelect inside SelectItem.
void TMDPageLayout::SelectPageItemChain(TMDPageLayout& page, IMDPageItem* item, int32_t flag) {
  for (TMDPageLayout* at = &page; at; at = at->GetParentPage()) {
    if (at->OnBeforeSelect) at->OnBeforeSelect(item, flag);
    at->SelectItem(item);
    if (at->OnSelect) at->OnSelect(item, flag);
  }
}

void TMDPageLayout::ReselectItem(TMDPageLayout& page) {
  TMDPageLayout& root = page.GetRootPage();
  if (root.selectedItem_ && !root.IsDestroying()) {
    // A local reference keeps the item while SelectItem replaces the member it came from.
    // Selecting it again moves the selector to the item's new rectangle.
    const IntfPtr<IMDPageItem> item = root.selectedItem_;
    root.SelectItem(item.get());
  }
}

void TMDPageLayout::FireSelect(TMDPageLayout& page, IMDPageItem* item, int32_t flag) {
  TMDPageLayout& root = page.GetRootPage();
  if (root.OnSelect) root.OnSelect(item, flag);
}

void TMDPageLayout::DeleteSelectedItem() {
  TMDPageLayout& root = GetRootPage();
  // Kept before the next call empties root.selectedItem_. The selection is cleared before the
  // deletion, so no page still has the item selected when it goes.
  IntfPtr<IMDPageItem> previous = root.selectedItem_;
  SelectPageItemChain(*this, nullptr, 0);
  if (!previous) return;
  if (dynamic_cast<TMDPageLayout*>(previous->GetObject())) {
    // A page frees itself in Delete: nothing may touch it afterwards.
    previous.Detach()->Delete();
  } else {
    previous->Delete();
  }
  RelayoutPageChain(*this);
}

void TMDPageLayout::PageKeyDown(uint16_t& key, TShiftState shift) {
  if (TMDPageLayout* parent = GetParentPage()) {
    parent->PageKeyDown(key, shift);
    return;
  }
  constexpr uint16_t VK_ESCAPE = 27;
  if (key != VK_ESCAPE || !selectedItem_) return;
  // Null when the item has no parent item; Escape then clears the selection.
  const IntfPtr<IMDPageItem> parentItem = selectedItem_->GetParentItem();
  SelectPageItemChain(*this, parentItem.get(), 0);
  // Marks the key as used: KeyDown passes on to the panel only a key that is not 0.
  key = 0;
}

void TMDPageLayout::KeyDown(uint16_t& key, TShiftState shift) {
  PageKeyDown(key, shift);
  if (key) TdmCustomPanel::KeyDown(key, shift);
}

}  // namespace kuv::Reports
