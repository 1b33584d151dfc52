/*
 * Stacks labelled drop-down lists in a panel and turns the chosen entry back into a key value. An
 * item fills its list from its view, one entry per record and in the view's order, so an entry's
 * position is enough to find its record again. Add does not load the values; LoadValues has to run
 * before Value can return a key.
 */
#include "client/grids/ct_header.h"

#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/canvas.h"

namespace kuv {

namespace {
// The caption's size in its font: the label sizes itself to its text.
TPoint CaptionExtent(TLabel& label) {
  TCairoDC dc(1, 1);
  TCanvas canvas(&dc);
  canvas.Font = label.Font();
  return canvas.TextExtent(label.Caption());
}
}  // namespace

TCtItem::TCtItem(TWinControl& parent, const std::string& caption, std::unique_ptr<TkuvCustomMethodView> view,
                 std::string keyField, std::string descriptionField)
    : view_(std::move(view)), keyField_(std::move(keyField)), descriptionField_(std::move(descriptionField)) {
  label_.SetParent(&parent);
  label_.SetCaption(caption);
  const TPoint extent = CaptionExtent(label_);
  label_.SetBounds(0, 0, extent.X, extent.Y);
  combo_.SetParent(&parent);
}

void TCtItem::LoadValues() {
  combo_.Clear();
  if (!view_->Active()) return;
  TField* description = view_->FindField(descriptionField_);
  // A missing description field still adds an empty entry per record, which keeps positions and
  // record numbers in step.
  for (view_->First(); !view_->Eof(); view_->Next()) combo_.AddItem(description ? description->AsString() : "");
  if (combo_.Count() > 0) combo_.SetItemIndex(0);
}

Variant TCtItem::Value() {
  if (!view_->Active() || combo_.ItemIndex() < 0) return Variant::Empty();
  // Entry 0 is record 1. This moves the view's cursor, so code walking the same view loses its
  // place.
  view_->SetRecNo(combo_.ItemIndex() + 1);
  TField* key = view_->FindField(keyField_);
  return key ? key->AsVariant() : Variant::Empty();
}

TCtHeader::TCtHeader() = default;

TCtHeader::~TCtHeader() {
  items_.clear();
  Destroying();
}

TCtItem& TCtHeader::Add(const std::string& caption, std::unique_ptr<TkuvCustomMethodView> view, std::string keyField,
                        std::string descriptionField) {
  items_.push_back(std::make_unique<TCtItem>(*this, caption, std::move(view), std::move(keyField),
                                             std::move(descriptionField)));
  items_.back()->Combo().OnClick = [this](TControl*) {
    if (OnChange) OnChange();
  };
  Arrange();
  return *items_.back();
}

void TCtHeader::Clear() {
  items_.clear();
  Arrange();
}

void TCtHeader::Arrange() {
  // SetBounds below can come back here through BoundsChanged; the flag ends that round.
  if (arranging_) return;
  arranging_ = true;
  const int32_t clientWidth = Width() - 2 * kBorder;
  int32_t bottom = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    TCtItem& item = *items_[i];
    const int32_t comboHeight = item.Combo().Height(), labelWidth = item.Label().Width();
    // With lists 21 high, item 1 starts at 25 inside the border; two items end at 46 and make the
    // header 52 high. Without items it is 6.
    const int32_t top = static_cast<int32_t>(i) * (comboHeight + kGap);
    item.Combo().SetBounds(kBorder + labelWidth + kGap, kBorder + top, clientWidth - labelWidth - kGap, comboHeight);
    item.Label().SetBounds(kBorder, kBorder + (comboHeight - item.Label().Height()) / 2 + top, labelWidth,
                           item.Label().Height());
    bottom = top + comboHeight;
  }
  SetBounds(Left(), Top(), Width(), bottom + 2 * kBorder);
  arranging_ = false;
}

void TCtHeader::BoundsChanged() {
  TCustomControl::BoundsChanged();
  Arrange();
}

}  // namespace kuv
