/*
 * Carries what flow layouts share on a report page: data items sorted into groups, their styles,
 * selection, drag and drop, and the XML form. An item sits both in the flow's own list and in the
 * member list of its group, so adding, moving and removing must keep the two in step. During a
 * drag, DragOver classifies the source and remembers the target under the pointer, and DragDrop
 * acts on what was remembered. Border and margin edits lay out the page chain again, while edits
 * to items end in Changed.
 */
#include "reports/model/md_custom_flow_layout.h"

#include <utility>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_object_info.h"
#include "reports/model/md_page_layout.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

TMDCustomFlowLayout::TMDCustomFlowLayout(std::unique_ptr<TMDLayoutList> items)
    : borderStyle_(std::make_unique<TMDBorderStyle>()),
      emptyText_("Arraste e solte aqui para criar uma ficha"),
      queryItems_(std::make_unique<TMDDataItemList>()),
      mergedStyle_(std::make_unique<TMDTextStyle>()),
      items_(std::move(items)) {
  borderStyle_->SetName("Ficha");
  // A border or margin edit lays out the whole page chain; a flow that lies on no page only
  // repaints.
  const auto relayout = [this] {
    if (TMDPageLayout* page = GetPage()) page->RelayoutPageChain(*page);
    Invalidate();
  };
  borderStyle_->OnChange = [relayout](TMDBasicStyle&) { relayout(); };
  margins_->OnChange = [relayout](TMDRect&) { relayout(); };
  SetColor(clWhite);
  items_->EnsureGroups();
  // The list can still report changes while the flow is torn down, and Changed must not run then.
  items_->OnChange = [this](TMDDataItemList&) {
    if (!IsDestroying()) Changed();
  };
  if (!viewMode_) TControl::SetBounds(Left(), Top(), Width(), 20);
  dataStyle_ = std::make_unique<TMDTextStyle>();
  dataStyle_->ReadFromFont(Font());
  dataStyle_->SetFontName("Segoe UI");
  dataStyle_->SetBkColor(Color());
  dataStyle_->SetName(std::string("Todos Itens"_w));
  captionStyle_ = std::make_unique<TMDTextStyle>();
  captionStyle_->Assign(*dataStyle_);
  captionStyle_->SetFontBold(vlTrue);
  captionStyle_->SetName(std::string("Todos Cabeçalhos"_w));
  // Hooked up last, so that filling in the two styles above does not call StyleChanged on a
  // half-built flow.
  dataStyle_->OnChange = [this](TMDBasicStyle& style) { StyleChanged(style); };
  captionStyle_->OnChange = [this](TMDBasicStyle& style) { StyleChanged(style); };
}

TMDCustomFlowLayout::~TMDCustomFlowLayout() {
  // Marks the flow before it lets go of its references: both the list handler and Release test the
  // mark, and without it a count that falls back to zero during teardown would delete the flow a
  // second time.
  Destroying();
  selected_.reset();
  containerItem_.reset();
  renderContext_.reset();
}

int32_t TMDCustomFlowLayout::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDCustomFlowLayout, IMDDataArea, IMDPageItem, IMDGroupInfoSource, IMDViewMode,
                  IMDConditionalStyles, IMDDragable, IMDSerializable, IMDLayoutStyles, IMDSelectionStyles,
                  IMDDataItemDragSource>(this, iid, obj);
}

int32_t TMDCustomFlowLayout::AddRef() { return ++refCount_; }

// A temporary reference on a flow that nobody else holds destroys it, as the count goes 0, 1, 0.
// The count is copied first because refCount_ is gone after the delete.
int32_t TMDCustomFlowLayout::Release() {
  const int32_t count = --refCount_;
  if (count == 0 && !IsDestroying()) delete this;
  return count;
}

TMDGroupLayoutList& TMDCustomFlowLayout::Groups() const {
  return static_cast<TMDGroupLayoutList&>(*items_->GetGroups());
}

MDModel::TMDUniverse* TMDCustomFlowLayout::Universe() {
  TMDPageLayout* page = GetPage();
  return page ? page->GetUniverse() : nullptr;
}

