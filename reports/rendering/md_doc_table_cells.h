#pragma once
// The pieces that the bands of a rendered table share: beginning a band
// with the table's columns, styling a cell, and the cells of one measure
// spread across the cross values of a horizontal page (data and total
// rows alike).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/data_set.h"
#include "reports/rendering/md_doc_table.h"
#include "reports/rendering/md_script_adapter.h"

namespace kuv::Reports {

class TMDPreviewEx;
class TMDTableLayout;
class TMDTextStyle;
struct TCrossRange;

// The parts of a table cell's style (the regions of the layout grid).
inline constexpr int32_t cpCaption = 1;
inline constexpr int32_t cpCells = 2;
inline constexpr int32_t cpTotals = 3;
inline constexpr int32_t cpRowTotal = 4;
inline constexpr int32_t cpColumnTotal = 5;
// The kinds of table rows.
inline constexpr int32_t rkHeader = 0;
inline constexpr int32_t rkData = 1;
inline constexpr int32_t rkTotal = 2;

// Total columns after the cross values; total rows when groups close.
bool ShowsTotalColumns(TMDTableLayout& table);
bool ShowsTotalRows(TMDTableLayout& table);

// Begins a document table of a table band: one cell per width, each
// starting with the font; the cells after the cols columns align right.
TMDDocTable& BeginTableBand(TMDPreviewEx& preview, int32_t x, int32_t y, IMDBorderTableStyle* borderStyle,
                            const std::vector<int32_t>& widths, int32_t colsCount, const TCanvasFont& font);

// The rows of a table's layout grid from the top: the title (when it has
// one), the header rows, the breaks, the data rows (one per measure of a
// maRows cross table), the total rows.
int32_t DataGridRow(TMDTableLayout& table);
// A grid row's height; 0 past the grid.
int32_t TableGridRowHeight(TMDTableLayout& table, int32_t row);

// A record takes several lines: a cross table with its measures down the
// rows, more than one of them.
bool HasMeasureLines(TMDTableLayout& table);

// Draws the pending row, at least gridHeight tall, and starts the next.
void StartNextLine(TMDDocTable& doc, int32_t gridHeight);

// The style's font and background (white when it sets none).
void ApplyCellStyle(TMDDocTableColumn& cell, TMDTextStyle& style);

// The items of a quoted list within the range.
std::vector<std::string> CrossValues(TField* listField, const TCrossRange& range);

// The text of a cross value or of its total: a number as the reader sees it
// (ShownNumber), by the format or in its shortest form; other text as is.
std::string CrossValueText(const std::string& value, const std::string& format);

// Where and how one measure's cross cells go in the row.
struct TCrossCells {
  int32_t Column = 0;       // the first value's cell
  int32_t Step = 1;         // cells from one value to the next
  int32_t TotalColumn = -1; // the total cell; -1 when totals are not shown
  int32_t Count = 0;        // the cross values of the horizontal page
  int32_t Kind = 1;         // row kind: 1 data, 2 total
  bool Odd = false;
  // The data row's adapter: it learns each value's place for the styles.
  IScriptAdapter* Adapter = nullptr;
};

// The cells of data item `item` of a cross table from dataSet's "array_"
// field: one per cross value of the range, then the total cell. A total
// row shows "-" where the field is missing.
void AddCrossCells(TMDDocTable& doc, TMDTableLayout& table, int32_t item, TDataSet& dataSet,
                   const TCrossRange& range, const TCrossCells& cells);

// The measures of a cross table from column `fixed` on, each across the
// cross values of the range: side by side under each value (maCols) or
// one line per measure, its caption first (maRows). Only Count, Kind, Odd
// and Adapter of cells are read.
void AddMeasureCells(TMDDocTable& doc, TMDTableLayout& table, TDataSet& dataSet, const TCrossRange& range,
                     int32_t fixed, TCrossCells cells, int32_t lineHeight);

}  // namespace kuv::Reports
