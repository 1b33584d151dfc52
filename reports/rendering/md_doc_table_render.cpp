// A table item on the page: its title and header, then one data row per
// record of its dataset, with the bands of its groups where their keys
// change and the total rows of the groups that close. The table walks its
// dataset itself and stops on a full page; its render context keeps what
// the next page needs (groups' pending totals, a row already printed, the
// horizontal page of a cross table).
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_table_cells.h"
#include "reports/rendering/md_render_context.h"

namespace kuv::Reports {

namespace {

// Cross values a horizontal page shows.
constexpr int32_t kCrossValuesPerPage = 5;

// A cross table pages horizontally when it is alone on the report: the
// master page holds it as its one item and its first header flow, if any,
// breaks before itself.
bool PagesHorizontally(TMDTableLayout& table, TMDMasterPageLayout& master) {
  if (!table.HorizontalPaging || table.GetAreaList(acRows).Count() == 0 || master.GetItemCount() != 1) return false;
  IntfPtr<IMDPageItem> item = master.GetItem(0);
  if (!item || item->GetItemKind() == ikPage) return false;
  if (master.GetDataAreaCount() == 0) return true;
  auto* header = dynamic_cast<TMDCustomFlowLayout*>(master.GetDataArea(0)->GetObject());
  return header && header->BreakBefore();
}

// The first group whose key changed; -1 when none did.
int32_t ChangedGroupLevel(TRenderTableGroups& groups) {
  for (size_t level = 0; level < groups.size(); ++level)
    if (GroupChanged(*groups[level])) return int32_t(level);
  return -1;
}

}  // namespace

int32_t TMDDocRenderer::RenderTable(TMDPageLayout& page, TRect& rect, TMDTableLayout& table) {
  TDataSet* found = table.IsEmpty() ? nullptr : FindDataSet(table.GetDataSetPath());
  if (!found) return 0;
  TDataSet& dataSet = *found;
  TTableRenderContext& context = EnsureRenderContext<TTableRenderContext>(table);
  context.NavigationLevels = 0;
  CurrentTable = &table;
  if (PagesHorizontally(table, MasterPage())) {
    context.FirstCrossValue = context.LastCrossValue + 1;
    context.LastCrossValue += kCrossValuesPerPage;
  } else {
    context.FirstCrossValue = context.LastCrossValue = -1;
  }
  const TCrossRange range{context.FirstCrossValue, context.LastCrossValue};
  BuildTableGroups(page, table, dataSet, context);
  const TTableWidths fullWidths = TableFullWidths(table, rect.Right - rect.Left);
  TTableColumns columns = CrossColumnWidths(table, dataSet, fullWidths, range);
  int32_t result = columns.ReachesLast ? 0 : rfRestart;

  // Totals at the end of the data that the last page had no room for.
  if (context.GrandTotalsPending) {
    // The groups close with the values of the last record.
    for (auto& group : context.Groups)
      if (!group->Recorded) RecordGroupValues(*group);
    CurrentTableArea = 2;
    const int32_t flags = PrintTotals(table, context, -1, range, fullWidths, rect);
    context.GrandTotalsPending = (flags & rfPageFull) != 0;
    result |= flags;
    if (!(result & (rfPageFull | rfRestart))) context.PendingTotalsLevel = -1;
    return EndTableSteps(context, dataSet, rect, result);
  }

  if (!dataSet.Eof() && !context.TitleDrawn) {
    CurrentTableArea = 0;
    const int32_t flags = DrawTableHeader(rect, columns, dataSet, table, range);
    if (flags & rfPageFull) return EndTableSteps(context, dataSet, rect, result | rfPageFull);
    context.TitleDrawn = true;
    result |= flags & rfContent;
  }
  if (dataSet.RecNo() <= 1) context.EndTotalsDone = false;

  const int32_t lastGroup = int32_t(context.Groups.size()) - 1;
  int32_t rowCount = 0;
  for (bool first = true; !dataSet.Eof(); first = false) {
    if (context.ChangedLevel < 0) context.ChangedLevel = ChangedGroupLevel(context.Groups);
    TCheckPoint* checkPoint = nullptr;
    int32_t opened = 0;
    if (context.ChangedLevel >= 0) {
      const int32_t changed = context.ChangedLevel;
      if (!first) {
        if (context.PendingTotalsLevel < 0) context.PendingTotalsLevel = lastGroup;
        CurrentTableArea = 2;
        const int32_t flags = PrintTotals(table, context, changed, range, fullWidths, rect);
        result |= flags & rfContent;
        if (flags & rfPageFull) {
          // The previous record's row is printed: the next page skips it
          // and meets this group change again.
          context.RedoMark = true;
          dataSet.Prior();
          return EndTableSteps(context, dataSet, rect, result | rfPageFull);
        }
        if (flags & rfContent) rowCount = 0;
        // The page body draws the new header band and calls again.
        if (changed < context.PageHeaderGroups) {
          dataSet.Prior();
          return EndTableSteps(context, dataSet, rect, result);
        }
      }
      checkPoint = CreateCheckPoint();
      for (int32_t level = changed; level <= lastGroup; ++level) {
        TRenderTableGroup& group = *context.Groups[size_t(level)];
        if (group.Band) {
          const int32_t flags = DrawGroupBand(*group.Band, dataSet, context, rect);
          ++opened;
          if (flags & rfPageFull) {
            RollBackBands(checkPoint, opened, context, group.Band);
            return EndTableSteps(context, dataSet, rect, result | rfPageFull);
          }
          result |= flags & rfContent;
        }
        RecordGroupValues(group);
      }
      context.ChangedLevel = -1;
      if (!context.RedoMark) context.PendingTotalsLevel = -1;
      columns = CrossColumnWidths(table, dataSet, fullWidths, range);
    }
    if (!context.RedoMark) {
      CurrentTableArea = 1;
      TTableRowContext row = TableRowContext(table, context);
      row.CutWhenFull = first && context.FullRecord == dataSet.RecNo();
      const int32_t flags =
          DrawDataRow(row, dataSet, table, rowCount, range, columns, Preview->Table() == nullptr, rect);
      if (flags & rfPageFull) {
        if (first) {
          result &= ~rfContent;
          context.FullRecord = dataSet.RecNo();
        }
        // Bands go to the next page with their first row.
        if (checkPoint && !first) RollBackBands(checkPoint, opened, context, nullptr);
        return EndTableSteps(context, dataSet, rect, result | rfPageFull);
      }
      result |= flags & rfContent;
      ++rowCount;
    }
    if (checkPoint) DropCheckPoint(checkPoint);
    context.RedoMark = false;
    dataSet.Next();
    RecordAdvanced(dataSet);
    if (dataSet.Eof() && context.PendingTotalsLevel < 0) context.PendingTotalsLevel = lastGroup;
  }

  result = EndTableSteps(context, dataSet, rect, result);
  if (!context.EndTotalsDone && dataSet.RecordCount() > 1) {
    CurrentTableArea = 2;
    const int32_t flags = PrintTotals(table, context, -1, range, fullWidths, rect);
    result |= flags;
    if (flags & rfPageFull) context.GrandTotalsPending = true;
  }
  if (!(result & (rfPageFull | rfRestart))) {
    context.PendingTotalsLevel = -1;
    context.EndTotalsDone = true;
  }
  return result;
}

int32_t TMDDocRenderer::EndTableSteps(TTableRenderContext& context, TDataSet& dataSet, TRect& rect, int32_t result) {
  rect.Bottom += Preview->EndTable();
  if (!dataSet.Eof())
    for (; context.NavigationLevels > 0; --context.NavigationLevels) Preview->NavigationTree().CloseNode(false);
  if (!(result & rfRestart)) context.FirstCrossValue = context.LastCrossValue = -1;
  return result;
}

int32_t TMDDocRenderer::DrawGroupBand(TMDColumnFlowLayout& band, TDataSet& dataSet, TTableRenderContext& context,
                                      TRect& rect) {
  rect.Bottom += Preview->EndTable();
  ++context.NavigationLevels;
  Preview->NavigationTree().OpenNode(nkTableGroup, GroupCaption(band, &dataSet), rect.Bottom, Preview->CurrentPage());
  const int32_t top = rect.Bottom + (band.BorderStyle().GetBorderTop() == vlTrue ? 0 : 2);
  TRect area{rect.Left, top, rect.Right, top};
  const int32_t flags = RenderColumnFlow(area, true, &dataSet, band);
  if (flags & rfContent) rect.Bottom = area.Bottom;
  return flags;
}

void TMDDocRenderer::RollBackBands(TCheckPoint* checkPoint, int32_t opened, TTableRenderContext& context,
                                   TMDColumnFlowLayout* cutBand) {
  for (; opened > 0; --opened) {
    Preview->NavigationTree().CloseNode(true);
    --context.NavigationLevels;
  }
  RestoreCheckPoint(checkPoint);
  // A band cut at the page bottom starts over on the next page.
  if (IMDRenderContext* flow = cutBand ? RenderContextOf(cutBand->GetRenderContext()) : nullptr) flow->Reset();
}

TTableRowContext TMDDocRenderer::TableRowContext(TMDTableLayout& table, TTableRenderContext& context) {
  TTableRowContext row;
  // The minimum and maximum of progress items are grouped by all the
  // page's header keys and by nothing else: the last header group holds
  // them all, and a table without header groups scales its bars over all
  // its rows.
  if (context.PageHeaderGroups > 0) {
    TRenderTableGroup& outer = *context.Groups.at(size_t(context.PageHeaderGroups - 1));
    for (TField* field : outer.CumulativeKeyFields) {
      row.KeyNames.push_back(field ? field->FieldName() : std::string());
      row.KeyValues.push_back(field ? field->AsVariant() : Variant());
    }
  }
  row.RowHeight = TableGridRowHeight(table, DataGridRow(table));
  return row;
}

}  // namespace kuv::Reports
