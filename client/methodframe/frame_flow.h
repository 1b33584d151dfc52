#pragma once
// The flow of a method frame's fields in rows and columns: control and label
// widths, column stops, and the rectangle of the next field.
#include <vector>

#include "client/methodframe/field_info.h"
#include "client/methodframe/frame_metrics.h"
#include "platform/controls/rect.h"

namespace kuv {

// A caption as a label shows it: every "|" becomes a blank.
std::string CaptionText(const std::string& caption);

class TFrameFlow {
 public:
  TFrameFlow(const TFrameMetrics& metrics, int leftMargin, int usableWidth, int clientWidth, bool compact);

  int ControlWidth(const TFieldInfo& f, int width) const;
  int LabelWidth(const TFieldInfo& f, int width) const;

  // The column stops of an expanded group, or a single column.
  void SetColumns(bool expanded);
  const std::vector<int>& Stops() const { return stops_; }
  // The left edge of a field in the current column.
  int ColumnLeft() const;
  // Where the next field goes; may start a new row.
  TRect FieldRect(const TFieldInfo& f);
  // Moves the cursor past a shown field whose rectangle was fieldRect
  // (right as FieldRect gave it) and whose control ended at bottom.
  void Advance(const TFieldInfo& f, const TRect& fieldRect, int bottom);
  void NewRow();
  void StartPage(int top);

  int RowTop = 0;
  int Column = 0;
  int ExtraHeight = 0;
  int LeftMargin() const { return left_; }
  int Usable() const { return usable_; }
  int Limit() const { return left_ + usable_; }
  const TFrameMetrics& Metrics() const { return metrics_; }
  bool Compact() const { return compact_; }

 private:
  const TFrameMetrics& metrics_;
  int left_;
  int usable_;
  int client_width_;
  bool compact_;
  std::vector<int> stops_;
};

}  // namespace kuv
