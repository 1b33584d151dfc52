/*
 * Places fields one after another in rows, using column stops and text measurements. For each
 * field the caller asks FieldRect for its place and then calls Advance with the bottom of the
 * control, which moves on to the next free column or row. RowTop, Column and ExtraHeight form the
 * cursor both work on; ExtraHeight gathers the tallest control of the row until NewRow consumes
 * it. StartPage resets the cursor and SetColumns replaces the stops.
 */
#include "client/methodframe/frame_flow.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace kuv {

namespace {

constexpr int kCompactColumns = 300;  // a count: compact fields flow along narrow stops
constexpr int kSnapGap = 20;
constexpr int kCustomLookupRoom = 23;

bool HasListLookup(const TFieldInfo& f) { return f.HasLookup && (f.Kind == 0 || (f.Kind >= 4 && f.Kind <= 7)); }

// Halves go to the even neighbour: 600 / 400 gives 2, and so does 1000 / 400.
int RoundHalfEven(double value) {
  // The rounding mode belongs to the thread, so the caller's mode is restored afterwards.
  int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  int result = static_cast<int>(std::nearbyint(value));
  std::fesetround(previous);
  return result;
}

}  // namespace

std::string CaptionText(const std::string& caption) {
  std::string text = caption;
  std::replace(text.begin(), text.end(), '|', ' ');
  return text;
}

// metrics is kept by reference and must outlive the flow. Setting a single column here means
// stops_ is never empty.
TFrameFlow::TFrameFlow(const TFrameMetrics& metrics, int leftMargin, int usableWidth, int clientWidth, bool compact)
    : metrics_(metrics), left_(leftMargin), usable_(usableWidth), client_width_(clientWidth), compact_(compact) {
  SetColumns(false);
}

int TFrameFlow::ControlWidth(const TFieldInfo& f, int width) const {
  if (f.HasCustomEditor) return width;
  const int c = metrics_.CharWidth();
  const int thumb = metrics_.ThumbWidth;
  int result;
  if (HasListLookup(f)) {
    result = c * (f.LookupWidth + f.LookupCodeWidth) + (f.LookupWidth > 0 ? thumb : 0);
  } else {
    switch (f.DataType) {
      case 'A': result = f.Size <= 0 ? width : c * f.Size; break;
      case 'B': result = metrics_.TextWidth(CaptionText(f.Caption)) + 20; break;
      case 'D':
      case 'T': result = thumb + 9 * c; break;
      case 'H': result = 115; break;
      case 'I': result = 200; break;
      case 'M':
      case 'N': result = metrics_.TextWidth("1") * (f.Size + f.Decimals); break;
      case 'R':
        // Kinds 4 and 6 get here only without a lookup; with one, the branch above has already
        // sized them.
        if (f.Kind == 2 || f.Kind == 3 || f.Kind == 4 || f.Kind == 8)
          result = width;
        else if (f.Kind == 6)
          result = thumb + 10 * f.LookupCodeWidth;
        else
          result = metrics_.TextWidth("Lista de " + CaptionText(f.Caption)) + 35;
        break;
      default: result = c * f.Size;
    }
  }
  if (f.CustomLookup) result += 25;
  result += 4;
  if (result <= width) {
    // Long texts and lookups that fit are narrowed: 50 characters of 6 pixels give 304 with the
    // border, shown as 212.
    if (result > 200 && (f.DataType == 'A' || f.HasLookup)) result = static_cast<int>(result * 0.7);
  } else {
    result = width;
  }
  // Comes after the cap, so a long label can make a compact field wider than width.
  if (compact_ && f.HasLabel) result = std::max(result, LabelWidth(f, client_width_));
  return result;
}

int TFrameFlow::LabelWidth(const TFieldInfo& f, int width) const {
  int result = 0;
  if (f.HasLabel) {
    int text = metrics_.TextWidth(CaptionText(f.Caption));
    if (text > 0) result = text + 4;
  }
  result = std::min(result, width);
  // Added after the cap, so a label with a hint may exceed width by 9.
  if (!f.Hint.empty()) result += 9;
  return result;
}

void TFrameFlow::SetColumns(bool expanded) {
  int count = 1;
  if (expanded) count = compact_ ? kCompactColumns : RoundHalfEven(usable_ / 400.0);
  count = std::max(count, 1);
  stops_.assign(count, 0);
  stops_[0] = usable_ / count;
  // A usable width of 1200 gives three columns with stops at 400, 800 and 1200. With one column
  // the loop does not run, so count - 1 is never a zero divisor.
  for (int i = 1; i < count; ++i) stops_[i] = stops_[i - 1] + (usable_ - stops_[0]) / (count - 1);
  // Puts the last stop exactly on Limit(), whatever the integer divisions lost.
  stops_.back() = left_ + usable_;
}

int TFrameFlow::ColumnLeft() const { return Column == 0 ? left_ : stops_[Column - 1] + (compact_ ? 8 : 4); }

// Runs at most twice, since NewRow returns to column 0, where a field that is too wide is cut at
// the limit. With stops 500 and 1000 and no margin, a field 100 wide in column 0 is stretched to
// 480; in column 1 it starts at 504 and ends at 1000.
TRect TFrameFlow::FieldRect(const TFieldInfo& f) {
  TRect rect;
  for (;;) {
    rect.Left = ColumnLeft();
    rect.Top = RowTop;
    rect.Bottom = RowTop + metrics_.RowHeight();
    rect.Right = rect.Left + ControlWidth(f, usable_);
    if (rect.Right <= Limit()) break;
    if (Column == 0) {
      rect.Right = Limit();
      break;
    }
    NewRow();
  }
  if (!compact_) {
    const int last = static_cast<int>(stops_.size()) - 1;
    for (int i = Column; i <= last; ++i) {
      if (stops_[i] > rect.Right) {
        rect.Right = stops_[i] - (i == last ? 0 : kSnapGap);
        break;
      }
    }
  }
  // Leaves room beside the control; Advance adds it back before looking for the next stop.
  if (f.CustomLookup) rect.Right -= kCustomLookupRoom;
  return rect;
}

void TFrameFlow::Advance(const TFieldInfo& f, const TRect& fieldRect, int bottom) {
  int right = fieldRect.Right + (f.CustomLookup ? kCustomLookupRoom : 0);
  ExtraHeight = std::max(ExtraHeight, bottom - RowTop);
  const int count = static_cast<int>(stops_.size());
  int next = count;
  for (int i = 0; i < count; ++i) {
    // The first stop at or beyond the field closes its column: a right edge of 480 with stops 500
    // and 1000 leads to column 1, and 1000 to a new row.
    if (stops_[i] >= right) {
      next = i + 1;
      break;
    }
  }
  Column = next;
  if (Column >= count) NewRow();
}

void TFrameFlow::NewRow() {
  // Without a field advanced since the last row, this moves down by the row gap alone.
  RowTop += ExtraHeight + metrics_.RowGap();
  ExtraHeight = 0;
  Column = 0;
}

void TFrameFlow::StartPage(int top) {
  RowTop = top;
  Column = 0;
  ExtraHeight = 0;
}

}  // namespace kuv
