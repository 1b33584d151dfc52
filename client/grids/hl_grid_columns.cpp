/*
 * Gives grid columns and their titles values that are either their own, once marked as assigned,
 * or worked out on each read from the field, the grid or a constant. Stored columns keep what is
 * set on them; default columns mirror the dataset, and several of their setters write to the field
 * instead. Most changes pass through Changed to the collection's Update, which tells the grid at
 * once or, between BeginUpdate and EndUpdate, a single time at the end.
 */
#include "client/grids/hl_grid_columns.h"

#include <algorithm>
#include <utility>

#include "client/grids/custom_hl_grid.h"
#include "platform/text/ansi_case.h"

namespace kuv {

// ---- TColumnTitle ------------------------------------------------------------------------------

bool TColumnTitle::Has(TColumnValues value) const { return column_.Has(value); }
// Title marks live in the column's own set, so the column's RestoreDefaults clears them too.
void TColumnTitle::Mark(TColumnValues value) { column_.Mark(value); }

std::string TColumnTitle::Caption() const {
  if (Has(cvTitleCaption)) return caption_;
  // Field() may look the field up and cache it, so it is not const; the cast lets this getter use
  // it.
  TField* field = const_cast<TColumn&>(column_).Field();
  return field ? field->DisplayLabel() : column_.FieldName();
}

void TColumnTitle::SetCaption(const std::string& text) {
  // The text becomes the field's label and the title stays unmarked, so the caption keeps
  // following the field.
  if (column_.ChangesField()) {
    column_.Field()->SetDisplayLabel(text);
    column_.Changed();
    return;
  }
  // Only a repeat of an assigned caption is skipped. A text equal to the default is still stored
  // and marked, and no longer follows the field.
  if (Has(cvTitleCaption) && caption_ == text) return;
  caption_ = text;
  Mark(cvTitleCaption);
  column_.Changed();
}

TAlignment TColumnTitle::Alignment() const { return Has(cvTitleAlignment) ? alignment_ : TAlignment::taLeftJustify; }

void TColumnTitle::SetAlignment(TAlignment value) {
  alignment_ = value;
  Mark(cvTitleAlignment);
  column_.Changed();
}

TColor TColumnTitle::Color() const {
  if (Has(cvTitleColor)) return color_;
  TCustomHLGrid* grid = column_.Grid();
  return grid ? grid->TitleColor() : clBtnFace;
}

void TColumnTitle::SetColor(TColor value) {
  color_ = value;
  Mark(cvTitleColor);
  column_.Changed();
}

TCanvasFont TColumnTitle::Font() const {
  if (Has(cvTitleFont)) return font_;
  TCustomHLGrid* grid = column_.Grid();
  return grid ? grid->TitleFont() : column_.Font();
}

void TColumnTitle::SetFont(const TCanvasFont& value) {
  font_ = value;
  Mark(cvTitleFont);
  column_.Changed();
}

// Copies assigned values only; the others are left as they are in this title.
void TColumnTitle::Assign(const TColumnTitle& source) {
  if (source.Has(cvTitleCaption)) SetCaption(source.caption_);
  if (source.Has(cvTitleAlignment)) SetAlignment(source.alignment_);
  if (source.Has(cvTitleColor)) SetColor(source.color_);
  if (source.Has(cvTitleFont)) SetFont(source.font_);
}

// Resets the values but not their marks, which TColumn::RestoreDefaults clears.
void TColumnTitle::RestoreDefaults() {
  caption_.clear();
  alignment_ = TAlignment::taLeftJustify;
  color_ = clBtnFace;
  font_ = {};
}

// ---- TColumn -----------------------------------------------------------------------------------

TColumn::TColumn(THLGridColumns& collection, bool stored)
    : collection_(collection), stored_(stored), title_(CreateTitle()) {}

TColumn::~TColumn() = default;

TCustomHLGrid* TColumn::Grid() const { return collection_.Grid(); }

int32_t TColumn::Index() const { return collection_.IndexOf(this); }

void TColumn::Changed(bool allColumns) { collection_.Update(allColumns ? nullptr : this); }

// True for a default column with a field in an active dataset: its setters then change the field
// itself.
bool TColumn::ChangesField() {
  TCustomHLGrid* grid = Grid();
  return !stored_ && grid && grid->DataLink().Active() && Field();
}

TField* TColumn::Field() {
  TCustomHLGrid* grid = Grid();
  if (!field_ && !fieldName_.empty() && grid) {
    TDataSet* dataSet = grid->DataLink().DataSet();
    // A closed dataset is searched only when its fields are not default ones. A failed search is
    // not remembered, so the next call tries again.
    if (dataSet && (dataSet->Active() || !dataSet->DefaultFields())) field_ = dataSet->FindField(fieldName_);
  }
  return field_;
}

void TColumn::SetField(TField* field) {
  if (field == field_) return;
  field_ = field;
  if (field) fieldName_ = field->FieldName();
  else if (!stored_) {
    fieldName_.clear();
    RestoreDefaults();
  }
  Changed(true);
}

void TColumn::SetFieldName(const std::string& name) {
  TCustomHLGrid* grid = Grid();
  TField* field = nullptr;
  if (grid && grid->DataLink().DataSet()) field = grid->DataLink().DataSet()->FindField(name);
  // The name is kept even if no such field is found, so Field() can resolve it later.
  fieldName_ = name;
  field_ = field;
  Changed(true);
}

TAlignment TColumn::Alignment() {
  if (Has(cvAlignment)) return alignment_;
  TField* field = Field();
  return field ? field->Alignment() : TAlignment::taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value) {
  if (ChangesField()) {
    Field()->SetAlignment(value);
  } else {
    alignment_ = value;
    Mark(cvAlignment);
  }
  Changed();
}

void TColumn::SetButtonStyle(TColumnButtonStyle value) {
  buttonStyle_ = value;
  Changed();
}

TColor TColumn::Color() const {
  if (Has(cvColor)) return color_;
  TCustomHLGrid* grid = Grid();
  return grid ? grid->Color() : clWindow;
}

void TColumn::SetColor(TColor value) {
  color_ = value;
  Mark(cvColor);
  Changed();
}

void TColumn::SetExpanded(bool value) {
  if (value == expanded_) return;
  TCustomHLGrid* grid = Grid();
  // Taken before the change, because expanding may hide the selected column; the selection then
  // has to move to one that shows.
  bool wasShowing = grid && grid->SelectedColumn() && grid->SelectedColumn()->Showing();
  expanded_ = value;
  Changed(true);
  if (wasShowing && !grid->SelectedColumn()->Showing()) grid->SelectShowingColumn();
}

TCanvasFont TColumn::Font() const {
  if (Has(cvFont)) return font_;
  TCustomHLGrid* grid = Grid();
  return grid ? grid->Font() : font_;
}

void TColumn::SetFont(const TCanvasFont& value) {
  font_ = value;
  Mark(cvFont);
  Changed();
}

bool TColumn::ReadOnly() {
  // An assigned value wins outright: false here makes the column writable even in a read-only
  // grid.
  if (Has(cvReadOnly)) return readOnly_;
  TCustomHLGrid* grid = Grid();
  TField* field = Field();
  return (grid && grid->ReadOnly()) || (field && field->ReadOnly);
}

void TColumn::SetReadOnly(bool value) {
  if (ChangesField()) {
    Field()->ReadOnly = value;
  } else {
    readOnly_ = value;
    Mark(cvReadOnly);
  }
  Changed();
}

int32_t TColumn::Width() {
  if (!Showing()) return 0;
  return Has(cvWidth) ? width_ : DefaultWidth();
}

void TColumn::SetWidth(int32_t value) {
  TCustomHLGrid* grid = Grid();
  bool fromDataset = grid && grid->LayoutFromDataset();
  if (!stored_ && grid && grid->HandleAllocated() && Field() && fromDataset) {
    int32_t average = std::max(1, grid->TextWidth(Font(), "0"));
    // Turns pixels back into characters, undoing DefaultWidth. With digits 8 wide, 10 characters
    // give 84 pixels, and (84 + 4 - 3) / 8 is 10 again. The minimum of 1 above prevents division
    // by zero.
    Field()->SetDisplayWidth((value + average / 2 - 3) / average);
  }
  // When the layout comes from the dataset, a default column without a width of its own stores
  // none, as the field already carries it. A width equal to the default is not stored either, so
  // it goes on following font and field.
  bool store = stored_ || !fromDataset || Has(cvWidth);
  if (value == -1 || !store || (value == DefaultWidth() && !Has(cvWidth))) return;
  width_ = value;
  Mark(cvWidth);
  Changed();
}

bool TColumn::Visible() const {
  for (const TColumn* c = this; c; c = c->ParentColumn())
    if (!c->visible_) return false;
  return true;
}

void TColumn::SetVisible(bool value) {
  visible_ = value;
  Changed(true);
}

void TColumn::SetFooterText(const std::string& text) {
  footerText_ = text;
  // Footer changes repaint the footer only and do not go through Changed.
  if (Grid()) Grid()->InvalidateFooter();
}

void TColumn::SetFooterMask(const std::string& mask) {
  footerMask_ = mask;
  if (Grid()) Grid()->InvalidateFooter();
}

int32_t TColumn::DefaultWidth() {
  TCustomHLGrid* grid = Grid();
  if (!grid) return 64;
  TField* field = Field();
  if (!field) return grid->DefaultColWidth();
  // Our fonts have no overhang: the digit's width per display character.
  int32_t width = grid->TextWidth(Font(), "0") * field->DisplayWidth() + 4;
  // The title must fit as well: a field needing 84 pixels under a title 70 wide gets 70 + 22 = 92.
  if (grid->Options() & dgTitles) width = std::max(width, grid->TextWidth(title_->Font(), title_->Caption()) + 22);
  return width;
}

int32_t TColumn::Depth() const {
  int32_t depth = 0;
  for (const TColumn* c = ParentColumn(); c; c = c->ParentColumn()) ++depth;
  return depth;
}

// Fields have no parent fields in the dataset layer: every column is a top column.
TColumn* TColumn::ParentColumn() const { return nullptr; }

bool TColumn::Showing() const {
  // An expandable column that is expanded does not show itself.
  if (!Visible() || (GetExpandable() && expanded_)) return false;
  for (const TColumn* c = ParentColumn(); c; c = c->ParentColumn())
    if (!c->expanded_) return false;
  return true;
}

void TColumn::SetIndex(int32_t index) {
  index = std::clamp(index, 0, collection_.Count() - 1);
  TCustomHLGrid* grid = Grid();
  // A stored column moves with its sub-columns (none in the dataset layer) under one layout.
  bool locked = false;
  if (grid && stored_) {
    grid->BeginLayout();
    locked = true;
  } else if (grid && grid->DataLink().Active()) {
    // The lock may be refused; the field order then stays as it is and only the column moves.
    locked = grid->AcquireLayoutLock();
  }
  try {
    // A default column shows the dataset's field order: its field takes the place of the
    // field shown at the target index, and the layout brings the columns after the fields.
    TField* target = stored_ || !locked ? nullptr : collection_.Items(index).Field();
    if (target && Field()) Field()->SetIndex(target->Index());
  } catch (...) {
    // Without this, a failing field move would leave the grid's layout locked.
    if (locked) grid->EndLayout();
    throw;
  }
  if (locked) grid->EndLayout();
  // Index() is read again here because ending the layout may already have moved the column; Move
  // then has nothing to do.
  collection_.Move(Index(), index);
}

void TColumn::Assign(const TColumn& source) {
  collection_.BeginUpdate();
  // Needed first, since only assigned values are copied below: old marks would otherwise survive.
  RestoreDefaults();
  fieldName_ = source.fieldName_;
  // Forces a new lookup by name, so the column finds the field in its own grid's dataset and not
  // the source's.
  field_ = nullptr;
  if (source.Has(cvColor)) SetColor(source.color_);
  if (source.Has(cvWidth)) {
    // Set directly, because SetWidth could pass the value to the field or drop it as equal to the
    // default.
    width_ = source.width_;
    Mark(cvWidth);
  }
  if (source.Has(cvFont)) SetFont(source.font_);
  if (source.Has(cvAlignment)) {
    alignment_ = source.alignment_;
    Mark(cvAlignment);
  }
  if (source.Has(cvReadOnly)) {
    readOnly_ = source.readOnly_;
    Mark(cvReadOnly);
  }
  title_->Assign(*source.title_);
  dropDownRows_ = source.dropDownRows_;
  buttonStyle_ = source.buttonStyle_;
  pickList_ = source.pickList_;
  popupMenu_ = source.popupMenu_;
  visible_ = source.visible_;
  expanded_ = source.expanded_;
  Changed(true);
  collection_.EndUpdate();
}

void TColumn::RestoreDefaults() {
  title_->RestoreDefaults();
  // With no marks left, stale widths, colours and alignments are no longer read. Field name,
  // visibility and expansion are kept.
  assigned_ = 0;
  font_ = {};
  pickList_.clear();
  buttonStyle_ = TColumnButtonStyle::cbsAuto;
  Changed();
}

// ---- THLGridColumns ----------------------------------------------------------------------------

TColumn& THLGridColumns::Add() {
  items_.push_back(CreateColumn(true));
  Update(nullptr);
  return *items_.back();
}

TColumn& THLGridColumns::AddDefault() {
  items_.push_back(CreateColumn(false));
  Update(nullptr);
  return *items_.back();
}

void THLGridColumns::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Update(nullptr);
}

