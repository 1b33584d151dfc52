/*
 * Registers the report methods and implements three of them. Process and Prepare build a TReport
 * from the same four request fields and let its renderer write into a temporary stream, which is
 * then handed to the output as an interface. Parameters travel between calls as the byte form of a
 * TMDPromptInfo: EncodeParameters makes it from separate fields, Process gives it to the renderer,
 * and Prepare decodes what the renderer reports.
 */
#include "reports/methods/report_methods.h"

#include <memory>

#include "reports/methods/render_html_template.h"
#include "reports/methods/report_format.h"
#include "reports/methods/report_run.h"
#include "reports/model/md_prompt_info.h"
#include "server/common/entry/caller_calls.h"
#include "server/common/entry/idle_trim.h"
#include "server/common/entry/method_registry.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kOutputBuffer = 8192;

// A report of the request's REPORT_SCHEMA, REPORT_TYPE, REPORT_FORMAT and
// CATALOG_GUID, read in that order.
std::unique_ptr<TReport> RequestedReport(IkuvInput& in) {
  const std::string schema = in.Text("REPORT_SCHEMA");
  const std::string type = in.Text("REPORT_TYPE");
  const std::string format = in.Text("REPORT_FORMAT");
  const std::string guid = in.Text("CATALOG_GUID");
  return std::make_unique<TReport>(guid, nullptr, format, type, schema);
}

// The whole rowset in its text form; an absent model is an empty one.
std::string ParametersModelText(IkuvInput& in) {
  if (in.ParamIndex("PARAMETERS_MODEL") < 0) return {};
  // A rowset that does not support IkuvWriteData gives an empty text, as an absent one does.
  IntfPtr<IkuvWriteData> rows = Supports<IkuvWriteData>(in.Rowset("PARAMETERS_MODEL").get());
  return rows ? rows->AsText() : std::string();
}

// The prompt information of PARAMETERS_MODEL, UNIVERSE_NAME and
// PARAMETERS_DESCRIPTION, in its byte form.
std::string EncodedParameters(IkuvInput& in) {
  TMDPromptInfo info;
  info.ParamsModel = ParametersModelText(in);
  info.Universe = in.Text("UNIVERSE_NAME");
  info.Description = in.Text("PARAMETERS_DESCRIPTION");
  TMemoryStream stream;
  info.SaveToStream(stream);
  return stream.ToString();
}

// Ready-made PARAMETERS win; the model, universe and description are read only when that text is
// empty.
std::string ParametersOf(IkuvInput& in) {
  std::string given = in.Text("PARAMETERS");
  return given.empty() ? EncodedParameters(in) : given;
}

void EncodeParameters(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  if (!in->Text("PARAMETERS").empty())
    out->SetValue("PARAMETERS", in->Value("PARAMETERS"));
  else
    out->SetValue("PARAMETERS", EncodedParameters(*in));
}

void Process(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  context->SetCallOption(true);
  auto output = std::make_unique<TkuvBufferedTempStream>(kOutputBuffer);
  std::string format;
  // The report is created inside the lambda so that it is destroyed when the call returns. Only
  // the rendered stream and the format name, declared outside, outlive it.
  CallForCaller([&] {
    std::unique_ptr<TReport> report = RequestedReport(*in);
    TMemoryStream parameters(ParametersOf(*in));
    report->GetRenderer().SetParameters(parameters);
    report->GetRenderer().Render(*output);
    format = report->GetRenderer().GetFormatName();
  });
  // The laid-out pages are freed by now; their memory goes back before the
  // host copies the answer, so that its peak does not hold both.
  GiveMemoryBack();
  // Echoes the request's own value, even when the renderer was given parameters encoded from the
  // model.
  out->SetValue("PARAMETERS", in->Value("PARAMETERS"));
  out->SetValue("REPORT_FORMAT", format);
  // The choice follows the formats requested, not the name the renderer reported: "PDF, raw" puts
  // the answer in RAW_DATA.
  const char* name = ReportFormatMatches(in->Text("REPORT_FORMAT"), "raw") ? "RAW_DATA" : "DATA";
  out->SetValue(name, Variant(IntfPtr<IInterface>(StreamToIStream(std::move(output)))));
}

void Prepare(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  context->SetCallOption(true);
  std::unique_ptr<TReport> report = RequestedReport(*in);
  auto stream = std::make_unique<TkuvBufferedTempStream>(kOutputBuffer);
  report->GetRenderer().GetParameterModel(*stream, true);
  // Writing leaves the position at the end, so the stream is rewound before decoding, and once
  // more afterwards so that the receiver of PARAMETERS starts at the first byte.
  stream->SetPosition(0);
  TMDPromptInfo info;
  info.LoadFromStream(*stream);
  stream->SetPosition(0);
  out->SetValue("REPORT_TYPE", report->CatalogItem.DocType);
  out->SetValue("SCHEMA_NAME", report->CatalogItem.Name);
  out->SetValue("UNIVERSE_NAME", info.Universe);
  out->SetValue("PARAMETERS_MODEL", info.ParamsModel);
  // Comes last because it gives the stream away; stream is null after the move.
  out->SetValue("PARAMETERS", Variant(IntfPtr<IInterface>(StreamToIStream(std::move(stream)))));
}

}  // namespace

void StartReportMethods() {
  KuvRegisterMethod("reports.encodeParameters", EncodeParameters);
  KuvRegisterMethod("reports.process", Process);
  KuvRegisterMethod("reports.prepare", Prepare);
  KuvRegisterMethod("reports.RenderHTMLTemplate", RenderHTMLTemplate);
}

}  // namespace kuv::Reports