// Selects the flow anew after its bounds change, but only if the page already has it selected, so
// moving one flow does not take the selection from another.
void TMDCustomFlowLayout::SelectionMoved() {
  TMDPageLayout* page = GetPage();
  if (!page) return;
  const IntfPtr<IMDDataArea> selected = page->GetSelectedDataArea();
  if (selected && selected->GetObject() == this)
    page->SelectPageItemChain(*page, static_cast<IMDDataArea*>(this), 0);
}

void TMDCustomFlowLayout::BoundsChanged() {
  TCustomControl::BoundsChanged();
  SelectionMoved();
}

IntfPtr<IMDDataItemList> TMDCustomFlowLayout::GetDataContext() {
  TMDPageLayout* page = GetPage();
  if (!page) throw Exception("The layout " + Name() + " lies on no page");
  auto* context = new TMDDataItemList(false, true);
  // Takes hold of the new list before the copying, so an exception there releases it. Page header
  // items come ahead of the flow's own.
  const IntfPtr<IMDDataItemList> result(context);
  CopyHeaderItems(page, *context);
  CopyItems(*context, *items_);
  return result;
}

TMDLayoutItem* TMDCustomFlowLayout::GetSelectedItem() const { return dynamic_cast<TMDLayoutItem*>(selected_.get()); }

void TMDCustomFlowLayout::DeleteSelected() {
  TMDLayoutItem* item = GetSelectedItem();
  if (!item) return;
  // The local reference keeps the item alive until group and list have both let go of it; the
  // selection is already empty when the list reports the removal.
  const IntfPtr<IMDDataItem> keep = std::move(selected_);
  selected_.reset();
  item->SetGroup(nullptr);
  items_->Remove(item);
  Changed();
}

IntfPtr<IMDOGroupInfo> TMDCustomFlowLayout::GetGroupInfo() {
  if (!selectedGroup_) return {};
  return NewMDOGroupInfo(selectedGroup_->Name, selectedGroup_->Caption);
}

void TMDCustomFlowLayout::SetViewMode(bool value) {
  viewMode_ = value;
  Invalidate();
}

void TMDCustomFlowLayout::SetEmptyText(const std::string& text) {
  emptyText_ = text;
  Invalidate();
}

void TMDCustomFlowLayout::SetFocusFrame(bool value) {
  if (value == focusFrame_) return;
  focusFrame_ = value;
  Invalidate();
}

void TMDCustomFlowLayout::DeleteConditionalStyle(const std::string& name) {
  DeleteItemConditionalStyle(GetSelectedItem(), name);
}

IntfPtr<IMDBasicStyle> TMDCustomFlowLayout::GetConditionalStyle(const std::string& name) {
  return FindItemConditionalStyle(GetSelectedItem(), name);
}

IntfPtr<IMDBasicStyle> TMDCustomFlowLayout::AddConditionalStyle(const std::string& name) {
  return AddItemConditionalStyle(GetSelectedItem(), name, [this](TMDBasicStyle& changed) { StyleChanged(changed); });
}

IntfPtr<IMDStyleList> TMDCustomFlowLayout::GetConditionalStyles() { return ItemConditionalStyles(GetSelectedItem()); }

IntfPtr<IMDStyleList> TMDCustomFlowLayout::GetLayoutStyles() { return NewStyleList({borderStyle_.get()}); }

IntfPtr<IMDStyleList> TMDCustomFlowLayout::GetSelectionStyles() {
  const IntfPtr<IMDStyleList> result = NewStyleList({});
  auto& list = dynamic_cast<TMDStyleList&>(*result);
  if (TMDLayoutItem* item = GetSelectedItem()) {
    list.Add(&item->Style());
    list.AddFrom(item->ConditionalStyles());
    list.Add(&item->CaptionStyle());
  }
  list.Add(dataStyle_.get());
  list.Add(captionStyle_.get());
  return result;
}

IntfPtr<IMDOInfo> TMDCustomFlowLayout::GetDragInfo(int32_t) {
  TMDLayoutItem* item = GetSelectedItem();
  if (!item) return {};
  return NewMDOInfo(item->GetExprInfo().Kind, item->GetExpression(), item->GetCaption());
}

// Called on the source when the drop is over; removing an accepted item here turns the drag into a
// move instead of a copy.
void TMDCustomFlowLayout::EndDrag(const std::string& expression, bool accepted) {
  if (accepted) RemoveDataItem(expression);
}

