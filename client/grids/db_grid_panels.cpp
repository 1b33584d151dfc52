#include "client/grids/db_grid_panels.h"

#include <algorithm>
#include <utility>

#include "client/grids/db_grid_ex.h"
#include "client/ui/draw_helpers.h"
#include "platform/data/data_source.h"

namespace kuv {

namespace {

constexpr int32_t kDropMarkWidth = 2;

void PanelChips(TCanvas& canvas, const std::vector<TChip>& chips) {
  PaintChips(canvas, chips, LightenColor(clBtnFace, 50), clBtnShadow);
}

}  // namespace

// ---- chips -------------------------------------------------------------------------------------

void TDBGridChipPanel::SetMinHeight(int32_t height) {
  minHeight_ = height;
  ShowTexts(texts_);
}

// Measured in the grid's font on the grid's device.
int32_t TDBGridChipPanel::HighestRowHeight() const {
  TDBGridEx* grid = ChipGrid();
  return (grid ? grid->TextHeight(grid->Font(), "Wg") : 0) + 6;
}

void TDBGridChipPanel::ShowTexts(const std::vector<std::string>& texts) {
  texts_ = texts;
  TDBGridEx* grid = ChipGrid();
  chips_ = grid ? LayoutChips(texts_, Width(), HighestRowHeight(),
                              [grid](const std::string& text) { return grid->TextWidth(grid->Font(), text); })
                : std::vector<TChip>{};
  int32_t height = std::max(minHeight_, ChipsHeight(chips_));
  if (height != Height() && !sizing_) {
    sizing_ = true;
    SetBounds(Left(), Top(), Width(), height);
    sizing_ = false;
  }
  Invalidate();
  if (OnChange) OnChange(*this);
}

void TDBGridChipPanel::BoundsChanged() {
  TCustomControl::BoundsChanged();
  if (!sizing_) ShowTexts(texts_);
}

void TDBGridChipPanel::Paint() {
  TCanvas& canvas = Canvas();
  if (OnPaintBackground) {
    OnPaintBackground(*this, canvas);
  } else {
    canvas.Brush = {Color(), TBrushStyle::bsSolid};
    canvas.FillRect(ClientRect());
  }
  PanelChips(canvas, chips_);
}

// ---- grouping ----------------------------------------------------------------------------------

void TDBGridGrouppingPanel::SetGroupFields(std::vector<std::string> fields) {
  fields_ = std::move(fields);
  std::vector<std::string> captions;
  // The grouped fields' columns are hidden: the fields name the chips.
  TDataSet* dataSet = grid_ ? grid_->DataLink().DataSet() : nullptr;
  for (const std::string& name : fields_) {
    TField* field = dataSet ? dataSet->FindField(name) : nullptr;
    captions.push_back(field ? field->DisplayLabel() : name);
  }
  ShowTexts(captions);
}

TDBGridGrouppingPanel::~TDBGridGrouppingPanel() {
  if (grid_) grid_->SetGrouppingPanel(nullptr);
}

std::string TDBGridGrouppingPanel::PressedField() const {
  return pressed_ >= 0 && pressed_ < static_cast<int32_t>(fields_.size()) ? fields_[static_cast<size_t>(pressed_)]
                                                                          : std::string();
}

int32_t TDBGridGrouppingPanel::ChipAt(TPoint at) const {
  for (size_t i = 0; i < Chips().size(); ++i) {
    const TRect& b = Chips()[i].Bounds;
    if (at.X >= b.Left && at.X < b.Right && at.Y >= b.Top && at.Y < b.Bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

void TDBGridGrouppingPanel::Paint() {
  TDBGridChipPanel::Paint();
  if (dropTarget_ < 0 || dropTarget_ >= static_cast<int32_t>(Chips().size())) return;
  const TRect& b = Chips()[static_cast<size_t>(dropTarget_)].Bounds;
  const int32_t left = dropRight_ ? b.Right - kDropMarkWidth : b.Left;
  Canvas().Brush = {clRed, TBrushStyle::bsSolid};
  Canvas().FillRect({left, b.Top, left + kDropMarkWidth, b.Bottom});
}

void TDBGridGrouppingPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  drag_.CancelDrag();
  pressed_ = ChipAt({x, y});
  if (pressed_ >= 0) drag_.BeginDrag(this, Chips()[static_cast<size_t>(pressed_)].Bounds, x, y);
  TDBGridChipPanel::MouseDown(button, shift, x, y);
}

void TDBGridGrouppingPanel::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  drag_.DragMove(this, x, y);
  TDBGridChipPanel::MouseMove(shift, x, y);
}

void TDBGridGrouppingPanel::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (drag_.Dragging()) drag_.EndDrag(this, x, y);
  else drag_.CancelDrag();
  pressed_ = -1;
  SetDropTarget(-1, false);
  TDBGridChipPanel::MouseUp(button, shift, x, y);
}

void TDBGridGrouppingPanel::WndProc(TMessage& message) {
  if (message.Msg != CM_DRAG) return TDBGridChipPanel::WndProc(message);
  auto& rec = *reinterpret_cast<TDragRec*>(message.LParam);
  switch (rec.Message) {
    case TDragMessage::dmStartDrag: rec.Images = GetDragImages(); break;
    case TDragMessage::dmDragOver: DragOver(rec.Source, rec.Pos, rec.State, rec.Accept); break;
    case TDragMessage::dmDragDrop: DragDrop(rec.Source); break;
  }
}

// The pressed chip, in a picture of its size.
std::unique_ptr<TCustomImageList> TDBGridGrouppingPanel::GetDragImages() {
  auto images = std::make_unique<TCustomImageList>();
  if (pressed_ < 0 || pressed_ >= static_cast<int32_t>(Chips().size())) return images;
  const TChip& chip = Chips()[static_cast<size_t>(pressed_)];
  const int32_t width = chip.Bounds.Width(), height = chip.Bounds.Height();
  images->SetSize(width, height);
  TCairoDC picture(width, height);
  TCanvas canvas(&picture);
  canvas.Font = grid_ ? grid_->Font() : canvas.Font;
  PanelChips(canvas, {TChip{chip.Text, {0, 0, width, height}}});
  images->Add(picture, {0, 0, width, height});
  return images;
}

// A title of the grid whose field holds data of a size (blobs have none), or a chip of the panel.
void TDBGridGrouppingPanel::DragOver(TControl* source, TPoint at, TDragState state, bool& accept) {
  TField* field = grid_ && source == grid_ ? grid_->MouseDownField() : nullptr;
  accept = (field && field->DataSize() > 0) || (source == this && pressed_ >= 0);
  int32_t target = -1;
  bool right = false;
  const int32_t over = ChipAt(at);
  if (accept && state != TDragState::dsDragLeave && (over < 0 || over != pressed_)) {
    if (over < 0) {
      target = static_cast<int32_t>(Chips().size()) - 1;
      right = true;
    } else {
      const TRect& b = Chips()[static_cast<size_t>(over)].Bounds;
      target = over;
      right = at.X > (b.Left + b.Right) / 2;
    }
  }
  SetDropTarget(target, right);
}

void TDBGridGrouppingPanel::SetDropTarget(int32_t target, bool right) {
  if (target == dropTarget_ && right == dropRight_) return;
  dropTarget_ = target;
  dropRight_ = right;
  Invalidate();
}

void TDBGridGrouppingPanel::DragDrop(TControl* source) {
  const int32_t target = dropTarget_;
  const bool right = dropRight_;
  SetDropTarget(-1, false);
  if (!grid_) return;
  std::vector<std::string> fields = grid_->GroupFields;
  const int32_t count = static_cast<int32_t>(fields.size());
  if (source == grid_) {
    TField* field = grid_->MouseDownField();
    if (!field) return;
    const int32_t at = target < 0 ? count : std::min(target + (right ? 1 : 0), count);
    fields.insert(fields.begin() + at, field->FieldName());
  } else if (source == this && target >= 0 && target < count && pressed_ >= 0 && pressed_ < count) {
    const int32_t to = DroppedColumnIndex(pressed_, target, right);
    if (to == pressed_) return;
    std::string moved = fields[static_cast<size_t>(pressed_)];
    fields.erase(fields.begin() + pressed_);
    fields.insert(fields.begin() + to, std::move(moved));
  } else {
    return;
  }
  grid_->SetGroupFields(std::move(fields));
}

// ---- selection ---------------------------------------------------------------------------------

void TDBGridSelectionPanel::Refresh() {
  std::vector<std::string> texts;
  TDataSet* dataSet = grid_.DataLink().DataSet();
  TField* field = dataSet ? dataSet->FindField(DisplayFieldName) : nullptr;
  TBookmarkList& rows = grid_.SelectedRows();
  if (field && rows.Count() > 0) {
    TBookmark current = dataSet->GetBookmark();
    dataSet->DisableControls();
    for (int32_t i = 0; i < rows.Count(); ++i) {
      dataSet->GotoBookmark(rows.Items(i));
      texts.push_back(field->DisplayText());
    }
    dataSet->GotoBookmark(current);
    dataSet->EnableControls();
  }
  ShowTexts(texts);
}

}  // namespace kuv
