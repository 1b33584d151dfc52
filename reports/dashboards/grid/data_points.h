#pragma once
// TDataPoints: the chart points the grid content drew, keyed by their
// rectangle (a point drawn twice is kept once), with what a tooltip or a
// dashboard's list of selected points needs: the dimension values of the
// point and the measure's value, caption and format. The rubber band of the
// content selects the points it touches. The content keeps one registry
// and clears it at each resize: the points stay allocated across Clear and
// are written over, so drawing the same chart again allocates nothing (and
// the heap is not handed back to the system and faulted in again). A freed
// registry leaves its chunks to the next one (TDataPointChunks).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/rect.h"
#include "platform/core/flat_index.h"
#include "platform/graphics/color.h"
#include "platform/values/variant.h"
#include "reports/dashboards/grid/data_point_chunks.h"

namespace kuv {

class TkuvCube;

struct TDataPointItem {
  std::vector<std::string> FieldNames;
  std::vector<std::string> Values;
  std::vector<std::string> Expressions;
  TRect Rect;
  bool Selected = false;
  TColor Colour = 0;
  double Value = 0;
  std::string Caption;
  std::string Format;
};

// The values of one column block: per field (by name) one value per item.
struct TBlockValues {
  std::vector<std::string> Names;
  std::vector<std::vector<Variant>> Values;  // [field][item]
  int FieldIndex(const std::string& name) const;
  int ItemCount() const { return Values.empty() ? 0 : static_cast<int>(Values[0].size()); }
};

class TDataPoints {
 public:
  static constexpr int kInitialCapacity = 10000;
  // cube decodes the text keys of dimension values; it may be null.
  explicit TDataPoints(TkuvCube* cube = nullptr);
  TDataPoints(const TDataPoints&) = delete;
  TDataPoints& operator=(const TDataPoints&) = delete;
  ~TDataPoints();
  void SetCube(TkuvCube* cube) { cube_ = cube; }

  // The four numbers joined by ",", so that (1,23,4,5) and (12,3,4,5) stay
  // apart; points are kept by their rectangle, as equal keys are equal rectangles.
  static std::string KeyOf(const TRect& rect);
  bool Contains(const TRect& rect) const;
  // Registers the point with the block's values of the fields that are not
  // measures for item; the registry grows as far as it is asked.
  TDataPointItem& Add(const TRect& rect, const std::vector<std::string>& fieldNames, int item,
                      const TBlockValues& block);
  int32_t Count() const { return static_cast<int32_t>(count_); }
  TDataPointItem& Items(int i);
  const TDataPointItem& Items(int i) const;
  // Forgets the points; their memory stays for the next ones.
  void Clear();
  // Marks the points whose rectangle meets SelectionRect; counts them.
  void SelectInRect();

  TRect SelectionRect;
  int32_t SelectedCount = 0;

 private:
  static constexpr size_t kChunkItems = TDataPointChunks::kChunkItems;
  TDataPointItem& At(size_t position) const { return chunks_[position / kChunkItems][position % kChunkItems]; }
  TDataPointItem& Append();

  TkuvCube* cube_;
  // Rectangle -> position.
  TFlatIndex index_;
  // Points in fixed chunks: they stay where they are as more come.
  std::vector<TDataPointChunks::Chunk> chunks_;
  size_t count_ = 0;
};

// Rectangles that share some area (an empty one meets nothing).
bool RectsIntersect(const TRect& a, const TRect& b);

}  // namespace kuv
