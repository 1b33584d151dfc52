/*
 * Streams a report's tables into a compressed workbook as the data is read. Render stacks the
 * sheet writer on a zlib stream and calls Run, which prepares and opens the page data set; that
 * data set's refresh-done handler, WriteWorksheets, does the writing. From there control goes
 * through RenderPage and RenderBody down to WriteTable, once for each table met. output_ points at
 * Render's local writer and is set only while Render works, so the writing methods must not be
 * called outside it.
 */
#include "reports/rendering/raw/md_raw_renderer.h"

#include <zlib.h>

#include <algorithm>

#include "platform/core/exception.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/model/md_sub_page_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_report_parameters.h"
#include "reports/rendering/raw/md_raw_sheet_writer.h"
#include "reports/rendering/raw/md_raw_table_sheet.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv::Reports {

namespace {

constexpr const char* kAuthor = "kuvreports";

}  // namespace

TMDRawRenderer::TMDRawRenderer(TMDPagesLayout* document)
    : TMDCustomRenderer(document), pageDataSet_(std::make_unique<TMDPageDataSet>()) {
  pageSource_.SetDataSet(pageDataSet_.get());
}

TMDRawRenderer::~TMDRawRenderer() { recordViews_.clear(); }

void TMDRawRenderer::SetParameters(TStream& stream) { PromptInfo().LoadFromStream(stream); }

void TMDRawRenderer::GetParameterModel(TStream& stream, bool customize) {
  // The model is built in the renderer's own prompt info, the same object SetParameters loads and
  // Run takes its choices from.
  BuildReportPromptInfo(*GetDocument(), PageDataSet(), PromptInfo(), customize, TBreakFieldPosition::CountingItself);
  PromptInfo().SaveToStream(stream);
}

void TMDRawRenderer::Render(TStream& output) {
  TZCompressionStream zlib(output, Z_DEFAULT_COMPRESSION);
  TMDRawSheetWriter writer(zlib, kAuthor);
  // The count starts anew with each Render and then runs on across all its tables.
  rowsWritten_ = 0;
  output_ = &writer;
  // The workbook is ended however the run ends; after a failure the caller drops it.
  auto finish = [&] {
    output_ = nullptr;
    // The writer ends first because its closing tags still have to pass through the zlib stream,
    // which can only then write its end.
    writer.Finish();
    zlib.Finish();
  };
  try {
    writer.WriteHead();
    PageDataSet().SetAsyncMode(0);
    Run();
  } catch (...) {
    // Without this a failed run would leave a truncated zlib stream; the original error goes on to
    // the caller afterwards.
    finish();
    throw;
  }
  finish();
}

void TMDRawRenderer::Run() {
  TMDPageDataSet& dataSet = PageDataSet();
  TMDPageLayout& master = GetDocument()->MasterPage();
  // However the run ends, it is over and the handler goes.
  struct TRunEnd {
    TMDRawRenderer& Renderer;
    ~TRunEnd() {
      // The handler writes through output_, so it must not outlive the run and answer some later
      // refresh when that pointer is null.
      Renderer.PageDataSet().OnRefreshDone = nullptr;
      Renderer.Rendering = false;
    }
  } end{*this};
  Rendering = true;
  recordViews_.clear();
  ResetPageDataSet(dataSet, master);
  dataSet.Prepare();
  dataSet.Description = GetDocument()->CatalogItem.Name;
  ResetPageDataSet(dataSet, master);
  // The break choices go in after the second reset and before the second Prepare, so that they
  // stand when the data set is prepared for Open. Parameters and filters follow that Prepare.
  ApplyReportBreakChoices(master, dataSet, PromptInfo());
  dataSet.OnRefreshDone = [this](TkuvCustomMethodView&) { WriteWorksheets(); };
  dataSet.Prepare();
  ApplyReportParameters(dataSet, PromptInfo(), Filters());
  dataSet.Open();
}