// Adds the flow-wide style of the kind first and the item's own styles after it. The result is the
// shared mergedStyle_, refilled on each call, so a caller must finish with one result before
// asking for the next.
TMDTextStyle& TMDCustomFlowLayout::GetItemStyle(const TMDConditionEvaluator* evaluator, TMDLayoutItem& item, int kind) {
  TMDStyleMerger merged(*mergedStyle_);
  merged.Add(&GetStyle(kind));
  if (kind == skCaption)
    merged.Add(&item.CaptionStyle());
  else
    AddItemValueStyles(merged, item, evaluator);
  return *mergedStyle_;
}

void TMDCustomFlowLayout::ApplyItemStyle(TCanvas& canvas, const TMDConditionEvaluator* evaluator, int kind,
                                         TMDLayoutItem& item) {
  GetItemStyle(evaluator, item, kind).ApplyToCanvas(canvas);
}

// Position holds left, top, width and height. Right and bottom edges are outside, so adjoining
// boxes do not both match: left 10 and width 50 cover 10 to 59, and 60 belongs to the next item.
// rect is written only on a hit.
TMDLayoutItem* TMDCustomFlowLayout::ItemAt(int32_t x, int32_t y, TRect* rect) const {
  for (int i = 0; i < items_->Count(); ++i) {
    TMDLayoutItem* item = items_->LayoutItem(i);
    const TRect box{item->Position[0], item->Position[1], item->Position[0] + item->Position[2],
                    item->Position[1] + item->Position[3]};
    if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) {
      if (rect) *rect = box;
      return item;
    }
  }
  return nullptr;
}

TMDLayoutGroupItem* TMDCustomFlowLayout::GroupAt(int32_t x, int32_t y, bool header, TRect* rect) const {
  TMDGroupLayoutList& groups = Groups();
  for (int i = 0; i < groups.Count(); ++i) {
    auto* group = static_cast<TMDLayoutGroupItem*>(groups.Group(i));
    const TRect box = header ? group->GetHeaderRect() : group->GetBounds();
    if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) {
      if (rect) *rect = box;
      return group;
    }
  }
  return nullptr;
}

bool TMDCustomFlowLayout::GetDraggedItem(IInterface* source, std::string& expression, std::string& caption) {
  IntfPtr<IMDDataItemDragSource> dragSource;
  if (!HasDataItemDragInfo(source, dragSource, true)) return false;
  const IntfPtr<IMDOInfo> info = dragSource->GetDragInfo(0);
  expression = info->GetName();
  caption = info->GetCaption();
  return true;
}

// SetGroup settles the group, the extract and insert settle the place in it. The limit is read
// after the extraction: with two other members, position 3 exceeds the count of 2 and appends, as
// a negative one does. The extra reference holds the item while it is out of the list.
void TMDCustomFlowLayout::PlaceInGroup(TMDCustomDataItem& item, TMDGroupDataItem& group, int32_t position) {
  item.SetGroup(&group);
  TMDDataItemList& members = group.DataItems();
  const IntfPtr<IMDDataItem> keep(&item);
  members.Extract(&item);
  members.Insert(position < 0 || position > members.Count() ? members.Count() : position, &item);
}

void TMDCustomFlowLayout::AddDataItem(const std::string& expression, const std::string& caption, TPoint point,
                                      int32_t groupPosition, int32_t listPosition) {
  const int32_t index = listPosition < 0 || listPosition > items_->Count() ? items_->Count() : listPosition;
  items_->BeginUpdate();
  try {
    TMDCustomDataItem& item = *items_->InsertNew(index);
    item.SetExpression(expression);
    CheckDataItemExpression(static_cast<IMDDataItem*>(&item), Universe());
    if (!caption.empty()) item.SetCaption(caption);
    TMDGroupLayoutList& groups = Groups();
    // The group under the point wins, then the last group, and a flow without groups gets its
    // first one here.
    TMDGroupDataItem* group = GroupAt(point.X, point.Y, false);
    if (!group) group = groups.Count() > 0 ? groups.Group(groups.Count() - 1) : groups.AddNew();
    PlaceInGroup(item, *group, groupPosition);
  } catch (...) {
    items_->EndUpdate();
    throw;
  }
  items_->EndUpdate();
  Changed();
}

