#pragma once
// TCubeGridAxisArea: an ordered list of columns (owned), one per cube field,
// numbered Kind within its pane (on header panes 0 fields, 1 measures). It
// keeps the sums of its columns' sizes and tells its pane of every change.
// It writes and reads the "area" element of the layout XML.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "reports/dashboards/grid/axis_column.h"

namespace kuv {

class TCubeGridPane;

// A button found under a point: its index and its area's number.
struct TAreaHit {
  int32_t Index = -1;
  int32_t Area = -1;
};

class TCubeGridAxisArea {
 public:
  TCubeGridAxisArea(TCubeGridPane* pane, uint8_t kind) : kind_(kind), pane_(pane) {}
  virtual ~TCubeGridAxisArea() = default;
  TCubeGridAxisArea(const TCubeGridAxisArea&) = delete;
  TCubeGridAxisArea& operator=(const TCubeGridAxisArea&) = delete;

  virtual void ColumnChanged(TCubeGridAxisColumn&) { Recalc(); }
  // Sums the columns' sizes and tells the pane.
  virtual void Recalc();

  TCubeGridAxisColumn& AddColumn(const std::string& name);
  TCubeGridAxisFactColumn& AddMeasureColumn(const std::string& name);
  // Appends a column made for this area (a graphical measure column).
  TCubeGridAxisColumn& AppendColumn(std::unique_ptr<TCubeGridAxisColumn> column);
  // Raises "List index out of bounds (<index>)" outside 0 .. Count.
  TCubeGridAxisColumn& InsertColumn(int index, const std::string& name);
  TCubeGridAxisFactColumn& InsertMeasureColumn(int index, const std::string& name);
  // Plain columns by the source's names, each assigned from its source column.
  void CopyColumnsFrom(const TCubeGridAxisArea& source);
  void Clear();
  // Removes the column without freeing it: it belongs to the caller.
  std::unique_ptr<TCubeGridAxisColumn> ExtractColumn(int index);
  // ASCII case ignored.
  TCubeGridAxisColumn* FindColumn(const std::string& name) const;
  int IndexOfColumn(const std::string& name) const;
  bool ContainsColumn(const std::string& name) const { return IndexOfColumn(name) >= 0; }
  int IndexOf(const TCubeGridAxisColumn* column) const;
  int Count() const { return static_cast<int>(columns_.size()); }
  TCubeGridAxisColumn& Columns(int i) const;
  // Raises "Invalid class typecast" for a column that is not a measure column.
  TCubeGridAxisFactColumn& MeasureColumns(int i) const;
  bool IsMeasure(int i) const { return dynamic_cast<TCubeGridAxisFactColumn*>(&Columns(i)) != nullptr; }
  // The first column whose Bounds hold the point.
  bool ColumnAt(int32_t x, int32_t y, TAreaHit& hit) const;
  int32_t SumDesignWidths() const;
  int32_t SumDesignHeights() const;

  uint8_t Kind() const { return kind_; }
  TCubeGridPane* Pane() const { return pane_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  int32_t TotalWidth() const { return total_width_; }
  int32_t TotalHeight() const { return total_height_; }
  // Until the next Recalc: the grid keeps a member cell size here.
  void OverrideTotalWidth(int32_t width) { total_width_ = width; }
  TRect Bounds;

  // Writes "type" and a "fields" child with a "field" per column into element.
  void SaveToXML(MDModel::TXmlElement element) const;
  // Every child of the single "fields" child, whatever its tag, adds a plain
  // column that reads it and is initialised; two "fields" raise.
  void LoadFromXML(MDModel::TXmlElement element);

 private:
  template <class T>
  T& Insert(int index, const std::string& name);

  std::vector<std::unique_ptr<TCubeGridAxisColumn>> columns_;
  uint8_t kind_;
  TCubeGridPane* pane_;
  std::string caption_;
  bool visible_ = true;
  int32_t total_width_ = 0;
  int32_t total_height_ = 0;
};

// The caption a measure column shows: its single measure's caption (given
// by measureCaption), its own for sparkline and bullet columns, else "Valores".
template <class CaptionOf>
std::string MeasureColumnCaption(const TCubeGridAxisFactColumn& column, CaptionOf measureCaption) {
  if (column.Graph) return column.Caption();
  if (column.MeasureCount() == 1) return measureCaption(column.Measures(0).FieldName);
  return "Valores";
}

}  // namespace kuv
