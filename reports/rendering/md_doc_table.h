#pragma once
// TMDDocTable: lays out one row of cells at a time on the preview's page
// canvas: measures the row's height from its texts and pictures, draws it
// as text boxes and pictures with the border lines of its band, and at the
// end draws the table's outer frame. A row cut at the page bottom keeps
// where each cell's text stopped, so that the rest continues on the next
// page. Each data cell records a drill entry, whose number + 1 its page
// object carries. Positions are pixels of the page canvas.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/data_set.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "reports/items/tables/md_border_table_style.h"
#include "reports/model/md_layout_item.h"
#include "reports/rendering/md_cell_value.h"
#include "reports/rendering/md_deep_ptr.h"
#include "reports/rendering/pages/gm_canvas.h"

namespace kuv::Reports {

class TMDPreview;

// Cell alignments.
inline constexpr uint8_t caLeft = 0;
inline constexpr uint8_t caRight = 1;
inline constexpr uint8_t caCenter = 2;

// The cell alignment of a resolved data-item alignment.
uint8_t CellAlignment(TTextAlignment alignment);

// The text without the 11-character ordering prefix that the values of an
// item with HasOrdering carry.
std::string DropOrderingPrefix(const std::string& text, bool prefixed);
// The same, as a part of the text.
std::string_view OrderingPrefixDropped(std::string_view text, bool prefixed);

// The text a failed cell value shows.
inline constexpr const char* kCellErrorText = "!ERRO!";
// What a value shows when its cell cannot hold it, as spreadsheets do.
inline constexpr const char* kCellOverflowText = "###";
// The end of a text shortened to its cell (Windows-1252 "…").
inline constexpr char kCutTextMark = '\x85';

// A cell. A picture is never changed once set: copies of the cell, and the
// cells of other rows drawn from the same inputs, share it.
class TMDDocTableColumn {
 public:
  TMDDocTableColumn();

  std::shared_ptr<TGraphic> Picture;
  int32_t Width = 0;
  TColor Color = clWhite;
  uint8_t Alignment = caLeft;
  TCanvasFont Font;
  std::string Text;
  bool WordWrap = false;
  int32_t DrillNumber = 0;
  int32_t Span = 1;
  // 1-based place of the first character still to draw (0: the start).
  int32_t TextStart = 0;
  // The text as the row's measure wrapped it, for drawing it.
  TGmTextBoxLayout Layout;

  // The text from TextStart on, within Text (valid while Text is unchanged).
  std::string_view RemainingText() const;
  // The same as a string: Text itself until a page break cut it, else a copy
  // made in rest (the canvas measures and draws strings).
  const std::string& RemainingText(std::string& rest) const;
};

class TMDDocTable {
 public:
  TMDDocTable(TMDPreview& preview, int32_t x, int32_t y, IMDBorderTableStyle* borderStyle, int32_t columnCount);
  // A copy with its own cells (pictures copied too), over the same preview.
  TMDDocTable(const TMDDocTable&) = default;
  TMDDocTable& operator=(const TMDDocTable&) = delete;
  std::unique_ptr<TMDDocTable> Clone() const { return std::make_unique<TMDDocTable>(*this); }

  // Adds cells at the end or removes them from the end.
  void SetColumnCount(int32_t count);
  int32_t ColumnCount() const { return int32_t(columns_.size()); }
  TMDDocTableColumn& Column(int32_t index) const { return *columns_.at(size_t(index)); }

  // Draws a pending row first, then empties every cell for a new row.
  void StartRow(int32_t fixedHeight);
  // Drops the pending row undrawn.
  void CancelRow() { RowPending = false; }
  // Trailing blanks are dropped, leading ones kept.
  void SetCellText(int32_t cell, std::string_view text);
  void SetCellPicture(int32_t cell, std::shared_ptr<TGraphic> picture);
  // Drops the ordering prefix of prefixed values; takes the item's word wrap.
  void SetItemText(int32_t cell, IMDDataItem& item, const std::string& text);
  // The item's field of the data set's current record, as picture or
  // formatted text, with a drill entry; any failure shows "!ERRO!" and
  // records no drill entry. The record's drill key and numbers are found
  // into drill when it holds none, and kept there for its other cells.
  void SetCellValue(int32_t cell, TMDLayoutItem& item, TDataSet& dataSet, std::optional<TMDDrillRecord>& drill);
  void SetCellValue(int32_t cell, TMDLayoutItem& item, TDataSet& dataSet);

  // Where a cell's box starts: the table's left plus the cells before it.
  int32_t CellLeft(int32_t index) const;
  // The pixels a text cell's box takes beyond its text: the canvas's
  // text-box inner margin on the left and on the right, rounded up.
  int32_t TextMargins() const;
  // The width a text cell needs for its widest line (a wrapping cell: its
  // widest word), or the width it spans when that is enough.
  int32_t NeededWidth(int32_t index) const;

  // The fixed height when set, else the measured height (measured once).
  double RowHeight();
  double MeasureRow();
  void DrawRow();
  // Lines of the sides named by flags (bit 0 left, 1 top, 2 right, 3
  // bottom); consecutive sides join into one polyline.
  void DrawCellLines(const TRect& rect, uint8_t flags);
  // The table's outer frame; answers the pen width + 1 when the bottom is drawn.
  int32_t DrawFrame();

  int32_t DefaultWidth = 0;
  int32_t FixedHeight = 0;
  int32_t Y;
  int32_t Left;
  int32_t Top;
  int32_t BottomExtent;
  int32_t RightExtent;
  IntfPtr<IMDBorderTableStyle> BorderStyle;
  bool RowPending = false;
  double MeasuredHeight = 0;
  // -1, or the height at which the row is drawn cut.
  double ForcedHeight = -1;

 private:
  int32_t CellWidth(int32_t index) const {
    const int32_t width = Column(index).Width;
    return width != 0 ? width : DefaultWidth;
  }
  // The cell after the ones this cell spans.
  int32_t NextCell(int32_t index) const { return index + std::max(Column(index).Span, 1); }
  // The widths of the cells this cell spans.
  int32_t SpanWidth(int32_t index) const;
  TMDDocTableColumn& ResetCell(int32_t cell);
  // Makes every text of the row fit its box (md_doc_table.cpp).
  void FitTexts();
  void FitText(int32_t index);
  // NeededWidth of a cell spanning spanWidth, extra being its margins and rounding pixel.
  int32_t NeededWidth(const TMDDocTableColumn& cell, int32_t spanWidth, int32_t extra) const;
  void DrawPicture(TMDDocTableColumn& cell, const TRect& box, uint8_t flags);
  void DrawText(TMDDocTableColumn& cell, const TRect& box, uint8_t flags);
  void AddDrillEntry(int32_t cell, TField& field, const TMDDrillRecord& drill);

  TMDPreview& preview_;
  std::vector<TDeepPtr<TMDDocTableColumn>> columns_;
  // Room for the points of DrawCellLines, kept from one cell to the next.
  TGmPolyPoints linePoints_;
};

}  // namespace kuv::Reports
