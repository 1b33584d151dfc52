/*
 * Builds a popup whose search edit, member list and links all work through one filter control.
 * DropDown points that control at a column's field before the form is shown, typing narrows its
 * list, and the OK link has it write the checks to the grid. Both links end in Close, whose caFree
 * action frees the form, so code must not rely on the form after that call.
 */
#include "reports/dashboards/grid/cube_grid_controller_form.h"

#include <algorithm>

#include "reports/dashboards/grid/cube_grid.h"

namespace kuv {

TfrmCubeGridController::TfrmCubeGridController(TkuvCubeGrid& grid) : grid_(&grid) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetBounds(0, 0, kFormWidth, kFormHeight);
  SetColor(clWhite);
  TCanvasFont font = Font();
  font.Name = "Segoe UI";
  font.Points = 8;  // a height of -11 pixels at 96 pixels per inch
  SetFont(font);
  OnClose = [](TCustomForm*, TCloseAction& action) { action = TCloseAction::caFree; };
  panel_ = Own(std::make_unique<TCustomControl>());
  panel_->SetParent(this);
  panel_->SetParentFont(true);
  panel_->SetColor(clWhite);
  panel_->SetBounds(kInset, kInset, kFormWidth - 2 * kInset, kFormHeight - 2 * kInset);
  search_edit_ = Own(std::make_unique<TFlatEdit>());
  search_edit_->SetParent(panel_);
  search_edit_->SetBounds(0, 0, panel_->Width(), kEditHeight);
  search_edit_->SetAlign(TAlign::alTop);
  search_edit_->SetEmptyText("Pesquisar");
  spacer_ = Own(std::make_unique<TCustomControl>());
  spacer_->SetParent(panel_);
  spacer_->SetColor(clWhite);  // the panel's colour
  spacer_->SetBounds(0, search_edit_->Height(), panel_->Width(), kInset);
  spacer_->SetAlign(TAlign::alTop);
  links_ = Own(std::make_unique<TLinkList>());
  links_->SetParent(panel_);
  links_->SetAlign(TAlign::alBottom);
  TLink* ok = links_->Links().Add();
  ok->SetCaption("OK");
  ok->OnClick = [this](TLink*) { ApplyFilter(); };
  TLink* cancel = links_->Links().Add();
  cancel->SetCaption("Cancelar");
  cancel->OnClick = [this](TLink*) { CancelFilter(); };
  // The bar fits its two links, then takes its place at the bottom.
  links_->AdjustSize();
  panel_->AlignControls();
  filter_ = Own(std::make_unique<TCubeGridFilter>(grid));
  filter_->SetContainer(panel_);
  // The handler goes through filter_, so it is attached only once the filter exists.
  search_edit_->OnChange = [this](TControl*) { filter_->SetSearchText(search_edit_->Text()); };
  PlaceFilter();
}

TfrmCubeGridController::~TfrmCubeGridController() {
  // The callback runs before teardown starts, while the form's members are still intact.
  if (OnFormDestroy) OnFormDestroy();
  Destroying();
}

// With a 21-pixel edit and a 5-pixel spacer the list starts at 26 and ends where the links begin;
// the height is held at 0 if they would overlap.
void TfrmCubeGridController::PlaceFilter() {
  const int32_t top = spacer_->BoundsRect().Bottom;
  filter_->SetBounds(0, top, panel_->Width(), std::max(links_->BoundsRect().Top - top, 0));
}

void TfrmCubeGridController::DropDown(int x, int y, const TCubeGridAxisColumn& column) {
  filter_->SetGrid(*grid_);
  filter_->SetActiveField(column.FieldName);
  SetBounds(x, y, Width(), Height());
  PlaceFilter();
  PopupAt(GetParentForm(grid_), x, y, Width(), Height(), false, false);
}

void TfrmCubeGridController::ApplyFilter() {
  // Apply comes first because closing frees the form and its filter; if Apply throws, the form
  // stays open.
  filter_->Apply();
  Close();
}

}  // namespace kuv