void TMDCustomFlowLayout::MoveDataItem(TMDCustomDataItem& item, TMDCustomDataItem& target, bool before) {
  if (&item != &target) {
    const IntfPtr<IMDDataItem> keep(&item);
    items_->BeginUpdate();
    items_->Extract(&item);
    // The target is looked up after the item has left the list, so no shift needs allowing for: in
    // A, B, C, moving A before C leaves B, C with C at 1, and the insert gives B, A, C.
    items_->Insert(items_->IndexOf(&target) + (before ? 0 : 1), &item);
    items_->EndUpdate();
    // The item also joins the target's group and takes the same side of the target there, so the
    // two are neighbours in both lists.
    if (TMDGroupDataItem* group = target.Group()) {
      item.SetGroup(group);
      TMDDataItemList& members = group->DataItems();
      members.Extract(&item);
      members.Insert(members.IndexOf(&target) + (before ? 0 : 1), &item);
    }
  }
  Changed();
}

void TMDCustomFlowLayout::MoveGroup(TMDGroupDataItem& group, TMDGroupDataItem& target, bool before) {
  TMDGroupLayoutList& groups = Groups();
  const IntfPtr<IMDGroupDataItem> keep(&group);
  int index = groups.IndexOf(&target) + (before ? 0 : 1);
  groups.Extract(&group);
  if (index > groups.Count()) index = groups.Count();
  groups.Insert(index, &group);
  Changed();
}

void TMDCustomFlowLayout::RemoveDataItem(const std::string& expression) {
  if (TMDLayoutItem* selected = GetSelectedItem(); selected && selected->GetExpression() == expression)
    selected_.reset();
  const int index = items_->IndexOfExpression(expression);
  if (index >= 0) {
    items_->Item(index)->SetGroup(nullptr);
    items_->RemoveByExpression(expression);
  }
  Changed();
}

void TMDCustomFlowLayout::SaveToXML(TXmlElement element) {
  element.SetAttribute("breakbefore", breakBefore_ ? "1" : "0");
  element.SetAttribute("breakafter", breakAfter_ ? "1" : "0");
  element.SetAttribute("keeptogether", keepTogether_ ? "1" : "0");
  element.SetAttribute("DistinctValues", distinctValues_ ? "1" : "0");
  margins_->SaveToXML(element.AppendElement("margins"));
  borderStyle_->SaveToXML(element.AppendElement("border"));
  const TXmlElement styles = element.AppendElement("styles");
  captionStyle_->SaveToXML(styles.AppendElement("caption"));
  dataStyle_->SaveToXML(styles.AppendElement("data"));
  Groups().SaveToXML(element.AppendElement("groups"));
  items_->SaveToXML(element.AppendElement("items"));
  WriteConditions(*GetConditions(), element.AppendElement("conditions"));
}

void TMDCustomFlowLayout::LoadFromXML(TXmlElement element) {
  const IntfPtr<IMDDataArea> guard = Guard();
  // Set only while the content is read. Both paths clear it before AdjustSize, so even a load that
  // failed halfway ends with the flow sized for what it holds.
  loading_ = true;
  try {
    ReadContent(element);
  } catch (...) {
    loading_ = false;
    AdjustSize();
    throw;
  }
  loading_ = false;
  AdjustSize();
}

void TMDCustomFlowLayout::ReadContent(TXmlElement element) {
  breakBefore_ = element.IntAttribute("breakbefore") != 0;
  breakAfter_ = element.IntAttribute("breakafter") != 0;
  keepTogether_ = element.IntAttribute("keeptogether") != 0;
  distinctValues_ = !element.HasAttribute("DistinctValues") || XmlIntegerAttribute(element, "DistinctValues") != 0;
  // Parts missing from the XML keep their present values here, whereas missing conditions further
  // down empty the condition list.
  if (const TXmlElement margins = FindChildElement(element, "margins")) margins_->LoadFromXML(margins);
  if (const TXmlElement border = FindChildElement(element, "border")) borderStyle_->LoadFromXML(border);
  if (const TXmlElement styles = FindChildElement(element, "styles")) {
    if (const TXmlElement caption = FindChildElement(styles, "caption")) captionStyle_->LoadFromXML(caption);
    if (const TXmlElement data = FindChildElement(styles, "data")) dataStyle_->LoadFromXML(data);
  }
  // These refer to items and groups that the loads below replace, so they are cleared before, not
  // after.
  selected_.reset();
  dropItem_ = hoverItem_ = nullptr;
  selectedGroup_ = dropGroup_ = hoverGroup_ = nullptr;
  Groups().LoadFromXML(FindChildElement(element, "groups"));
  items_->LoadFromXML(FindChildElement(element, "items"));
  ReadConditions(*GetConditions(), FindChildElement(element, "conditions"));
  CheckDataItemExpressions(items_.get(), Universe());
}

