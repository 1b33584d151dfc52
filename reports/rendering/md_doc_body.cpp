// The body of a page: its header flows as group bands that repeat when
// their keys change, the body table's rows and cells, and in each cell the
// item. Every routine answers the render flags and stops as soon as the
// page is full, leaving in the render contexts what the next page needs.
#include <cmath>

#include "reports/items/tables/md_table_layout.h"
#include "reports/items/textflow/md_text_flow_layout.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/items/graphs/md_graph_layout.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_render_context.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::Reports {

namespace {

// Null for an item that is no data area.
IMDRenderContext* ContextOf(IMDPageItem& item) {
  IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(&item);
  return area ? RenderContextOf(area->GetRenderContext()) : nullptr;
}

// A cell's share of the width: its percentage, rounded with halves to even;
// 0 stands for the whole width.
int32_t CellWidth(IMDBodyCol& cell, int32_t width) {
  // 33 percent of 250 is 82.5 and gives 82.
  return cell.GetWidth() == 0 ? width : int32_t(std::nearbyint(cell.GetWidth() * double(width) / 100));
}

// A described level groups by its key (or code, or description), not by
// its other attributes; whatever is no attribute of a level keys too.
bool KeysItsLevel(MDModel::TMDOAttribute* attribute) {
  MDModel::TMDOAttributeList* list = attribute ? attribute->List() : nullptr;
  // An attribute without a list, an owner or a level leaves level null and so counts as a key.
  MDModel::TMDOLevel* level = list && list->Owner ? list->Owner->Levels->FindLevel(attribute->LevelName) : nullptr;
  // Without a display attribute the level is not a described one, and each of its attributes keys.
  if (!level || level->DisplayAttribute.empty()) return true;
  for (const std::string* name : {&level->KeyAttribute, &level->CodeAttribute, &level->DisplayAttribute})
    if (SameTextAscii(*name, attribute->FullName)) return true;
  return false;
}

}  // namespace

// The bands in the order of the page's data areas, which becomes their nesting: the first is the
// outermost group. Bands without items are left out and make no group.
std::vector<TMDColumnFlowLayout*> HeaderBands(TMDPageLayout& page) {
  std::vector<TMDColumnFlowLayout*> bands;
  for (int32_t i = 0; i < page.GetDataAreaCount(); ++i) {
    auto* band = dynamic_cast<TMDColumnFlowLayout*>(page.GetDataArea(i)->GetObject());
    if (band && band->Items().Count() > 0) bands.push_back(band);
  }
  return bands;
}

int32_t TMDDocRenderer::RenderBody(TMDPageLayout& page, TRect& rect, bool final) {
  // The context stays with the page layout between calls, so the groups are built once and later
  // pages go on with them.
  TPageRenderContext& context = EnsureRenderContext<TPageRenderContext>(page, page);
  TCheckPoint* checkPoint = CreateCheckPoint();
  TDataSet* dataSet = FindDataSet(page.GetDataSetPath());
  if (!dataSet) {
    DropCheckPoint(checkPoint);
    return 0;
  }
  if (context.Groups.empty()) {
    for (TMDColumnFlowLayout* band : HeaderBands(page)) {
      auto group = std::make_unique<TRenderTableGroup>();
      group->Band = band;
      group->KeyFields = GroupFields(*band, *dataSet);
      // Each group also carries the keys of the bands outside it: a band on B inside a band on A
      // has the cumulative keys A, B.
      if (!context.Groups.empty()) group->CumulativeKeyFields = context.Groups.back()->CumulativeKeyFields;
      group->CumulativeKeyFields.insert(group->CumulativeKeyFields.end(), group->KeyFields.begin(),
                                        group->KeyFields.end());
      context.Groups.push_back(std::move(group));
    }
  }
  int32_t result = context.Groups.empty() ? RenderRecords(page, rect, final, *dataSet)
                                          : RenderGroups(page, rect, final, *dataSet, context, checkPoint);
  // RenderGroups takes the checkpoint by reference, since it replaces it for each record and sets
  // it to null once it has been restored.
  if (checkPoint) DropCheckPoint(checkPoint);
  // Closes the band nodes still open, so that the next page's nodes do not end up inside them.
  for (; context.NavigationLevels > 0; --context.NavigationLevels) Preview->NavigationTree().CloseNode(false);
  return result;
}

