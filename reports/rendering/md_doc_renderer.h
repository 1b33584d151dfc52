#pragma once
// TMDDocRenderer: lays a report document out into pages. It runs the
// page dataset of the master page, walks its records and lays the body out
// into the page list of a preview until the data ends or the page limit is
// reached, then writes the pages, the navigation tree, the drill map and
// the data as the native page stream ("gmprint"). It also answers the
// parameter questions of the renderer contract: the parameters model with
// one break-choice field per table that has breaks, the filters and the
// data areas.
//
// The run as a whole (set-up, parameters, the page loop, page breaks,
// checkpoints, the page limit, the timing lines) is md_doc_renderer*.cpp;
// the page frame (header, footer, logo, end text) and the body layout
// (body rows, group bands, flows, data-set paths) live in files of their
// own and are members of this class.
//
// Rendering steps answer a set of the flags below. The render state that
// a page start and each checkpoint keep is md_render_state.h's.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "reports/rendering/md_custom_renderer.h"
#include "reports/rendering/md_doc_table.h"
#include "reports/rendering/md_indicator_lookups.h"
#include "reports/rendering/md_kept_series.h"
#include "reports/rendering/md_preview_ex.h"
#include "reports/rendering/md_page_frame.h"
#include "reports/rendering/md_record_view.h"
#include "reports/rendering/md_render_context.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_item_conditional_styles.h"

namespace kuv {
class TDataSet;
class TDataSource;
class TExprParser;
}  // namespace kuv

namespace kuv::Reports {

class TMDPageDataSet;
class TMDPageLayout;
class TMDMasterPageLayout;
class TMDTableLayout;
class TMDGraphLayout;
class TMDCustomFlowLayout;
class TMDColumnFlowLayout;
class TMDTextFlowLayout;
class TMDTableLayoutItem;

// Flags of a rendering step.
inline constexpr int32_t rfContent = 1;     // content placed
inline constexpr int32_t rfPageFull = 2;    // the step goes on on a new page
inline constexpr int32_t rfRestart = 4;     // roll back to the page's restart state
inline constexpr int32_t rfSection = 8;     // section break
// With rfPageFull: part of an unfinished item was placed and stays on the
// page, so the body that holds it is not rolled back (an item that never
// finishes on one page would else be moved on for ever).
inline constexpr int32_t rfPartContent = 16;

// A rollback point of the current page.
struct TCheckPoint {
  int32_t ObjectCount = 0;
  // A copy of the preview's open document table; empty when none was open.
  std::unique_ptr<TMDDocTable> Table;
  TMemoryStream State;
};

// The cross values a horizontal page of a cross table shows, by their
// place in the record's whole list; -1 on a side means no bound.
struct TCrossRange {
  int32_t First = -1;
  int32_t Last = -1;
};

// What the cells of one table data row share.
struct TTableRowContext {
  // The key field names and values of the row's outer groups: the page's
  // header groups when the table reads its page's dataset.
  std::vector<std::string> KeyNames;
  std::vector<Variant> KeyValues;
  // The row's total record, sought by the first cell that needs it and kept
  // for the row's other cells; nullptr while none was found.
  TDataSet* Totals = nullptr;
  // The drill key and record numbers of the row's record, found for its
  // first value cell and kept for the others.
  std::optional<TMDDrillRecord> Drill;
  // The height of the table's data row in its layout grid, pixels.
  int32_t RowHeight = 0;
  // Drawn cut at the page bottom rather than moved to the next page.
  bool CutWhenFull = false;
};

// Column widths of a table in pixels, left to right.
using TTableWidths = std::vector<int32_t>;

// The columns of a table on the current horizontal page.
struct TTableColumns {
  TTableWidths Widths;
  // The cross values shown; 0 in a list table.
  int32_t CrossValues = 0;
  // The range shows the record's last cross value.
  bool ReachesLast = true;
};

// What an attached preview window calls back; the library attaches none.
struct IMDPreviewListener : virtual IInterface {
  virtual void PreviewAction(int32_t action) = 0;
  virtual void PreviewShowPrompt() = 0;
};

// What an attached prompt window calls back.
struct IMDPromptListener : virtual IInterface {
  virtual void PromptAction(int32_t action) = 0;
  virtual void PromptExecute() = 0;
};

class TMDDocRenderer : public TMDCustomRenderer {
 public:
  using TRendererEvent = std::function<void(TComponent* sender, int32_t value)>;

