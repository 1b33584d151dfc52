#pragma once
// The graphical measure columns of a header axis: a sparkline column draws a
// small series chart from a cube of its own in every cell, a bullet column
// an actual value against a target. Neither shows its measures as
// sub-columns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/axis_column.h"

namespace kuv {

class TkuvView;

class TCubeGridAxisGraphColumn : public TCubeGridAxisFactColumn {
 public:
  static constexpr uint8_t kColumns = 1;
  static constexpr uint8_t kLineWithArea = 3;
  explicit TCubeGridAxisGraphColumn(TCubeGridAxisArea& area) : TCubeGridAxisFactColumn(area) { Graph = true; }
  bool IsMultiMeasure() const override { return false; }
  uint8_t GraphType = 0;
  // 0 none; otherwise the trend arrow (sparklines) or the status dot (bullets).
  uint8_t Indicator = 0;
};

struct TCubeGridAxisSparklineField {
  std::string Expression;
  std::string FieldName;
};

class TCubeGridAxisSparklineColumn : public TCubeGridAxisGraphColumn {
 public:
  using TCubeGridAxisGraphColumn::TCubeGridAxisGraphColumn;
  ~TCubeGridAxisSparklineColumn() override;
  TkuvCube* Cube() const { return cube_.get(); }
  // Takes the cube, freeing the one before with its view.
  void SetCube(std::unique_ptr<TkuvCube> cube);
  // The view over the cube for these row and column fields, the series
  // fields as its third axis; made again when the fields change.
  TkuvView& View(const std::vector<std::string>& rowFields, const std::vector<std::string>& columnFields);
  TCubeGridAxisSparklineField& AddSeries(const std::string& expression);
  std::vector<TCubeGridAxisSparklineField> Series;
  std::vector<std::string> Categories;
  std::vector<std::string> Values;

 private:
  void FreeView();
  std::unique_ptr<TkuvCube> cube_;
  TkuvView* view_ = nullptr;
};

class TCubeGridAxisKPIColumn : public TCubeGridAxisGraphColumn {
 public:
  using TCubeGridAxisGraphColumn::TCubeGridAxisGraphColumn;
  std::string KPIField;
  std::string TargetField;
  std::string ValueField;
};

class TCubeGridAxisBulletColumn : public TCubeGridAxisKPIColumn {
 public:
  using TCubeGridAxisKPIColumn::TCubeGridAxisKPIColumn;
};

}  // namespace kuv