int32_t TMDDocRenderer::RenderRecords(TMDPageLayout& page, TRect& rect, bool final, TDataSet& dataSet) {
  int32_t result = 0;
  // With final set the body is rendered once even when the data set is already at its end.
  for (bool first = true; !dataSet.Eof() || (final && first); first = false) {
    int32_t placed = 0;
    const int32_t flags = RenderBodyTable(page, rect, placed, page.BodyTable());
    result |= flags;
    // Leaves before Next, so the record stays current for the next page.
    if (flags & 2) break;
    // The next record's body goes below this one's.
    rect.Top = rect.Bottom;
    if (!dataSet.Eof()) {
      dataSet.Next();
      RecordAdvanced(dataSet);
    }
  }
  return result;
}

// Renders each record as the bands whose group changed, followed by the body table. Levels run
// from 0, the outermost, and a ChangedLevel equal to the number of groups means that no band is
// due. Bit 2 of the answer asks for a new page.
int32_t TMDDocRenderer::RenderGroups(TMDPageLayout& page, TRect& rect, bool final, TDataSet& dataSet,
                                     TPageRenderContext& context, TCheckPoint*& checkPoint) {
  const int32_t none = int32_t(context.Groups.size());
  TMDNavigationTree& navigation = Preview->NavigationTree();
  int32_t result = 0;
  bool bandPlaced = false, breakAfter = false;
  for (bool first = true; !dataSet.Eof() || (final && first); first = false) {
    // The outermost change decides: with three groups and a change at level 1, bands 1 and 2 are
    // rendered and band 0 stands. When nothing changed, ChangedLevel keeps its value, which is
    // none after a record whose bands were placed.
    for (int32_t level = 0; level < none; ++level)
      if (GroupChanged(*context.Groups[size_t(level)])) {
        context.ChangedLevel = level;
        break;
      }
    if (!first) {
      // Closes the nodes of the groups that end here. With three open and a change at level 1, two
      // are closed and the outermost stays open.
      for (; context.NavigationLevels > context.ChangedLevel; --context.NavigationLevels) navigation.CloseNode(false);
      if (result & 2) break;
    }
    DropCheckPoint(checkPoint);
    // A fresh checkpoint before the record's bands, so that a restore takes back this record's
    // bands and body and leaves the earlier records in place.
    checkPoint = CreateCheckPoint();
    for (int32_t level = context.ChangedLevel; level < none; ++level) {
      TRenderTableGroup& group = *context.Groups[size_t(level)];
      // The band starts with no height at the current bottom, and RenderFlow moves its bottom
      // down.
      TRect band{rect.Left, rect.Bottom, rect.Right, rect.Bottom};
      const int32_t flags = RenderFlow(band, false, &dataSet, *group.Band);
      if (!(flags & 2)) {
        navigation.OpenNode(nkPageHeaderGroup, GroupCaption(*group.Band, &dataSet), band.Top, Preview->CurrentPage());
        ++context.NavigationLevels;
      }
      rect.Bottom = band.Bottom;
      // Returns before the group's values are recorded and before ChangedLevel is set back, as
      // this band is still due.
      if (flags & 2) return result | flags;
      bandPlaced = true;
      // The innermost band placed last decides whether a page break follows the body.
      breakAfter = group.Band->BreakAfter();
      RecordGroupValues(group);
    }
    // Items cut at the last page's bottom go on with the same record; they
    // start over only for a new one.
    if (!(final && first) && !(first && context.BodyCut)) {
      if (!GetDocument()->MasterPage().EndOnBreak() || bandPlaced) context.ResetItems();
      context.OpenLevel = 0;
    }
    context.BodyCut = false;
    context.ChangedLevel = none;
    TRect body{rect.Left, rect.Bottom, rect.Right, rect.Bottom};
    int32_t placed = 0;
    const int32_t flags = RenderBodyTable(page, body, placed, page.BodyTable());
    // BreakAfter can ask for a page although the body fitted. The body's own answer stays in
    // flags, which tells the two cases apart below.
    result |= flags | (bandPlaced && breakAfter ? 2 : 0);
    if (result & 2) {
      // A body that placed nothing goes whole to the next page, with its bands.
      if ((flags & 2) && placed == 0) {
        // Read before the restore, which can lower the count: with three nodes open and one left
        // after it, two are removed.
        const int32_t open = context.NavigationLevels;
        RestoreCheckPoint(checkPoint);
        checkPoint = nullptr;
        // The bands' nodes go with them; they open again on the next page.
        for (int32_t level = open; level > context.NavigationLevels; --level) navigation.CloseNode(true);
      } else {
        context.BodyCut = (flags & 2) != 0;
      }
      break;
    }
    rect.Bottom = body.Bottom;
    dataSet.Next();
    RecordAdvanced(dataSet);
  }
  return result;
}

