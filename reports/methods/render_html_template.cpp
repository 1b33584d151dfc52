/*
 * Turns the request's PARAMS rows into filters, sends them in encoded form to the report
 * processing method and splits the returned document into pages, one output row each. Everything
 * lives in locals, so calls share no state here.
 */
#include "reports/methods/render_html_template.h"

#include "reports/model/md_prompt_info.h"
#include "reports/rendering/template/md_html_document.h"
#include "server/common/remote/kuv_call.h"

namespace kuv::Reports {

void AddParameterFilter(MDModel::TMDSimpleFilterList& filters, const std::string& item) {
  const size_t equals = item.find('=');
  // The filter is already in the list when it is filled, through the reference AddFilter returns.
  MDModel::TMDSimpleFilter& filter = filters.AddFilter();
  filter.Operator = MDModel::sfoEqual;
  filter.Variable = equals == std::string::npos ? std::string() : item.substr(0, equals);
  filter.Values.push_back(equals == std::string::npos ? item : item.substr(equals + 1));
}

void RenderHTMLTemplate(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TMDPromptInfo info;
  // An absent PARAMS and one that is not a rowset both mean no filters.
  if (in->ParamIndex("PARAMS") >= 0)
    if (IntfPtr<IkuvData> params = in->Rowset("PARAMS"))
      for (params->First(); !params->Eof(); params->Next()) AddParameterFilter(info.Filters, params->FieldText("ITEM"));
  TMemoryStream encoded;
  info.SaveToStream(encoded);
  std::unique_ptr<TkuvClientRecordset> result =
      KuvCall("KUVREPORTS.REPORTS.PROCESS", std::vector<std::string>{"CATALOG_GUID", "REPORT_TYPE", "PARAMETERS"},
              std::vector<Variant>{Variant(in->Text("GUID")), Variant(std::string("mda.html")), Variant(encoded.ToString())});
  result->First();
  // A result without rows gives an empty stream, so the data field is not read past the end.
  TMemoryStream data(result->Eof() ? std::string() : result->GetValue("data").ToString());
  TMDHtmlDocument pages(nullptr, nullptr);
  pages.LoadFromStream(data);
  for (pages.First(); !pages.Eof(); pages.Next()) {
    out->NewRow();
    out->SetValue("HTML", Variant(pages.PageText()));
  }
}

}  // namespace kuv::Reports
