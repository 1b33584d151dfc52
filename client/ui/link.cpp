/*
 * Keeps the links of a bar or group and passes news between them and the bar. Setters that affect
 * what is shown store the value and call TLink::Changed, which goes on through the collection to
 * the bar; clicks go straight from the link to the bar. The collections own their links and
 * announce additions and removals. The bar may be null, in which case the notices are dropped.
 */
#include "client/ui/link.h"

#include "client/ui/link_list.h"
#include "platform/core/exception.h"

namespace kuv {

TLink::TLink(TCustomLinks& collection) : collection_(collection) {}

TLink::~TLink() = default;

TCustomLinkList* TLink::Bar() const { return collection_.Bar(); }

int TLink::Index() const { return collection_.IndexOf(this); }

void TLink::Changed() {
  // Recomputed before the bar is told, so that the bar measures and paints the new text.
  display_ = LinkDisplayCaption(caption_, sContext_, ShowSecurityContexts());
  collection_.Changed();
}

void TLink::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}

void TLink::SetSContext(const std::string& context) {
  sContext_ = context;
  Changed();
}

void TLink::SetShortCut(TShortCut shortCut) {
  shortCut_ = shortCut;
  if (action_) action_->SetShortCut(shortCut);
  Changed();
}

TBitmap& TLink::Image() {
  if (!image_) image_ = std::make_unique<TBitmap>();
  return *image_;
}

void TLink::SetImageIndex(int index) {
  imageIndex_ = index;
  Changed();
}

void TLink::SetDown(bool down) {
  down_ = down;
  Changed();
}

void TLink::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

std::string TLink::ShortCutText() const {
  std::string text = ShortCutToText(shortCut_);
  // The key's text wins. A link captioned "(F5) Atualizar" with no shortcut set still answers
  // "F5".
  return text.empty() ? display_.ShortCutText : text;
}

void TLink::Click() {
  if (Bar()) Bar()->DoClickLink(this);
}

// Clear reports each remaining link, so a non-null bar must outlive the links of its collections.
TCustomLinks::~TCustomLinks() { Clear(); }

TLink* TCustomLinks::GetLink(int index) const {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return items_[size_t(index)].get();
}

TLink* TCustomLinks::Insert(std::unique_ptr<TLink> link) {
  TLink* raw = link.get();
  items_.push_back(std::move(link));
  // The bar learns of the link before Changed asks it to rebuild.
  if (bar_) bar_->LinkAdded(*raw);
  raw->Changed();
  return raw;
}

TLink* TCustomLinks::Add() { return Insert(std::make_unique<TLink>(*this)); }

void TCustomLinks::Delete(int index) {
  // A bad index raises here, before anything is altered. The bar is then told while the link still
  // exists.
  TLink* link = GetLink(index);
  if (bar_) bar_->LinkRemoved(*link);
  items_.erase(items_.begin() + index);
  Changed();
}

void TCustomLinks::Clear() {
  // An already empty collection sends no change notice.
  if (items_.empty()) return;
  while (!items_.empty()) {
    if (bar_) bar_->LinkRemoved(*items_.back());
    items_.pop_back();
  }
  Changed();
}

int TCustomLinks::IndexOf(const TLink* link) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == link) return int(i);
  return -1;
}

void TCustomLinks::Changed() {
  if (bar_) bar_->LinksChanged();
}

// The group's own links report to the same bar as the group.
TLinkGroup::TLinkGroup(TCustomLinks& collection) : TLink(collection), links_(collection.Bar()) {}

void TLinkGroup::Click() {
  TLink::Click();
  if (Bar()) Bar()->OpenGroupPopup(this);
}

TLinkGroup* TLinks::AddGroup() { return static_cast<TLinkGroup*>(Insert(std::make_unique<TLinkGroup>(*this))); }

}  // namespace kuv