  explicit TMDDocRenderer(TMDPagesLayout* document);
  ~TMDDocRenderer() override;

  // The renderer contract.
  void Execute(TStream& stream) override { Render(stream); }
  void Reserve() override {}
  void SetParameters(TStream& stream) override;
  void Refresh() override;
  void GetParameterModel(TStream& stream, bool customize) override;
  // Without a stream the prompt information is only rebuilt.
  void BuildParameterModel(TStream* stream, bool customize);
  TComponent* GetPromptObject() override;
  bool IsRendering() override { return Rendering; }
  // Builds the pages, saves the preview into the stream, then leaves the
  // preview one empty page.
  void Render(TStream& output) override;
  std::string GetFormatName() override { return "gmprint"; }

  // Runs the query synchronously: the pages are complete on return.
  void BuildPages();
  TMDPreviewEx* GetPreview() const { return Preview.get(); }
  TMDNavigationTree& GetNavigationTree() const;
  void SetStorePages(bool store);

  void BeginRender();
  // The page loop, run when the page dataset's data has arrived.
  void RenderPages();
  // Ends the current page and starts the next one; with restore the state
  // goes back to where the ended page's content began.
  void NewPage(bool restore, bool more, bool section);
  TCheckPoint* CreateCheckPoint();
  // Only the last checkpoint (or a null one, meaning the last) is dropped.
  void DropCheckPoint(TCheckPoint* checkPoint);
  void RestoreCheckPoint(TCheckPoint* checkPoint);
  bool PageHasContent() const;
  // After each move to the next record of a data set the body walks.
  void RecordAdvanced(TDataSet& dataSet);
  TMDMasterPageLayout& MasterPage() const;
  // The header's height in pixels, as the page list holds it.
  int32_t HeaderHeightPixels();
  // Body height plus header height in pixels, rounded, minus 2.
  int32_t ComputeBodyBottom();

  TMDPageDataSet& PageDataSet() const { return *pageDataSet_; }

  // Fields of the run.
  std::unique_ptr<TMDPreviewEx> Preview;
  std::unique_ptr<TDataSource> DataSource;
  // Freed before DataSource, which they hang on.
  std::vector<std::unique_ptr<TMDRecordView>> RecordViews;
  TCanvasFont CellFont;
  TMDTableLayout* CurrentTable = nullptr;
  uint8_t CurrentTableArea = 0;
  int32_t PageStartCount = 0;
  std::vector<std::unique_ptr<TCheckPoint>> CheckPoints;
  TMemoryStream RestartState;
  // The report's title: the first text of the document's catalogue entry.
  std::string Title;

  int32_t BodyBottom = 0;
  uint32_t QueryTime = 0;
  uint32_t StartTick = 0;
  uint32_t TotalTime = 0;
  std::unique_ptr<TExprParser> Parser;
  TRendererEvent OnRecord;
  bool Rendering = false;
  TRendererEvent OnPreviewAction;
  bool StorePages = false;
  // The preview's drill map keeps its entries (links from cells back to
  // their rows); a run exported to PDF, which has none, numbers them only.
  bool KeepDrillMap = true;
  // The indicator cells' field names and positions, kept from row to row.
  TIndicatorLookups IndicatorLookups;
  // Each sparkline item's last series read from its record view.
  std::unordered_map<const TMDTableLayoutSparklineItem*, TKeptSeries> KeptSeries;

  // === Called by the run, defined with the page frame and the body ===
  // Reads the frame settings ("Software\Quillomar\Ferlund", "Settings").
  void ReadFrameSettings();
  // Reads the settings, loads the logo and sets the header and footer heights up.
  void SetupPageFrame();
  // The preview's header and footer drawing routines.
  void DrawHeader(TGmPreview& preview, TGmValueRect& rect, TGmCanvas& canvas);
  void DrawFooter(TGmPreview& preview, TGmValueRect& rect, TGmCanvas& canvas);
  // Places the document's end text below y (pixels).
  void DrawEndText(int32_t y);
  // Renders a page's body into rect; answers the step flags.
  int32_t RenderBody(TMDPageLayout& page, TRect& rect, bool final);
  // The data set a data-set path names; nullptr when none.
  TDataSet* FindDataSet(const std::string& path);
  // Fills RecordViews from the page dataset's nested record fields.
  void OpenRecordViews();
  // === end ===