// Stacks the rows, each starting below the tallest cell of the row before: cells of 40 and 60 from
// 100 put the next row at 160. When a cell fills the page, the other cells of its row are still
// rendered, but no further row is started. The placed count runs through nested tables too, so
// that the caller can tell whether anything was placed at all.
int32_t TMDDocRenderer::RenderBodyTable(TMDPageLayout& page, TRect& rect, int32_t& placed, IMDBodyTable& table) {
  int32_t result = 0;
  int32_t y = rect.Top;
  for (int32_t r = 0; r < table.GetRowCount() && !(result & 2); ++r) {
    IntfPtr<IMDBodyRow> row = table.GetRow(r);
    int32_t x = rect.Left, bottom = y;
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      const int32_t width = CellWidth(*cell, rect.Right - rect.Left);
      TRect column{x, y, x + width, y};
      if (IntfPtr<IMDPageItem> item = cell->GetItem()) {
        // At least one column, since the cell's width is divided by this number.
        result |= RenderCellColumns(page, *item, column, std::max(cell->GetDataCols(), 1), placed);
      } else if (IntfPtr<IMDBodyTable> nested = cell->GetNestedTable()) {
        result |= RenderBodyTable(page, column, placed, *nested);
      }
      bottom = std::max(bottom, column.Bottom);
      x += width;
    }
    y = bottom;
  }
  rect.Bottom = std::max(rect.Bottom, y);
  return result;
}

int32_t TMDDocRenderer::RenderCellColumns(TMDPageLayout& page, IMDPageItem& item, TRect& cell, int32_t columns,
                                          int32_t& placed) {
  // Whole division: 100 in three columns gives 33 each and leaves 1 unused at the right.
  const int32_t width = (cell.Right - cell.Left) / columns;
  int32_t result = 0;
  for (int32_t k = 0; k < columns; ++k) {
    TRect column{cell.Left + k * width, cell.Top, cell.Left + (k + 1) * width, cell.Top};
    const int32_t flags = RenderCellItem(page, item, column, placed);
    result |= flags;
    cell.Bottom = std::max(cell.Bottom, column.Bottom);
    // In the last column the full-page bit stays in the result and reaches the caller.
    if (!(flags & 2) || k + 1 == columns) break;
    // The item snakes on into the next column before it asks for a page.
    if (IMDRenderContext* context = ContextOf(item)) context->ColumnChanged();
    // There is still a column to go on in, so the request for a page is withdrawn.
    result &= ~2;
  }
  return result;
}

int32_t TMDDocRenderer::RenderCellItem(TMDPageLayout& page, IMDPageItem& item, TRect& column, int32_t& placed) {
  IntfPtr<IMDRect> margins = item.GetMargins();
  // The item's area inside the margins, with no height yet: a column from 0 to 200 with margins of
  // 10 gives 10 to 190.
  const TRect before{column.Left + margins->GetLeft(), column.Top + margins->GetTop(),
                     column.Right - margins->GetRight(), column.Top + margins->GetTop()};
  TRect rect = before;
  TMDNavigationTree& navigation = Preview->NavigationTree();
  // Opened before the item is rendered, so that nodes made inside it become its children. If the
  // item places nothing, the node is removed again.
  navigation.OpenNode(nkBodyItem, ItemKindCaption(item.GetItemKind()), rect.Top, Preview->CurrentPage());
  const int32_t flags = RenderItem(page, item, rect);
  rect.Bottom += margins->GetBottom();
  const bool kept = flags & (rfContent | rfPartContent);
  navigation.CloseNode(!kept);
  if (kept) ++placed;
  else rect = before;
  column.Bottom = std::max(column.Bottom, rect.Bottom);
  return flags;
}