// Repaints the whole flow, not the item's box; null does nothing, so old and new targets can both
// be passed without a test.
void TMDCustomFlowLayout::InvalidateItem(const TMDLayoutItem* item) {
  if (item) Invalidate();
}

void TMDCustomFlowLayout::InvalidateGroup(const TMDLayoutGroupItem* group) {
  if (group) Invalidate();
}

void TMDCustomFlowLayout::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (viewMode_) {
    TCustomControl::MouseDown(button, shift, x, y);
    return;
  }
  if (NearSideEdge(x)) {
    // The page's border resizing works through the flows that cover it.
    if (TWinControl* parent = Parent()) {
      // The press is handed on in the parent's coordinates: if the flow's client area begins at
      // 40, 100 there, a press at 2, 5 arrives as 42, 105. The flow neither changes its selection
      // nor arms a drag.
      const TPoint at = parent->ScreenToClient(ClientToScreen({x, y}));
      parent->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.X, at.Y));
    }
    return;
  }
  // Selecting, focusing and the inherited handler can reach code that lets go of the flow; the
  // reference keeps it alive throughout.
  const IntfPtr<IMDDataArea> guard = Guard();
  TRect box;
  TMDLayoutItem* item = ItemAt(x, y, &box);
  InvalidateItem(GetSelectedItem());
  InvalidateGroup(selectedGroup_);
  selected_ = IntfPtr<IMDDataItem>(item);
  // box already holds the item's rectangle if one was hit, so the header test may fill it only
  // otherwise; the drag then starts with the box of what was grabbed.
  selectedGroup_ = GroupAt(x, y, true, item ? nullptr : &box);
  InvalidateItem(item);
  InvalidateGroup(selectedGroup_);
  if (item || selectedGroup_) drag_.Press(*this, box, x, y);
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(button, shift, x, y);
}

void TMDCustomFlowLayout::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  resizeCursor_[1] = !viewMode_ && NearSideEdge(x);
  SetCursor(resizeCursor_[0] ? crVSplit : resizeCursor_[1] ? crHSplit : crDefault);
  if (drag_.Armed()) drag_.Move(*this, x, y);
  TCustomControl::MouseMove(shift, x, y);
}

void TMDCustomFlowLayout::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const IntfPtr<IMDDataArea> guard = Guard();
  if (drag_.Armed()) drag_.Release(*this, x, y);
  TCustomControl::MouseUp(button, shift, x, y);
}

void TMDCustomFlowLayout::KeyDown(uint16_t& key, TShiftState shift) {
  if (TMDPageLayout* page = GetPage()) page->PageKeyDown(key, shift);
  // A key the page sets to zero is used up and goes no further.
  if (key) TCustomControl::KeyDown(key, shift);
}

void TMDCustomFlowLayout::WndProc(TMessage& message) {
  if (DispatchDragMessage(*this, *this, message)) return;
  TCustomControl::WndProc(message);
}

void TMDCustomFlowLayout::ClearDropTargets() {
  if (dropItem_ || dropGroup_) Invalidate();
  dropItem_ = nullptr;
  dropGroup_ = nullptr;
}

void TMDCustomFlowLayout::ItemDragOver(TPoint point, TDragState state) {
  TMDLayoutItem* target = nullptr;
  bool before = false;
  if (state != TDragState::dsDragLeave) {
    TRect box;
    target = ItemAt(point.X, point.Y, &box);
    // The left half of an item means before it: a box from 100 to 160 has its middle at 130, so
    // 129 is before and 130 after.
    before = target && point.X < box.Left + box.Width() / 2;
  }
  if (target != dropItem_ || before != dropBefore_) {
    InvalidateItem(dropItem_);
    dropItem_ = target;
    dropBefore_ = before;
    InvalidateItem(dropItem_);
  }
}