  // === The page frame and the body layout (md_page_frame*.cpp, md_doc_*.cpp) ===
  // The frame's settings, logo and drawing; made with the preview.
  std::unique_ptr<TMDPageFrame> Frame;
  int32_t RenderRecords(TMDPageLayout& page, TRect& rect, bool final, TDataSet& dataSet);
  int32_t RenderGroups(TMDPageLayout& page, TRect& rect, bool final, TDataSet& dataSet, TPageRenderContext& context,
                       TCheckPoint*& checkPoint);
  int32_t RenderBodyTable(TMDPageLayout& page, TRect& rect, int32_t& placed, IMDBodyTable& table);
  // A cell's item through its data columns: the item snakes on into the
  // next column before it asks for a new page.
  int32_t RenderCellColumns(TMDPageLayout& page, IMDPageItem& item, TRect& cell, int32_t columns, int32_t& placed);
  int32_t RenderCellItem(TMDPageLayout& page, IMDPageItem& item, TRect& column, int32_t& placed);
  // By the item's kind; the dispatch point of every item kind.
  int32_t RenderItem(TMDPageLayout& page, IMDPageItem& item, TRect& rect);
  int32_t RenderFlowItem(TRect& rect, TMDCustomFlowLayout& flow);
  // A chart item as a picture of the cell's width (md_doc_graph.cpp).
  int32_t RenderGraph(TRect& rect, TMDGraphLayout& graph);
  int32_t RenderFlow(TRect& rect, bool last, TDataSet* dataSet, TMDCustomFlowLayout& flow);
  int32_t RenderColumnFlow(TRect& rect, bool last, TDataSet* dataSet, TMDColumnFlowLayout& flow);
  // An item's caption and value cells; right is the flow's right edge.
  void AddItemCells(TMDColumnFlowLayout& flow, int32_t index, TDataSet* dataSet,
                    const TMDConditionEvaluator* conditions, const std::vector<int32_t>& cutPositions,
                    int32_t right);
  // The height of a page body below the header: what fits an empty page.
  int32_t EmptyBodyHeight() { return BodyBottom - HeaderHeightPixels(); }
  // Whether the open document table's pending row fits above BodyBottom;
  // y is the current y. A row taller than a page body is drawn cut.
  bool RowFits(TFlowRenderContext& context, TRect& rect, int32_t& y);
  int32_t RenderTextFlow(TRect& rect, bool last, TDataSet* dataSet, TMDTextFlowLayout& flow);
  // The data set's fields that key a header band's group.
  std::vector<TField*> GroupFields(TMDColumnFlowLayout& flow, TDataSet& dataSet);
  // The texts of the flow's fields, joined by ",".
  std::string GroupCaption(TMDCustomFlowLayout& flow, TDataSet* dataSet);
  // === end of the page frame and the body layout ===