// Charts join here with their own routine.
int32_t TMDDocRenderer::RenderItem(TMDPageLayout& page, IMDPageItem& item, TRect& rect) {
  // The kind picks the routine and the cast confirms the class. A mismatch or an unknown kind
  // answers 0, which reads as nothing placed and no page needed.
  switch (item.GetItemKind()) {
    case ikFlow:
      if (auto* flow = dynamic_cast<TMDCustomFlowLayout*>(item.GetObject())) return RenderFlowItem(rect, *flow);
      return 0;
    case ikChart:
      if (auto* graph = dynamic_cast<TMDGraphLayout*>(item.GetObject())) return RenderGraph(rect, *graph);
      return 0;
    case ikPage:
      // Not final, so a sub-page whose data set is at its end renders nothing.
      if (auto* subPage = dynamic_cast<TMDPageLayout*>(item.GetObject())) return RenderBody(*subPage, rect, false);
      return 0;
    case ikTable:
      if (auto* table = dynamic_cast<TMDTableLayout*>(item.GetObject())) return RenderTable(page, rect, *table);
      return 0;
    default:
      return 0;
  }
}

int32_t TMDDocRenderer::RenderFlowItem(TRect& rect, TMDCustomFlowLayout& flow) {
  // A flow without items needs no record and is rendered once.
  if (flow.Items().Count() == 0) {
    const int32_t flags = RenderFlow(rect, true, nullptr, flow);
    rect.Top = rect.Bottom;
    return flags;
  }
  TDataSet* dataSet = FindDataSet(flow.GetDataSetPath());
  if (!dataSet) return 0;
  int32_t result = 0;
  // One pass for each record left, each below the one before. The data set's position is what
  // carries the flow over to the next page.
  while (!dataSet->Eof()) {
    const int32_t flags = RenderFlow(rect, true, dataSet, flow);
    if (flags & 1) result |= 1;
    if (flags & 2) {
      // The page is full. If the record's content was placed, the data set moves on; if not, the
      // record stays current and is rendered on the next page.
      if (flags & 1) {
        dataSet->Next();
        RecordAdvanced(*dataSet);
      }
      return result | flags;
    }
    rect.Top = rect.Bottom;
    dataSet->Next();
    RecordAdvanced(*dataSet);
  }
  return result;
}

// The data set may be null, as it is for a flow without items.
int32_t TMDDocRenderer::RenderFlow(TRect& rect, bool last, TDataSet* dataSet, TMDCustomFlowLayout& flow) {
  if (auto* text = dynamic_cast<TMDTextFlowLayout*>(&flow)) return RenderTextFlow(rect, last, dataSet, *text);
  if (auto* columns = dynamic_cast<TMDColumnFlowLayout*>(&flow)) return RenderColumnFlow(rect, last, dataSet, *columns);
  return 0;
}

std::vector<TField*> TMDDocRenderer::GroupFields(TMDColumnFlowLayout& flow, TDataSet& dataSet) {
  MDModel::TMDUniverse* universe = GetDocument()->GetUniverse();
  std::vector<TField*> fields;
  for (int32_t i = 0; i < flow.Items().Count(); ++i) {
    TMDCustomDataItem& item = *flow.Items().Item(i);
    // Facts do not group: a different amount alone starts no new band.
    if (item.GetExprType() == mtFact) continue;
    // Without a universe there are no levels to ask, and each item that is no fact becomes a key.
    if (universe && !KeysItsLevel(universe->FindAttribute(item.GetExpression(), false))) continue;
    fields.push_back(dataSet.FindField(item.ResultFieldName));
  }
  return fields;
}

std::string TMDDocRenderer::GroupCaption(TMDCustomFlowLayout& flow, TDataSet* dataSet) {
  // Without a data set of its own to find either, the loop does not run and the caption is empty.
  if (!dataSet) dataSet = FindDataSet(flow.GetDataSetPath());
  std::string caption;
  for (int32_t i = 0; dataSet && i < flow.Items().Count(); ++i) {
    TField* field = dataSet->FindField(flow.Items().Item(i)->ResultFieldName);
    // A missing field adds an empty part, so the commas still match the items: "A,,C" when the
    // second is not found. The comma after the last part is removed below.
    caption += (field ? field->AsString() : std::string()) + ",";
  }
  if (!caption.empty()) caption.pop_back();
  return caption;
}

}  // namespace kuv::Reports