void THLGridColumns::Delete(int32_t index) {
  // The index must lie within 0 to Count() - 1.
  items_.erase(items_.begin() + index);
  Update(nullptr);
}

void THLGridColumns::Move(int32_t from, int32_t to) {
  if (from == to) return;
  auto column = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  // The target counts positions after the removal: moving 0 to 2 in A B C D gives B C A D.
  items_.insert(items_.begin() + to, std::move(column));
  Update(nullptr);
}

int32_t THLGridColumns::IndexOf(const TColumn* column) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == column) return static_cast<int32_t>(i);
  return -1;
}

int32_t THLGridColumns::IndexOfField(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (AnsiSameText(items_[i]->FieldName(), name)) return static_cast<int32_t>(i);
  return -1;
}

TColumnsState THLGridColumns::State() const {
  // The first column decides for all, and an empty collection counts as default.
  return !items_.empty() && items_.front()->IsStored() ? TColumnsState::csCustomized : TColumnsState::csDefault;
}

void THLGridColumns::SetState(TColumnsState state) {
  if (state == State()) return;
  if (state == TColumnsState::csCustomized) RebuildColumns();
  else Clear();
}

void THLGridColumns::RebuildColumns() {
  TDataSet* dataSet = grid_ ? grid_->DataLink().DataSet() : nullptr;
  // Without a dataset there is nothing to build from, and the collection ends up empty.
  if (!dataSet) return Clear();
  grid_->BeginLayout();
  // Earlier columns and their settings are lost; each field then gets one stored column, in field
  // order.
  items_.clear();
  for (int32_t i = 0; i < dataSet->FieldCount(); ++i) {
    TColumn& column = *items_.emplace_back(CreateColumn(true));
    column.SetField(&dataSet->Fields(i));
  }
  grid_->EndLayout();
  // Raised after the layout has ended, so the handler meets the finished columns.
  if (grid_->OnColumnsRebuilt) grid_->OnColumnsRebuilt(*grid_);
}

void THLGridColumns::EndUpdate() {
  // The exchange runs only once the count reaches 0, so an inner EndUpdate leaves the pending
  // mark. With two nested BeginUpdate calls, only the second EndUpdate notifies.
  if (--updateCount_ > 0 || !std::exchange(pending_, false)) return;
  Update(nullptr);
}

void THLGridColumns::Update(TColumn* column) {
  if (updateCount_ > 0) {
    // Which column changed is not remembered, so EndUpdate reports null, meaning all columns.
    pending_ = true;
    return;
  }
  if (grid_) grid_->ColumnChanged(column);
}

}  // namespace kuv