  // === Tables (md_doc_table_*.cpp, md_find_totals.cpp, md_indicator_cell.cpp) ===
  // A table item: title, header, group bands, data rows and total rows,
  // going on on the next page where it stopped.
  int32_t RenderTable(TMDPageLayout& page, TRect& rect, TMDTableLayout& table);
  // The context's groups made again: the page's header groups (when the
  // table reads its page's dataset), the breaks in force, the subtotal
  // groups of the cols items (recorded at once).
  void BuildTableGroups(TMDPageLayout& page, TMDTableLayout& table, TDataSet& dataSet, TTableRenderContext& context);
  // The table's grid column widths scaled to width; the last takes the rest.
  TTableWidths TableFullWidths(TMDTableLayout& table, int32_t width);
  // The columns of the current record's horizontal page.
  TTableColumns CrossColumnWidths(TMDTableLayout& table, TDataSet& dataSet, const TTableWidths& fullWidths,
                                  const TCrossRange& range);
  // Title and header rows at rect.Bottom; answers 1, or 2 when they do not fit.
  int32_t DrawTableHeader(TRect& rect, const TTableColumns& columns, TDataSet& dataSet, TMDTableLayout& table,
                          const TCrossRange& range);
  // One record's row (a row per data item of a maRows cross table).
  int32_t DrawDataRow(TTableRowContext& row, TDataSet& dataSet, TMDTableLayout& table, int32_t rowCount,
                      const TCrossRange& range, const TTableColumns& columns, bool firstRow, TRect& rect);
  // The totals of the groups from the deepest pending one up to level
  // (-1: the grand total).
  int32_t PrintTotals(TMDTableLayout& table, TTableRenderContext& context, int32_t level, const TCrossRange& range,
                      const TTableWidths& fullWidths, TRect& rect);
  // A total row of a group (nullptr: the grand total) from its total record.
  int32_t DrawTotalRow(TMDTableLayout& table, const TRenderTableGroup* group, TDataSet& totals,
                       const TCrossRange& range, const TTableColumns& columns, TRect& rect);
  // Ends the open table's last row: the row is at least gridHeight tall;
  // drawn when it fits above BodyBottom (rect.Bottom moves below it, answer
  // 1), else cancelled and, with a checkpoint, the page rolled back to it
  // (answer 2). A row that no page holds (cut, or the first row of its
  // table taller than a whole page body) is drawn cut at BodyBottom
  // (answer 1). The checkpoint is gone afterwards.
  int32_t FinishTableRow(TCheckPoint* checkPoint, int32_t gridHeight, TRect& rect, bool cut = false);
  // The steps of every end of RenderTable: the open document table ends,
  // the navigation levels the table opened close unless its data ended,
  // and the horizontal page is forgotten unless flag 4 asks for the next.
  int32_t EndTableSteps(TTableRenderContext& context, TDataSet& dataSet, TRect& rect, int32_t result);
  // A group's band below the table's rows, under a navigation node of its own.
  int32_t DrawGroupBand(TMDColumnFlowLayout& band, TDataSet& dataSet, TTableRenderContext& context, TRect& rect);
  // Back to the checkpoint taken before the bands, their nodes deleted.
  void RollBackBands(TCheckPoint* checkPoint, int32_t opened, TTableRenderContext& context,
                     TMDColumnFlowLayout* cutBand);
  // What the cells of the current record's row share.
  TTableRowContext TableRowContext(TMDTableLayout& table, TTableRenderContext& context);
  // The total dataset positioned on the record of the keys; nullptr when
  // none. With a path the "_TOT_" record views of that path are searched,
  // without one the page dataset's totals, last first.
  TDataSet* FindTotals(const std::string& path, const std::vector<std::string>& keyNames,
                       const std::vector<Variant>& keyValues, const std::vector<std::string>& required = {});
  // A data cell: a progress bar, a sparkline or the item's plain value.
  void SetIndicatorCellValue(int32_t column, TMDTableLayoutItem& item, TDataSet& dataSet, TTableRowContext& row);
  // === end of the tables ===

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDDocRenderer");
    TMDCustomRenderer::AddClassNames(names);
  }

 private:
  class TPreviewListener;
  class TPromptListener;

  void ApplyBreakChoices();
  void ApplyParameters();
  void ResetPageDataSet();
  void CreatePreview();
  void ApplyPaper();
  // Renders the body until the data ends or the page limit; answers the
  // last body bottom, or none when the limit stopped the run (its notice
  // page holds nothing else).
  std::optional<int32_t> LayOutPages();
  // RenderBody with "Error rendering:" before an item's error.
  int32_t RenderBodyChecked(TRect& rect, bool final);
  // The cleanup of every run, also after a failure.
  void FinishRun();
  // Under EndOnBreak: the next page gets the frame (after a section break)
  // or none (after an ordinary break).
  void SetFrameShown(bool shown);
  void DrawPageLimitNotice();
  void RefreshPromptUI();
  void DetachUI();
  void PromptExecute();
  void PreviewShowPrompt();
  void SaveState(TStream& stream);
  void LoadState(TStream& stream);
  void SavePageState(TStream& stream, TMDPageLayout& page);
  void LoadPageState(TStream& stream, TMDPageLayout& page);
  void SaveRestartState();
  void LoadRestartState();
  bool IsLastCheckPoint(TCheckPoint* checkPoint) const;
  void ResetRenderContexts();
  // The user interfaces' calls, skipped while none is attached.
  void NotifyBeginRender();
  void NotifyRecordStep();
  void NotifyEndRender();

  std::unique_ptr<TMDPageDataSet> pageDataSet_;
  // Spares the exact measure of flow values that surely fit their cells.
  std::unique_ptr<TPreviewListener> previewListener_;
  std::unique_ptr<TPromptListener> promptListener_;
};

// The header flows of a page that have data items.
std::vector<TMDColumnFlowLayout*> HeaderBands(TMDPageLayout& page);

// "(ficha)", "(tabela)", "(gráfico)", "(sub-página)" by item kind, "(dados)" for any other.
std::string ItemKindCaption(uint8_t kind);

}  // namespace kuv::Reports
