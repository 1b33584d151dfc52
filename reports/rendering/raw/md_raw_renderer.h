#pragma once
// TMDRawRenderer: renders the table items of a report as a workbook in the
// XML spreadsheet format, deflated as one zlib stream ("xls"). It runs the
// report's page dataset once, walks the master page's body for every root
// record and writes one worksheet per table item and record: a header row
// of captions, then the rows of the table's data set. It lays out no pages.
// It also answers the parameter questions of the renderer contract as the
// document renderer does (its break-choice fields count themselves in
// their position).
#include <memory>
#include <string>

#include "platform/data/data_source.h"
#include "reports/rendering/md_custom_renderer.h"
#include "reports/rendering/md_record_view.h"

namespace kuv::Reports {

struct IMDBodyTable;
class TMDPageDataSet;
class TMDPageLayout;
class TMDRawSheetWriter;
class TMDTableLayout;

class TMDRawRenderer : public TMDCustomRenderer {
 public:
  // The callback is called once per this many rows written.
  static constexpr int64_t kRowsPerCallback = 1000;

  explicit TMDRawRenderer(TMDPagesLayout* document);
  ~TMDRawRenderer() override;

  void Execute(TStream& stream) override { Render(stream); }
  void Reserve() override {}
  void SetParameters(TStream& stream) override;
  void GetParameterModel(TStream& stream, bool customize) override;
  bool IsRendering() override { return Rendering; }
  // The workbook into output, ended also when the run fails (the caller
  // then drops it).
  void Render(TStream& output) override;
  std::string GetFormatName() override { return "xls"; }

  TMDPageDataSet& PageDataSet() const { return *pageDataSet_; }

  TMDTableLayout* CurrentTable = nullptr;
  bool Rendering = false;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDRawRenderer");
    TMDCustomRenderer::AddClassNames(names);
  }

 private:
  void Run();
  // The page dataset's refresh-done handler.
  void WriteWorksheets();
  // Walks the page's body for each record of its data set; answers that
  // data set (nullptr when its path names none).
  TDataSet* RenderPage(TMDPageLayout& page);
  void RenderBody(IMDBodyTable& body);
  void WriteTable(TMDTableLayout& table);
  TDataSet* FindDataSet(const std::string& path);
  void RowWritten();

  std::unique_ptr<TMDPageDataSet> pageDataSet_;
  TDataSource pageSource_;
  // Freed before pageSource_, which they hang on.
  TMDRecordViews recordViews_;
  TMDRawSheetWriter* output_ = nullptr;
  int64_t rowsWritten_ = 0;
};

}  // namespace kuv::Reports
