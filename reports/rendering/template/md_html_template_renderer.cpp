/*
 * Turns a template's macros into one query, runs it through the query view and writes the template
 * with its result rows. SetParameters fills the prompt information that Render later takes
 * parameter values and fallback filters from. Both GetParameterModel and Render rebuild the query
 * first, so they follow the template's current text.
 */
#include "reports/rendering/template/md_html_template_renderer.h"

#include "dimmod/md_query_member.h"
#include "platform/core/exception.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// The one ClassifyExpression result that makes a fact member; any other makes a dimension member.
constexpr uint8_t kAggregateKind = 2;

}  // namespace

TMDOHtmlRenderer::TMDOHtmlRenderer(TMDHtmlLayout& templateDocument)
    : TMDCustomRenderer(nullptr), template_(templateDocument) {
  view_.SetMDQuery(&query_);
}

TMDOHtmlRenderer::~TMDOHtmlRenderer() {
  Destroying();
  view_.SetMDQuery(nullptr);
}

void TMDOHtmlRenderer::SetParameters(TStream& promptInfo) { PromptInfo().LoadFromStream(promptInfo); }

void TMDOHtmlRenderer::BuildQuery() {
  view_.Close();
  view_.Unprepare();
  query_.ClearMembers();
  // A universe the query already has is kept, so the template's is taken only while there is none.
  if (!query_.Universe) query_.SetUniverse(template_.Universe());
  query_.CheckUniverse();
  query_.Conditions.Assign(&template_.Conditions());
  MDModel::TMDUniverse& universe = *query_.Universe;
  for (const TMacro& macro : template_.Parser().Macros()) {
    const bool aggregate = universe.ClassifyExpression(macro.Expression) == kAggregateKind;
    MDModel::TMDQueryMember& member =
        aggregate ? static_cast<MDModel::TMDQueryMember&>(query_.AddFactMember()) : query_.AddDimMember();
    member.SetExpression(macro.Expression);
  }
  // Added last, so the macros' columns come first and in macro order.
  if (!template_.ReceiverExpression.empty()) query_.AddDimMember().SetExpression(template_.ReceiverExpression);
}

void TMDOHtmlRenderer::LoadParamsModel() {
  const std::string& model = PromptInfo().ParamsModel;
  // An empty model leaves the view's parameters untouched.
  if (model.empty()) return;
  auto params = std::make_unique<TkuvRecordset>();
  TMemoryStream stream(model);
  params->LoadFromStream(stream, true, TkuvRecordset::TStreamOrigin::Outside);
  params->First();
  view_.SetParamsRecordset(std::move(params));
}

void TMDOHtmlRenderer::GetParameterModel(TStream& promptInfo, bool) {
  BuildQuery();
  view_.Prepare();
  TMDPromptInfo& info = PromptInfo();
  info.Universe = template_.UniverseFileName();
  info.DataAreas.Clear();
  TkuvRecordset* params = view_.GetParamsRecordset();
  info.ParamsModel = params ? params->SaveToString() : std::string();
  info.SaveToStream(promptInfo);
}

void TMDOHtmlRenderer::Render(TStream& output) {
  view_.SetAsyncMode(0);
  BuildQuery();
  if (!pages_) pages_ = std::make_unique<TMDHtmlDocument>(&template_, &view_);
  LoadParamsModel();
  // Filters with values narrow the query; the server turns them into conditions.
  query_.SimpleFilters.Clear();
  // The renderer's own filters replace the prompt's as a whole; the two lists are not merged.
  const MDModel::TMDSimpleFilterList& filters = Filters().Count() > 0 ? Filters() : PromptInfo().Filters;
  for (int i = 0; i < filters.Count(); ++i)
    if (!filters.Item(i).Values.empty()) query_.SimpleFilters.AddFilter().Assign(filters.Item(i));
  view_.Prepare();
  // Loaded a second time so that the view opens with the prompt's values whatever Prepare did to
  // its parameters.
  LoadParamsModel();
  if (TMDRenderCallback callback = GetCallback()) callback();
  view_.Open();
  // Raised before the first write, so a failed query leaves the output untouched.
  if (view_.GetHasError()) throw Exception(view_.GetErrorText());
  pages_->SaveToStream(output);
}

}  // namespace kuv::Reports