void TMDRawRenderer::WriteWorksheets() {
  TMDPageDataSet& dataSet = PageDataSet();
  // A query that failed is an error, not an empty workbook.
  if (dataSet.GetHasError()) throw Exception(dataSet.GetErrorText());
  OpenRecordViews({&dataSet, &pageSource_, &recordViews_});
  if (dataSet.IsEmpty() || dataSet.Eof()) return output_->WriteEmptySheet();
  try {
    // RenderPage answers the page data set only after walking it to its end, which ends this loop.
    // Any other answer, nullptr included, moves the root on by one record, so the loop cannot
    // stall.
    while (!dataSet.Eof())
      // A master page over another data set walks it whole for each root
      // record; the root records still move on.
      if (RenderPage(GetDocument()->MasterPage()) != &dataSet && !dataSet.Eof()) dataSet.Next();
  } catch (Exception& e) {
    // The prefix is added to the exception in flight and the same object is rethrown, so its type
    // survives. Exceptions of other types pass without the prefix.
    e.PrefixMessage("Error rendering:");
    throw;
  }
}

TDataSet* TMDRawRenderer::RenderPage(TMDPageLayout& page) {
  TDataSet* data = FindDataSet(page.GetDataSetPath());
  if (!data) return nullptr;
  while (!data->Eof()) {
    RenderBody(page.BodyTable());
    data->Next();
  }
  return data;
}

// Walks cells row by row and calls itself for sub-pages and nested tables. A sub-page's body is
// rendered once for the current record, without a walk over records of its own. An empty cell is
// skipped, but an item that is neither sub-page nor table ends the run.
void TMDRawRenderer::RenderBody(IMDBodyTable& body) {
  for (int32_t r = 0; r < body.GetRowCount(); ++r) {
    IntfPtr<IMDBodyRow> row = body.GetRow(r);
    for (int32_t c = 0; c < row->GetColCount(); ++c) {
      IntfPtr<IMDBodyCol> cell = row->GetCol(c);
      if (IntfPtr<IMDPageItem> item = cell->GetItem()) {
        TComponent* object = item->GetObject();
        if (auto* subPage = dynamic_cast<TMDSubPageLayout*>(object)) {
          RenderBody(subPage->BodyTable());
        } else if (auto* table = dynamic_cast<TMDTableLayout*>(object)) {
          WriteTable(*table);
        } else {
          throw EInvalidCast();
        }
      } else if (IntfPtr<IMDBodyTable> nested = cell->GetNestedTable()) {
        RenderBody(*nested);
      }
    }
  }
}

void TMDRawRenderer::WriteTable(TMDTableLayout& table) {
  if (table.IsEmpty()) return;
  TDataSet* data = FindDataSet(table.GetDataSetPath());
  if (!data) return;
  // Another data set may have been read to its end for an earlier root record, so it is rewound.
  // The page data set is not: its position belongs to the walk in progress.
  if (data != &PageDataSet()) data->First();
  // Leaving before BeginTable means a table without rows gets no worksheet at all.
  if (data->IsEmpty() || data->Eof()) return;
  CurrentTable = &table;
  // The sheet is created while the data set is on its first record, because a cross sheet takes
  // its column count from there.
  std::unique_ptr<TMDRawTableSheet> sheet = TMDRawTableSheet::Create(table, *data);
  // The counts go into the table's opening tag, so they must be known before the first row. A
  // negative record count is taken as 0.
  output_->BeginTable(sheet->ColumnCount(), sheet->RowCount(std::max(data->RecordCount(), 0)));
  if (table.HeaderVisible()) sheet->WriteHeader(*output_);
  for (; !data->Eof(); data->Next()) {
    sheet->WriteRecord(*output_);
    RowWritten();
  }
  output_->EndTable();
}

TDataSet* TMDRawRenderer::FindDataSet(const std::string& path) {
  return FindPathDataSet({&PageDataSet(), &pageSource_, &recordViews_}, path);
}

// Counts records, not worksheet rows, which differ when a cross table has its measures down. An
// exception from the callback is not caught here and so stops the run.
void TMDRawRenderer::RowWritten() {
  if (++rowsWritten_ % kRowsPerCallback != 0) return;
  if (TMDRenderCallback callback = GetCallback()) callback();
}

}  // namespace kuv::Reports
