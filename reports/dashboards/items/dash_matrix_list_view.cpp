/*
 * Puts the cols items on the row axis as field columns, passing over a result field already on an
 * axis, and lays the grid out as a list.
 */
#include "reports/dashboards/items/dash_matrix_list_view.h"

#include "reports/dashboards/items/dash_matrix_grids.h"

namespace kuv::Reports {

void TMDODashMatrixListView::BuildAxes() {
  TCubeGridAxisArea& fields = Grid()->RowAxis().FieldsArea();
  for (int i = 0; i < ColsItems().Count(); ++i) {
    TMDCustomDataItem& item = *ColsItems().Item(i);
    if (Grid()->IsFieldOnAxes(item.ResultFieldName)) continue;
    TCubeGridAxisColumn& column = fields.AddColumn(item.ResultFieldName);
    if (const int32_t width = StoredWidth(item); width > 0) column.SetWidth(width);
  }
}

void TMDODashMatrixListView::AttachMatrixControl() {
  TMDODashMatrixView::AttachMatrixControl();
  // Has to follow the base call, which ends by turning list layout off.
  Grid()->SetListLayout(true);
}

}  // namespace kuv::Reports
