// Flows on the page: a column flow as one document table per row of its
// items, a caption cell and a value cell each, and a text flow through the
// HTML-subset renderer, both going on on the next page where they stopped.
#include <algorithm>
#include <cmath>

#include "reports/items/textflow/md_text_flow_layout.h"
#include "reports/items/textflow/text_fields.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/rendering/md_cell_value.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_table_cells.h"
#include "reports/rendering/md_html_renderer_canvas.h"
#include "reports/rendering/md_render_context.h"
#include "reports/rendering/md_script_adapter.h"

namespace kuv::Reports {

namespace {

std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

uint8_t BorderSides(TMDBorderStyle& border, bool bottom) {
  return (border.GetBorderLeft() == vlTrue ? 1 : 0) | (border.GetBorderTop() == vlTrue ? 2 : 0) |
         (border.GetBorderRight() == vlTrue ? 4 : 0) | (bottom && border.GetBorderBottom() == vlTrue ? 8 : 0);
}

}  // namespace

int32_t TMDDocRenderer::RenderColumnFlow(TRect& rect, bool last, TDataSet* dataSet, TMDColumnFlowLayout& flow) {
  TFlowRenderContext& context = EnsureRenderContext<TFlowRenderContext>(flow);
  if (flow.BreakBefore() && !context.Broken && PageHasContent()) {
    context.ResumeIndex = 0;
    context.Broken = true;
    return 2 | (GetDocument()->MasterPage().EndOnBreak() ? 8 : 0);
  }
  if (!dataSet) dataSet = FindDataSet(flow.GetDataSetPath());
  const bool pageHadContent = PageHasContent();
  TCheckPoint* checkPoint = CreateCheckPoint();
  IntfPtr<IScriptAdapter> adapter = dataSet ? CreateScriptAdapter(*Parser, *dataSet) : IntfPtr<IScriptAdapter>();
  const TMDConditionEvaluator evaluator = adapter ? ConditionEvaluator(*adapter) : TMDConditionEvaluator();
  const TMDConditionEvaluator* conditions = adapter ? &evaluator : nullptr;
  TMDColumnFlowLayoutList& items = flow.FlowItems();
  const int32_t top = rect.Bottom;
  int32_t y = top;
  bool fits = true, open = false;
  std::vector<int32_t> cutPositions;
  for (int32_t i = context.ResumeIndex; i < items.Count(); ++i) {
    TMDColumnFlowLayoutItem& item = *items.FlowItem(i);
    if (!open || item.Position[1] != items.FlowItem(i - 1)->Position[1]) {
      if (open && !RowFits(context, rect, y)) {
        fits = false;
        break;
      }
      context.ResumeIndex = i;
      cutPositions = context.CutPending ? context.CutTextPositions : std::vector<int32_t>();
      context.CutPending = false;
      Preview->BeginTable(rect.Left, y + 2, nullptr, 0).StartRow(0);
      open = true;
    }
    AddItemCells(flow, i, dataSet, conditions, cutPositions, rect.Right);
  }
  if (fits) fits = RowFits(context, rect, y);
  if (!fits) rect.Bottom = std::max(rect.Bottom, y);
  TMDDocTable(*Preview, 0, 0, nullptr, 0)
      .DrawCellLines({rect.Left, rect.Top + 1, rect.Right, rect.Bottom}, BorderSides(flow.BorderStyle(), fits));
  int32_t result;
  if (fits) {
    context.ResumeIndex = 0;
    context.Broken = false;
    context.Retried = false;
    result = last && flow.BreakAfter() ? 3 : 1;
  } else {
    result = 2;
    // Kept together, the flow moves whole to the next page once, unless it
    // began at the top of this one already.
    if (flow.KeepTogether() && !context.Retried && pageHadContent) {
      RestoreCheckPoint(checkPoint);
      context.ResumeIndex = 0;
      context.Retried = true;
      return result;
    }
    if (y > top) result |= rfPartContent;
  }
  DropCheckPoint(checkPoint);
  return result;
}

void TMDDocRenderer::AddItemCells(TMDColumnFlowLayout& flow, int32_t index, TDataSet* dataSet,
                                  const TMDConditionEvaluator* conditions, const std::vector<int32_t>& cutPositions,
                                  int32_t right) {
  TMDColumnFlowLayoutList& items = flow.FlowItems();
  TMDColumnFlowLayoutItem& item = *items.FlowItem(index);
  TMDDocTable& table = *Preview->Table();
  const int32_t caption = table.ColumnCount(), value = caption + 1;
  table.SetColumnCount(caption + 2);
  TMDColumnFlowLayoutItem* next = index + 1 < items.Count() ? items.FlowItem(index + 1) : nullptr;
  const bool lastOnRow = !next || next->Position[1] != item.Position[1];
  const int32_t itemRight = lastOnRow ? item.Position[0] + item.Position[2] : next->Position[0];

  TMDDocTableColumn& captionCell = table.Column(caption);
  ApplyCellStyle(captionCell, flow.GetItemStyle(conditions, item, skCaption));
  captionCell.Alignment = caLeft;
  captionCell.Width = item.LabelSize[0];
  table.SetCellText(caption, item.ShowCaption() ? item.GetCaption() + ":" : std::string());

  TMDDocTableColumn& valueCell = table.Column(value);
  ApplyCellStyle(valueCell, flow.GetItemStyle(conditions, item, skData));
  valueCell.Alignment = CellAlignment(GetDataItemAlignment(item));
  // The layout measures a value by its text alone, so the cell adds the text
  // box's inner margins: else a value as wide as its measure is clipped.
  valueCell.Width = itemRight - item.Position[0] - item.LabelSize[0] + table.TextMargins();
  if (dataSet) table.SetCellValue(value, item, *dataSet);
  // The layout sizes a text by its character count times the width of "A":
  // a value of wider letters ("GO", "MG") would lose its last glyph at the
  // cell's edge. The row's last value widens into the free room on its
  // right, up to the flow's edge; a cell with room enough stays as laid out.
  const int32_t room = right - table.CellLeft(value);
  if (lastOnRow && room > valueCell.Width && !valueCell.WordWrap && !(valueCell.Picture && !valueCell.Picture->Empty()))
    valueCell.Width = std::min(table.NeededWidth(value), room);

  // A row cut at the last page's bottom goes on with the rest of its texts.
  for (int32_t cell : {caption, value})
    if (size_t(cell) < cutPositions.size()) table.Column(cell).TextStart = cutPositions[size_t(cell)];
}

bool TMDDocRenderer::RowFits(TFlowRenderContext& context, TRect& rect, int32_t& y) {
  TMDDocTable* table = Preview->Table();
  if (!table) return true;
  const double height = table->RowHeight();
  if (y + height <= BodyBottom) {
    y += int32_t(std::nearbyint(height));
    rect.Bottom = y + Preview->EndTable();
    return true;
  }
  // A row that an empty page holds waits for the next page whole.
  if (height <= EmptyBodyHeight()) {
    table->CancelRow();
    Preview->EndTable();
    return false;
  }
  table->ForcedHeight = BodyBottom - table->Y;
  table->DrawRow();
  context.CutTextPositions.clear();
  for (int32_t i = 0; i < table->ColumnCount(); ++i) context.CutTextPositions.push_back(table->Column(i).TextStart);
  context.CutPending = true;
  Preview->EndTable();
  y = BodyBottom;
  return false;
}

int32_t TMDDocRenderer::RenderTextFlow(TRect& rect, bool last, TDataSet* dataSet, TMDTextFlowLayout& flow) {
  TTextFlowRenderContext& context = EnsureRenderContext<TTextFlowRenderContext>(flow);
  TGmCanvas& canvas = Preview->Canvas();
  if (!context.TextSet) {
    if (dataSet) {
      for (int32_t i = 0; i < flow.Items().Count(); ++i) {
        TMDCustomDataItem& item = *flow.Items().Item(i);
        TField* field = dataSet->FindField(item.ResultFieldName);
        const std::string text = DropOrderingPrefix(field ? FieldText(*field, item.GetDisplayFormat()) : std::string(),
                                                    item.GetExprInfo().HasOrdering);
        context.Values.push_back(EscapeHtml(text));
      }
    }
    std::string text = flow.DisplayText();
    if (!context.Values.empty()) ReplaceTextFields(1, flow.DisplayText(), text, context.Values);
    context.HtmlRenderer.SetJoinWords(true);
    context.HtmlRenderer.SetText(text, canvas.Font);
    context.TextSet = true;
  }
  canvas.Brush = {clWhite, TBrushStyle::bsSolid};
  THTMLRendererCanvas target(canvas);
  TRect box = rect;
  box.Bottom = BodyBottom;
  context.HtmlRenderer.SetPageHeight(EmptyBodyHeight());
  int32_t result = 2;
  if (context.HtmlRenderer.RenderTo(target, box, true, false)) {
    flow.SetRenderContext(nullptr);
    result = last && flow.BreakAfter() ? 3 : 1;
  } else if (box.Bottom > rect.Top) {
    result |= rfPartContent;
  }
  rect.Bottom = std::max(rect.Bottom, box.Bottom);
  rect.Top = rect.Bottom;
  return result;
}

}  // namespace kuv::Reports
