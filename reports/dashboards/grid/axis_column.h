#pragma once
// TCubeGridAxisColumn: the field button of one cube field in an area of a
// grid pane: caption, size, data type and display format of its field.
// TCubeGridAxisFactColumn stands for one or more measures shown together.
// Size changes tell the area, which sums its columns and tells its pane.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/rect.h"

namespace kuv {

class TCubeGridAxisArea;

class TCubeGridAxisColumn {
 public:
  explicit TCubeGridAxisColumn(TCubeGridAxisArea& area) : area_(&area) {}
  virtual ~TCubeGridAxisColumn() = default;
  TCubeGridAxisColumn(const TCubeGridAxisColumn&) = delete;
  TCubeGridAxisColumn& operator=(const TCubeGridAxisColumn&) = delete;

  // Once: the pane initialises the column.
  virtual void Initialize();
  // The pane sizes the column.
  virtual void UpdateSize();
  // Caption, size and measured caption size; the column counts as initialised.
  virtual void Assign(const TCubeGridAxisColumn& source);
  // The area recalculates.
  void Changed();

  TCubeGridAxisArea& Area() const { return *area_; }
  int Index() const;
  const std::string& Caption() const { return caption_; }
  // Resets the measured caption width.
  void SetCaption(const std::string& text);
  int32_t Width() const { return width_; }
  // Not below MinWidth; before initialisation also the design width. The
  // current width changes nothing, even below the minimum.
  void SetWidth(int32_t w);
  int32_t Height() const { return height_; }
  void SetHeight(int32_t h);
  int32_t DesignWidth() const { return design_width_; }
  int32_t DesignHeight() const { return design_height_; }
  char DataType() const { return data_type_; }
  // Widens the column to the new type's minimum.
  void SetDataType(char letter);
  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(const std::string& text) { display_format_ = text; }
  // By the data type: B 19, D 80, H 8, T 19, else 0.
  int32_t MinWidth() const;
  // By the data type: 2 for B, D, H, T; 1 for M, N; else 0.
  int32_t CellKind() const;
  bool Initialized() const { return initialized_; }

  // The measured caption size (0: not measured yet).
  int32_t CaptionWidth = 0;
  int32_t CaptionHeight = 0;
  int32_t MeasureIndex = -1;
  std::string FieldName;
  bool Hidden = false;
  TRect Bounds;

  // The "field" element: name, caption, width and height.
  void SaveToXML(MDModel::TXmlElement element) const;
  void LoadFromXML(MDModel::TXmlElement element);

 private:
  TCubeGridAxisArea* area_;
  int32_t height_ = 0;
  int32_t width_ = 0;
  int32_t design_width_ = 0;
  int32_t design_height_ = 0;
  std::string caption_;
  bool initialized_ = false;
  std::string display_format_;
  char data_type_ = 0;
};

class TCubeGridAxisFactColumn : public TCubeGridAxisColumn {
 public:
  using TCubeGridAxisColumn::TCubeGridAxisColumn;

  // The column part, then a copy of each of the source's measures.
  void Assign(const TCubeGridAxisColumn& source) override;
  // A new plain column of the same area.
  TCubeGridAxisColumn& AddMeasure(const std::string& name);
  // ASCII case ignored; nullptr when absent.
  TCubeGridAxisColumn* FindMeasure(const std::string& name) const;
  // Each measure's name with its measure index.
  void ListMeasures(std::vector<std::pair<std::string, int32_t>>& list) const;
  int MeasureCount() const { return static_cast<int>(measures_.size()); }
  TCubeGridAxisColumn& Measures(int i) const;
  virtual bool IsMultiMeasure() const { return measures_.size() > 1; }
  // What the column shows: its measures, or itself when it has none.
  std::vector<const TCubeGridAxisColumn*> ShownMeasures() const;
  // Sparkline and bullet columns.
  bool Graph = false;

 private:
  std::vector<std::unique_ptr<TCubeGridAxisColumn>> measures_;
};

}  // namespace kuv
