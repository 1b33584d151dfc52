/*
 * Holds a sparkline column's cube and one cached view over it. View compares the requested row,
 * column and series fields with those of the cached view and rebuilds it only on a difference. A
 * cube must be set before View is called.
 */
#include "reports/dashboards/grid/graph_columns.h"

#include "reports/dashboards/cube/view.h"

namespace kuv {

// The body runs before cube_ is destroyed, so the view goes before the cube it was made from.
TCubeGridAxisSparklineColumn::~TCubeGridAxisSparklineColumn() { FreeView(); }

void TCubeGridAxisSparklineColumn::FreeView() {
  delete view_;
  view_ = nullptr;
}

void TCubeGridAxisSparklineColumn::SetCube(std::unique_ptr<TkuvCube> cube) {
  FreeView();
  cube_ = std::move(cube);
}

TCubeGridAxisSparklineField& TCubeGridAxisSparklineColumn::AddSeries(const std::string& expression) {
  // The returned reference may dangle after the next AddSeries, as the vector can reallocate.
  Series.push_back({expression, expression});
  return Series.back();
}

TkuvView& TCubeGridAxisSparklineColumn::View(const std::vector<std::string>& rowFields,
                                              const std::vector<std::string>& columnFields) {
  std::vector<std::string> series;
  for (const TCubeGridAxisSparklineField& field : Series) series.push_back(field.FieldName);
  if (view_ && view_->RowAxis().FieldNames() == rowFields && view_->ColumnAxis().FieldNames() == columnFields &&
      view_->Axis(2).FieldNames() == series)
    return *view_;
  FreeView();
  view_ = &cube_->CreateView();
  view_->BeginUpdate();
  // The series shows its points only: a total point would end every trend.
  TkuvAxis& series_axis = view_->AddAxis();
  series_axis.SetShowSubtotals(false);
  series_axis.SetShowGrandTotal(false);
  view_->RowAxis().SetFieldNames(rowFields);
  view_->ColumnAxis().SetFieldNames(columnFields);
  view_->Axis(2).SetFieldNames(series);
  view_->EndUpdate();
  return *view_;
}

}  // namespace kuv
