#include "reports/query/md_query_view.h"

#include <algorithm>

#include "dimmod/md_condition_text.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_query_text.h"
#include "dimmod/md_report_measures.h"
#include "dimmod/md_simple_filter_stream.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_attribute_view.h"
#include "reports/query/md_level_key_members.h"
#include "reports/query/md_list_prompt_params.h"
#include "reports/query/md_prompt_params.h"
#include "reports/query/md_result_defs.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/log/log_files.h"
#include "server/common/recordops/olap_fields.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_sort.h"

namespace kuv {

using MDModel::TMDProcessor;

namespace {

// The query log's entries are written at this level and above only.
constexpr int32_t kQueryLogLevel = 5;

// The requested definitions as the tag carries them: a chunk of full records.
std::string RequestedTag(const TKUVSymbolDefs& defs) {
  TMemoryStream chunk;
  defs.SaveToStream(chunk, false, 2);
  return chunk.ToString();
}

// What a result's field takes from the definition the view asked for; true
// when the field does not have the asked form.
bool TakeRequested(TKUVSymbolDef& field, const TKUVSymbolDef& requested) {
  field.SetAlias(requested.Alias());
  field.SetCaption(requested.StoredCaption());
  field.Mask = requested.Mask;
  field.Flags = requested.Flags;
  field.Order = requested.Order;
  field.MeasureKind = requested.MeasureKind;
  field.OriginName = requested.OriginName;
  field.CubeRole = requested.CubeRole;
  bool different = field.DataType() == 'A' && field.Size() != requested.Size();
  if (field.DataType() == 'R' && field.NestedDefs() && requested.NestedDefs()) {
    TKUVSymbolDefs& nested = *field.NestedDefs();
    for (int i = 0; i < nested.Count(); ++i) {
      const int at = requested.NestedDefs()->IndexOf(nested.GetItem(i).Name());
      different = at < 0 || TakeRequested(nested.GetItem(i), requested.NestedDefs()->GetItem(at)) || different;
    }
  }
  return different;
}

}  // namespace

TkuvCustomMDQueryView::TkuvCustomMDQueryView() { Intent = 1; }

TkuvCustomMDQueryView::~TkuvCustomMDQueryView() { SetMDQuery(nullptr); }

void TkuvCustomMDQueryView::SetMDQuery(TMDProcessor* query) {
  if (query == query_) return;
  if (query_) query_->OnChange = nullptr;
  query_ = query;
  if (query_) query_->OnChange = [this](MDModel::TMDQueryDef&) { QueryChanged(); };
  Prepared = false;
  script_as_sent_ = false;
}

void TkuvCustomMDQueryView::SetClientScript(bool value) {
  if (value == client_script_) return;
  client_script_ = value;
  Unprepare();
}

void TkuvCustomMDQueryView::QueryChanged() {
  script_as_sent_ = false;
  if (!Building) Unprepare();
}

void TkuvCustomMDQueryView::SetTransaction(const std::string& name) {
  if (!SameTextAscii(name, GetTransaction())) throw Exception("The transaction is dynamic and can not be changed.");
}

void TkuvCustomMDQueryView::InternalOpen() {
  if (ExecuteEnabled) Prepare();
  TkuvMethodView::InternalOpen();
}

void TkuvCustomMDQueryView::Prepare() {
  if (Prepared) return;
  if (query_ && query_->GetMemberCount() == 0 && query_->Conditions.Count() == 0)
    throw Exception(std::string("Nenhum atributo foi escolhido para consulta."_w));
  Close();
  TkuvMethodView::SetTransaction("");
  TkuvMethodView::SetTransaction(Method());
  TkuvRecordset* params = GetParamsRecordset();
  declared_params_ = params && params->Schema() ? params->Schema()->Count() : 0;
  BuildDefinitions();
  Prepared = true;
}

void TkuvCustomMDQueryView::BuildDefinitions() {
  struct TBuilding {
    explicit TBuilding(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBuilding() { flag_ = false; }
    bool& flag_;
  } building(Building);
  if (!query_) return;
  if (query_->QueryKind == 0) {
    AddLevelKeyMembers(*query_, OrdinaryAttributeKeys);
    MDModel::AddRunningValueMembers(*query_);
  }
  query_->Prepare(CommandText);
  TkuvRecordset& params = *GetParamsRecordset();
  auto defs = std::make_unique<TKUVSymbolDefs>();
  if (params.Schema()) defs->Assign(*params.Schema());
  // The call's own parameters are no question for the user.
  for (int i = 0; i < std::min(declared_params_, defs->Count()); ++i)
    defs->GetItem(i).Flags &= static_cast<uint16_t>(~kSymbolVisible);
  std::unique_ptr<TKUVSymbolDefs> resultDefs = std::make_unique<TKUVSymbolDefs>();
  if (query_->QueryKind == 0) {
    MDModel::AddPromptParams(*query_->Universe, query_->Prompts, *defs);
    resultDefs = MDModel::BuildResultDefs(*query_, TKUVSymbolDefs(), CreateCalcFields, InPage);
  }
  params.SetFieldDefs(std::move(defs));
  // The schema's name is the method the rows come from.
  auto result = std::make_unique<TkuvClientRecordset>();
  result->SetDefinitionName(Method());
  resultDefs->SetDefName(Method());
  result->SetFieldDefs(std::move(resultDefs));
  if (result->Schema())
    RequestedDefs.Assign(*result->Schema());
  else
    RequestedDefs.Clear();
  OwnsRecordset = true;
  AssignRecordset(result.release());
  script_as_sent_ = query_->EffectivePrompts().Count() == 0;
}

bool TkuvCustomMDQueryView::ScriptIsAsSent() const { return script_as_sent_ && query_->NoFilter == NoFilter; }

void TkuvCustomMDQueryView::CompileWithPromptValues() {
  // The compiler's prompts take their values from the view's parameters:
  // a condition on a prompt without one is left out (the server, compiling
  // the same text with the parameters sent, leaves it out alike).
  query_->Prompts.ValueOf = [this](const std::string& name) {
    TkuvRecordset* params = GetParamsRecordset();
    return params && params->FieldIndex(name) >= 0 ? GetParam(name) : Variant();
  };
  struct TForget {
    ~TForget() { prompts.ValueOf = nullptr; }
    MDModel::TMDPromptList& prompts;
  } forget{query_->Prompts};
  query_->NoFilter = NoFilter;
  query_->Prepare(CommandText);
}

void TkuvCustomMDQueryView::SetCallParams() {
  if (client_script_) {
    SetParam("DATASOURCE", Variant(query_->Universe->DataSourceName()));
    SetParam("SCRIPT", Variant(CommandText));
    return;
  }
  SetParam("UNIVERSE", Variant(query_->Universe->FileName));
  SetParam("QUERY", Variant(MDModel::SelectTextOf(*query_)));
  SetParam("CONDITIONS", Variant(MDModel::ConditionListText(query_->Conditions)));
  SetParam("FILTERS", Variant(MDModel::SimpleFiltersToBytes(query_->SimpleFilters)));
  SetParam("NOFILTER", Variant(NoFilter));
  SetParam("LEVELS", Variant(MDModel::SpecialLevelsText(*query_)));
  // Only a report with measures of its own sends them: the call stays as
  // peers that know no such parameter make it.
  const std::string measures = MDModel::ReportMeasuresText(MDModel::ReportMeasuresOf(*query_->Universe->Measures));
  if (!measures.empty()) SetParam("MEASURES", Variant(measures));
}

TkuvRecordset& TkuvCustomMDQueryView::CallParams(TkuvRecordset& params) {
  if (!query_) return params;
  std::vector<std::string> lists;
  for (int i = 0; i < query_->Prompts.Count(); ++i) {
    const MDModel::TMDPrompt& prompt = query_->Prompts.Item(i);
    const int32_t field = params.FieldIndex(prompt.Name);
    if (prompt.Kind == 1 && field >= 0 && !params.IsNull(field) && IsKeyList(params.GetValueByIndex(field)))
      lists.push_back(params.FieldDef(field).Name());
  }
  if (lists.empty()) return params;
  call_params_ = ParamsWithListRows(params, lists);
  return *call_params_;
}

void TkuvCustomMDQueryView::Execute() {
  if (!ExecuteEnabled || !query_) {
    TkuvMethodView::Execute();
    return;
  }
  Prepare();
  // A query without prompts compiles to the same script again: the one the
  // definitions were built from is sent.
  if (!ScriptIsAsSent()) CompileWithPromptValues();
  SetCallParams();
  GetResultRecordset()->Tags().SetTag(kRequestedResultTag, RequestedTag(RequestedDefs));
  if (!CommandText.empty())
    LogWrite(kQueryLogLevel, MDModel::SelectTextOf(*query_) + "\r\n" + MDModel::ConditionListText(query_->Conditions) +
                                 "\r\n" + CommandText, "QUERYVIEW");
  Prepared = true;
  TkuvMethodView::Execute();
  // Opening runs the call before the view is active: no completion follows.
  if (ExecMode == 0 && !Active()) AdoptResult();
}

bool TkuvCustomMDQueryView::AdoptResult() {
  TkuvRecordset* rs = GetResultRecordset();
  if (!rs) return false;
  bool different = false;
  // Last run's added columns go first; the rest of the fields came with the rows.
  if (RequestedDefs.Count() > 0) rs->ClearAddedFields();
  if (rs->FieldCount() == 0) {
    auto copy = std::make_unique<TKUVSymbolDefs>();
    copy->Assign(RequestedDefs);
    rs->SetFieldDefs(std::move(copy));
  }
  for (int32_t i = 0; i < rs->FieldCount(); ++i) {
    TKUVSymbolDef& field = rs->FieldDef(i);
    const int at = RequestedDefs.IndexOf(field.Name());
    // A column where the view did not ask for it is a different form too: the
    // script may list the members in another order than the view's fields.
    different = at != i || TakeRequested(field, RequestedDefs.GetItem(at)) || different;
  }
  // Columns the script does not give (the running ones among them) are
  // computed over the result; without an expression they stay null.
  for (int i = 0; i < RequestedDefs.Count(); ++i) {
    const TKUVSymbolDef& requested = RequestedDefs.GetItem(i);
    if (rs->FieldIndex(requested.Name()) >= 0) continue;
    TKUVSymbolDef added(nullptr, requested.Kind());
    added.Assign(requested, true);
    if (added.Expression.empty()) added.Expression = "null";
    rs->AddFieldDef(added);
  }
  if (ExecuteEnabled && query_) {
    CalcOlapFields(*rs);
    if (!query_->PostFilterText.empty()) kuv::SetFilter(*rs, query_->PostFilterText, false);
    if (!SortFields.empty()) kuv::Sort(*rs, SortFields);
  }
  return different;
}

std::unique_ptr<TkuvCustomMethodView> TkuvCustomMDQueryView::CreateLookupView(const std::string&, std::string& keyField,
                                                                              std::string& displayCode,
                                                                              std::string& displayField, std::string&) {
  auto view = std::make_unique<TkuvMDAttributeView>();
  view->Server = Server;
  view->SetUniverse(query_ ? query_->Universe : nullptr);
  view->SetAttribute(keyField);
  view->SetCodeAttribute(displayCode);
  view->SetDisplayAttribute(displayField);
  view->Prepare();
  keyField = view->KeyField;
  displayCode = view->CodeField;
  displayField = view->DisplayField;
  return view;
}

void TkuvCustomMDQueryView::ExecuteDone() {
  const bool different = AdoptResult();
  // An open view's fields follow the columns that came (a synchronous answer
  // to an open view completes here too).
  if (different && (ExecMode == 1 || Active())) Reopen();
  TkuvMethodView::ExecuteDone();
}

}  // namespace kuv
