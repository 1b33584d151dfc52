// The document renderer through the host: "rendertest.gmprint" renders a
// report into the native page stream, "rendertest.pdf" the same run as PDF.
//
// Inputs: REPORT, the base name of a definition in "reports" beside the
// program (any folder part is dropped), or KEY, the GUID of a catalogue
// entry; every other input sets the parameter of that name (a table's
// "<item>_breaks" among them). Answers one row: DATA the page stream (the
// PDF file), FORMAT its format name (gmprint only), PAGES the page count,
// QUERY_MS and TOTAL_MS the run's query and total times. A cancelled call
// stops between pages with "Relatório cancelado". The parameters block of
// the header lists the inputs set, "name=value" each. KUV_TEST_NOW (days
// since 1899-12-30), when set, fixes the date and time the header shows.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/form.h"
#include "platform/core/exception.h"
#include "platform/core/stream_rest.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "reports/model/md_pages_layout.h"
#include "reports/reports_start.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_pdf_renderer.h"
#include "server/common/entry/idle_trim.h"
#include "server/common/entry/method_registry.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv {
namespace {

// The definition file REPORT names, inside "reports" beside the program.
std::string ReportFile(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") throw Exception(std::string("Relatório inválido: "_w) + name);
  return ProgramFolder() + "reports/" + base + ".xml";
}

std::string ReportDescription(const std::string& definition) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(definition);
  MDModel::TXmlElement report = xml.FirstElementByTagName(xml.DocumentElement(), "report");
  return report ? report.Attribute("description") : std::string();
}

// A report loaded on the hidden form it lies on, over the server-bound universe.
struct TReportRun {
  explicit TReportRun(IkuvInput& in) : document(form.Own(std::make_unique<Reports::TMDPagesLayout>())) {
    document->SetParent(&form);
    document->SetUniverse(&universe);
    if (const std::string key = in.Text("KEY"); !key.empty()) {
      IntfPtr<Reports::TkuvMDOCatalog> catalog(new Reports::TkuvMDOCatalog);
      std::unique_ptr<TStream> definition = catalog->ReadDefinition(key);
      catalog->FindItem(key, document->CatalogItem);
      document->LoadFromStream(*definition);
      return;
    }
    const std::string definition = ReadFileBytes(ReportFile(in.Text("REPORT")));
    document->CatalogItem.Description = ReportDescription(definition);
    document->CatalogItem.Name = in.Text("REPORT");
    TMemoryStream stream(definition);
    document->LoadFromStream(stream);
  }

  MDModel::TkuvMDUniverse universe;
  TForm form;
  Reports::TMDPagesLayout* document;
};

bool IsRunInput(const std::string& name) { return name == "REPORT" || name == "KEY"; }

// The parameters model with the call's values in the parameters it names.
void SetParameters(IkuvInput& in, Reports::TMDDocRenderer& renderer) {
  renderer.BuildParameterModel(nullptr, false);
  Reports::TMDPromptInfo& info = renderer.PromptInfo();
  TkuvRecordset params;
  TMemoryStream model(info.ParamsModel);
  params.LoadFromStream(model, true);
  params.First();
  for (int32_t i = 0; i < in.ParamCount(); ++i) {
    const std::string name = in.ParamName(i);
    if (IsRunInput(name)) continue;
    const int32_t field = params.FieldIndex(name);
    if (field < 0) throw Exception(std::string("Parâmetro desconhecido: "_w) + name);
    params.SetFieldFromVariant(field, in.ValueByIndex(i));
  }
  params.Update();
  info.ParamsModel = params.SaveToString();
  info.Description.clear();
  for (int32_t i = 0; i < in.ParamCount(); ++i)
    if (!IsRunInput(in.ParamName(i)))
      info.Description += (info.Description.empty() ? "" : "\n") + in.ParamName(i) + "=" + in.ValueByIndex(i).ToString();
}

// The run's renderer with the call's parameters and its cancel check.
template <class TRenderer>
TRenderer& NewRenderer(IkuvInput* in, TReportRun& run) {
  auto* renderer = run.form.Own(std::make_unique<TRenderer>(run.document));
  SetParameters(*in, *renderer);
  renderer->SetCallback([in] {
    if (!in->StillRunning()) throw Exception(std::string("Relatório cancelado"_w));
  });
  renderer->SetStorePages(true);
  return *renderer;
}

// The buffer of the temporary file the pages are written into.
constexpr int32_t kOutputBuffer = 8192;

// A run's answer, kept while the report's layout is freed. The pages are
// written into a temporary file, as the reports library's own methods
// write them: held in memory, they would stand beside the whole layout.
struct TPagesAnswer {
  std::unique_ptr<TStream> Data = std::make_unique<TkuvBufferedTempStream>(kOutputBuffer);
  std::string Format;
  int32_t Pages = 0, QueryMs = 0, TotalMs = 0;
};

TPagesAnswer RenderPages(IkuvInput* in) {
  TReportRun run(*in);
  Reports::TMDDocRenderer& renderer = NewRenderer<Reports::TMDDocRenderer>(in, run);
  TPagesAnswer answer;
  renderer.BuildPages();
  answer.Pages = renderer.GetPreview()->PageCount();
  renderer.GetPreview()->SaveToStream(*answer.Data);
  answer.Format = renderer.GetFormatName();
  answer.QueryMs = static_cast<int32_t>(renderer.QueryTime);
  answer.TotalMs = static_cast<int32_t>(renderer.TotalTime);
  return answer;
}

// The pages are read back once the layout is freed, so that the host's
// peak does not hold it beside them. The layout's memory goes back to the
// system first, as the reports library's own methods do: this library
// keeps freed large blocks for its own reuse and the heap keeps freed
// pages, which the copies of the answer cannot use (about 12 MB after
// 20,000 sales).
void Answer(IkuvOutput* out, TPagesAnswer answer) {
  GiveMemoryBack();
  answer.Data->SetPosition(0);
  Variant data(ReadRestOfStream(*answer.Data));
  answer.Data.reset();
  out->NewRow();
  out->SetValue("DATA", data);
  if (!answer.Format.empty()) out->SetValue("FORMAT", answer.Format);
  out->SetValue("PAGES", answer.Pages);
  out->SetValue("QUERY_MS", answer.QueryMs);
  out->SetValue("TOTAL_MS", answer.TotalMs);
}

void Gmprint(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) { Answer(out, RenderPages(in)); }

// The total time runs until the PDF is written.
TPagesAnswer RenderPdf(IkuvInput* in) {
  TReportRun run(*in);
  Reports::TMDPDFRenderer& renderer = NewRenderer<Reports::TMDPDFRenderer>(in, run);
  TPagesAnswer answer;
  const auto start = std::chrono::steady_clock::now();
  renderer.Render(*answer.Data);
  const auto total = std::chrono::steady_clock::now() - start;
  answer.Pages = renderer.GetPreview()->PageCount();
  answer.QueryMs = static_cast<int32_t>(renderer.QueryTime);
  answer.TotalMs = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(total).count());
  return answer;
}

void Pdf(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) { Answer(out, RenderPdf(in)); }

const bool kRegistered = [] {
  if (const char* now = std::getenv("KUV_TEST_NOW")) SetNowForTests(std::strtod(now, nullptr));
  StartReportsLibrary();
  KuvRegisterMethod("rendertest.gmprint", Gmprint);
  KuvRegisterMethod("rendertest.pdf", Pdf);
  return true;
}();

}  // namespace
}  // namespace kuv