void TMDCustomFlowLayout::GroupDragOver(TPoint point, TDragState state) {
  TMDLayoutGroupItem* target = nullptr;
  bool before = false;
  if (state != TDragState::dsDragLeave) {
    TRect box;
    target = GroupAt(point.X, point.Y, false, &box);
    // Groups are split by height instead: with bounds from 200 to 280, 239 is before and 240
    // after. The selected group is no target for itself.
    before = target && point.Y < box.Top + box.Height() / 2;
    if (target == selectedGroup_) target = nullptr;
  }
  if (target != dropGroup_ || before != dropBefore_) {
    InvalidateGroup(dropGroup_);
    dropGroup_ = target;
    dropBefore_ = before;
    InvalidateGroup(dropGroup_);
  }
}

void TMDCustomFlowLayout::DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  accept = false;
  if (viewMode_) return;
  const TPoint point = ScreenToClient({x, y});
  IntfPtr<IMDDataItemDragSource> itemSource;
  IntfPtr<IMDGroupInfoSource> groupSource;
  // A flow is a source of items and of groups alike, so items are asked for first and a group
  // counts only if there is no item to drag. DragDrop relies on these two flags as the last
  // DragOver left them.
  draggingItem_ = HasDataItemDragInfo(source, itemSource, true);
  draggingGroup_ = !draggingItem_ && HasGroupInfo(source, groupSource);
  if (draggingItem_)
    ItemDragOver(point, state);
  else if (draggingGroup_)
    GroupDragOver(point, state);
  accept = draggingItem_ || draggingGroup_;
}

void TMDCustomFlowLayout::ItemDrop(IInterface* source, TPoint point) {
  TMDLayoutItem* target = dropItem_;
  const bool before = dropBefore_;
  ClearDropTargets();
  const IntfPtr<IMDPageItem> sourceItem = Supports<IMDPageItem>(source);
  // A drop from the flow itself only reorders. It returns before EndDrag, which would remove the
  // item by its expression.
  if (sourceItem && sourceItem->GetObject() == this) {
    if (target && GetSelectedItem()) MoveDataItem(*GetSelectedItem(), *target, before);
    return;
  }
  std::string expression, caption;
  if (!GetDraggedItem(source, expression, caption)) return;
  // Without a target both stay at -1, which AddDataItem reads as append; dropping after the item
  // at index 2 asks for 3.
  int32_t groupPosition = -1, listPosition = -1;
  if (target) {
    const int after = before ? 0 : 1;
    listPosition = items_->IndexOf(target) + after;
    if (TMDGroupDataItem* group = target->Group()) groupPosition = group->DataItems().IndexOf(target) + after;
  }
  AddDataItem(expression, caption, point, groupPosition, listPosition);
  if (TMDPageLayout* page = GetPage()) page->NotifyItemChange(*page, this);
  // Told last, once the item exists here, because a flow as the source answers by removing its
  // own.
  if (const IntfPtr<IMDDataItemDragSource> dragSource = Supports<IMDDataItemDragSource>(source))
    dragSource->EndDrag(expression, true);
}

void TMDCustomFlowLayout::DragDrop(IInterface* source, int32_t x, int32_t y) {
  const IntfPtr<IMDDataArea> guard = Guard();
  const TPoint point = ScreenToClient({x, y});
  if (draggingItem_) {
    ItemDrop(source, point);
  } else if (draggingGroup_) {
    TMDLayoutGroupItem* target = dropGroup_;
    const bool before = dropBefore_;
    ClearDropTargets();
    const IntfPtr<IMDPageItem> sourceItem = Supports<IMDPageItem>(source);
    // Groups are reordered only within their own flow; one from another source changes nothing
    // here.
    if (target && selectedGroup_ && sourceItem && sourceItem->GetObject() == this)
      MoveGroup(*selectedGroup_, *target, before);
  }
  draggingItem_ = draggingGroup_ = false;
}

}  // namespace kuv::Reports
