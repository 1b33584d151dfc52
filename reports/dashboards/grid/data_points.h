#pragma once
// TDataPoints: the chart points the grid content drew, keyed by their
// rectangle (a point drawn twice is kept once), with what a tooltip or a
// dashboard's list of selected points needs: the dimension values of the
// point and the measure's value, caption and format. The rubber band of the
// content selects the points it touches.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/controls/rect.h"
#include "platform/core/flat_index.h"
#include "platform/graphics/color.h"
#include "platform/values/variant.h"

namespace kuv {

class TkuvCube;

// The names and source expressions of a point's dimension fields: the same
// for every point drawn from the same fields, so the registry keeps them once.
struct TDataPointFields {
  // The names Add was given, measures included, and the cube that told measures apart.
  std::vector<std::string> Asked;
  const TkuvCube* Cube = nullptr;
  std::vector<std::string> Names;
  std::vector<std::string> Expressions;
};

// The caption and display format of the measure a point shows.
struct TDataPointMeasure {
  std::string Caption;
  std::string Format;
};

// One drawn point. Its field names, expressions, values and measure texts
// are kept by the registry: a point costs no allocation of its own, which is
// what makes registering a hundred thousand of them cheap.
class TDataPointItem {
 public:
  std::span<const std::string> FieldNames() const;
  std::span<const std::string> Expressions() const;
  std::span<const std::string> Values() const { return {values_, value_count_}; }
  const std::string& Caption() const;
  const std::string& Format() const;

  TRect Rect;
  double Value = 0;
  TColor Colour = 0;
  bool Selected = false;

 private:
  friend class TDataPoints;
  const TDataPointFields* fields_ = nullptr;
  const TDataPointMeasure* measure_ = nullptr;
  const std::string* values_ = nullptr;
  uint32_t value_count_ = 0;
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
  // Values kept side by side per allocation: small blocks, which the heap
  // keeps for the next registry rather than handing them back to the system.
  static constexpr size_t kValueChunk = 16;
  // cube decodes the text keys of dimension values; it may be null.
  explicit TDataPoints(TkuvCube* cube = nullptr);
  // Points refer to the registry's lists: it stays where it is.
  TDataPoints(const TDataPoints&) = delete;
  TDataPoints& operator=(const TDataPoints&) = delete;
  void SetCube(TkuvCube* cube) { cube_ = cube; }

  // The four numbers joined by ",", so that (1,23,4,5) and (12,3,4,5) stay
  // apart; points are kept by their rectangle, as equal keys are equal rectangles.
  static std::string KeyOf(const TRect& rect);
  bool Contains(const TRect& rect) const;
  // Registers the point with the block's values of the fields that are not
  // measures for item; the registry grows as far as it is asked.
  TDataPointItem& Add(const TRect& rect, const std::vector<std::string>& fieldNames, int item,
                      const TBlockValues& block);
  // The caption and display format of the measure the point shows.
  void SetMeasure(TDataPointItem& point, const std::string& caption, const std::string& format);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TDataPointItem& Items(int i) { return items_.at(static_cast<size_t>(i)); }
  const TDataPointItem& Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  void Clear();
  // Marks the points whose rectangle meets SelectionRect; counts them.
  void SelectInRect();

  TRect SelectionRect;
  int32_t SelectedCount = 0;

 private:
  TkuvCube* cube_;
  // Rectangle -> position in items_.
  TFlatIndex index_;
  // Deques and chunks filled only up to their reserved size: what points
  // refer to stays where it is as more come.
  std::deque<TDataPointItem> items_;
  std::deque<TDataPointFields> fields_;
  std::deque<TDataPointMeasure> measures_;
  std::vector<std::vector<std::string>> value_chunks_;

  const TDataPointFields& FieldsFor(const std::vector<std::string>& asked);
  // Room for count more values side by side.
  std::vector<std::string>& ValueChunk(size_t count);
};

// Rectangles that share some area (an empty one meets nothing).
bool RectsIntersect(const TRect& a, const TRect& b);

}  // namespace kuv
