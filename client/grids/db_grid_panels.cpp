#include "client/grids/db_grid_panels.h"

#include <algorithm>
#include <utility>

#include "client/grids/db_grid_ex.h"
#include "client/ui/draw_helpers.h"
#include "platform/data/data_source.h"

namespace kuv {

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
  PaintChips(canvas, chips_, LightenColor(clBtnFace, 50), clBtnShadow);
}

// ---- grouping ----------------------------------------------------------------------------------

void TDBGridGrouppingPanel::SetGroupFields(std::vector<std::string> fields) {
  fields_ = std::move(fields);
  std::vector<std::string> captions;
  for (const std::string& name : fields_) {
    int32_t index = grid_ ? grid_->Columns().IndexOfField(name) : -1;
    captions.push_back(index >= 0 ? grid_->Columns().Items(index).Title().Caption() : name);
  }
  ShowTexts(captions);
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
