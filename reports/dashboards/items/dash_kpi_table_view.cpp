/*
 * Fills small in-memory recordsets from query results, loads them into cubes and hands those to a
 * grid in table mode. Updating the view builds the columns without rows; arriving data builds
 * everything again with the KPI rows and then runs one synchronous query per KPI for the sparkline
 * points. Both cubes share one dimension map, whose index is dropped around each load. The field
 * names in the schemas, the cubes' facts and the grid's columns are plain strings that must agree
 * with each other.
 */
#include "reports/dashboards/items/dash_kpi_table_view.h"

#include "dimmod/md_kpi.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/cube/averaged_facts.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/grid/graph_columns.h"
#include "reports/dashboards/items/dash_matrix_grids.h"
#include "reports/dashboards/items/dash_matrix_view.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/model/md_kpi_data_item.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

namespace {

struct TFieldSpec {
  const char* Name;
  char Type;
  uint16_t Size;
  std::string_view Caption;
  uint8_t Decimals;
};

// The order of the fields matters: the Append methods below fill their rows by position, not by
// name.
std::unique_ptr<TKUVSymbolDefs> RecordSchema(std::initializer_list<TFieldSpec> fields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TFieldSpec& field : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Type);
    def.SetSize(field.Size);
    def.SetCaption(field.Caption);
    def.SetDecimals(field.Decimals);
  }
  return defs;
}

std::unique_ptr<TKUVSymbolDefs> KPIRowsSchema() {
  return RecordSchema({{"KPI_NAME", 'A', 30, "Nome do KPI", 0},
                 {"TARGET", 'N', 8, "Meta", 2},
                 {"VALUE", 'N', 8, "Atual", 2},
                 {"BULLET", 'N', 1, "BULLET", 0},
                 {"SPARKLINE", 'N', 1, "SPARKLINE", 0}});
}

std::unique_ptr<TKUVSymbolDefs> SparklineRowsSchema() {
  return RecordSchema({{"KPI_NAME", 'A', 30, "Nome do KPI", 0}, {"SERIE", 'A', 30, "Serie", 0}, {"VALUEX", 'N', 8, "Value", 2}});
}

// Resumes the grid's updates however the build ends.
class TUpdating {
 public:
  explicit TUpdating(TkuvCubeGrid& grid) : grid_(grid) { grid_.BeginUpdate(); }
  ~TUpdating() { grid_.EndUpdate(); }
  TUpdating(const TUpdating&) = delete;
  TUpdating& operator=(const TUpdating&) = delete;

 private:
  TkuvCubeGrid& grid_;
};

template <class F>
void ForEachKPI(TMDDataItemList& items, F action) {
  for (int i = 0; i < items.Count(); ++i)
    if (auto* item = dynamic_cast<TMDTableLayoutKPITable*>(items.Item(i))) action(*item, item->KPIItem());
}

// The series' text of a period: whole numbers (months, years) zero-padded,
// so that the series, ordered as text, runs in time order.
std::string SeriesText(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return {};
  // A non-numeric value becomes -1 and so leaves as plain text, together with negative numbers,
  // fractions and numbers of more than 11 digits, which the fixed width could not keep in order.
  const double number = value.IsNumeric() ? value.ToDouble() : -1;
  if (number < 0 || number != static_cast<double>(static_cast<int64_t>(number)) || number >= 1e11)
    return value.ToString();
  char text[16];
  // The period 202403 becomes 00000202403, and 9 sorts before 10 because they become 00000000009
  // and 00000000010.
  std::snprintf(text, sizeof text, "%011lld", static_cast<long long>(number));
  return text;
}

constexpr const char* kKPINumberFormat = "#,##0.00";

const MDModel::TMDKPI& KPIOf(MDModel::TMDUniverse* universe, const TMDKPIDataItem& kpi) {
  if (!universe) throw Exception("Universe is not defined.");
  return universe->KPIs->KPIByName(kpi.KPIName());
}

// The target the KPI's value is held against: the summed target, or for an
// average or a ratio the average of its periods' targets.
Variant ComparedTarget(const TMDKPIDataItem& kpi, const Variant& target, const Variant& periods) {
  // The KPI row and the sparkline points both go through here, so the line and the current target
  // are on the same scale.
  return kpi.PeriodsExpression.empty() ? target : AverageOf(target, periods);
}

}  // namespace

TMDODashKPITableView::TMDODashKPITableView(TComponent* owner) : TMDODashDataView(owner) {
  grid_ = Own(std::make_unique<TMDODashMatrixLight>());
  grid_->SetParent(this);
  grid_->SetAlign(TAlign::alClient);
  grid_->SetDisplayMode(TkuvCubeGrid::kTableMode);
  grid_->SetListLayout(true);
  grid_->SetTabStop(true);
  grid_->SetTabOrder(1);
  // A portal page keeps its hover tracking over the grid.
  grid_->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    // The position is relative to the grid, so the grid's offset within the item is added: x 5 in
    // a grid at Left 3 is passed on as 8.
    if (TMDODashboard* dashboard = GetDashboard()) dashboard->ForwardMouseMove(*this, x + grid_->Left(), y + grid_->Top());
  };
  // Each bullet scales from 0 to the larger of its value and target.
  grid_->Content().UseColumnRanges = false;
}

// The grid's cubes point at dimMap_, a member that is destroyed right after this body. The grid is
// therefore released here, while the map still exists.
TMDODashKPITableView::~TMDODashKPITableView() {
  Destroying();
  ReleaseGrid(*grid_);
}

TMDTableLayoutKPITable& TMDODashKPITableView::AddKPIItem(const std::string& name) {
  // The list gets its universe first, because setting a name below looks the KPI up. The item
  // joins the list before that, so it already has its place there when an unknown name raises an
  // error.
  Items().Universe = GetUniverse();
  auto* item = new TMDTableLayoutKPITable(Items());
  Items().Add(item);
  // Both KPI parts carry the name, as reading the item's element sets them.
  item->KPIItem().SetKPIName(name);
  item->KPI().SetKPIName(name);
  return *item;
}

void TMDODashKPITableView::BuildQueryMembers(TMDDataItemList& items) {
  ForEachKPI(items, [this](TMDTableLayoutKPITable&, TMDKPIDataItem& kpi) {
    if (kpi.IsDefined()) AddKPIMembers(kpi);
  });
}

void TMDODashKPITableView::UpdateView() {
  TMDODashDataView::UpdateView();
  // Only the structure is built here; the rows come with DataArrived, which builds the grid a
  // second time.
  Build(false);
}

void TMDODashKPITableView::DataArrived() {
  Build(true);
  TMDODashDataView::DataArrived();
}

void TMDODashKPITableView::AppendKPIRows(TkuvRecordset& rows) {
  TkuvMDQueryView& view = QueryView();
  // No answer, an empty column name and an unknown column all give Null, so the KPI still gets its
  // row.
  const bool hasRow = view.Active() && !view.IsEmpty();
  const auto valueOf = [&](const std::string& column) {
    TField* field = hasRow && !column.empty() ? view.FindField(column) : nullptr;
    return field ? field->AsVariant() : Variant::Null();
  };
  ForEachKPI(Items(), [&](TMDTableLayoutKPITable&, TMDKPIDataItem& kpi) {
    // The order follows KPIRowsSchema. BULLET and SPARKLINE are constant zeros: the bullet takes
    // its figures from VALUE and TARGET, the sparkline from its own cube.
    const Variant row[] = {Variant(KPIOf(GetUniverse(), kpi).Description),
                           ComparedTarget(kpi, valueOf(kpi.TargetColumn), valueOf(kpi.PeriodsColumn)),
                           valueOf(kpi.ValueColumn), Variant(0), Variant(0)};
    rows.AppendValues(row);
  });
}

void TMDODashKPITableView::ExecuteSparklineQuery(TkuvMDQueryView& view) { view.Execute(); }

void TMDODashKPITableView::AppendSparklineRows(TkuvRecordset& rows) {
  MDModel::TMDProcessor query;
  query.SetUniverse(GetUniverse());
  TkuvMDQueryView view;
  view.SetMDQuery(&query);
  // The rows are read right after the execution, so the query must not run in the background.
  view.SetAsyncMode(0);
  // One point per period: the day's key under a month would split each
  // period into days, and the sparkline's cube keeps no point of those.
  view.OrdinaryAttributeKeys = false;
  ForEachKPI(Items(), [&](TMDTableLayoutKPITable&, TMDKPIDataItem& kpi) {
    const std::string description = KPIOf(GetUniverse(), kpi).Description;
    // One query and one view serve all the KPIs, so the previous KPI's result is closed and its
    // members are cleared before new ones are added.
    view.Close();
    query.Clear();
    MDModel::TMDQueryMember& time = query.AddDimMember();
    time.SetExpression(kpi.TimeDimension);
    MDModel::TMDQueryMember& target = query.AddFactMember();
    target.SetExpression(kpi.TargetExpression);
    MDModel::TMDQueryMember* periods = nullptr;
    if (!kpi.PeriodsExpression.empty()) {
      periods = &query.AddFactMember();
      periods->SetExpression(kpi.PeriodsExpression);
    }
    view.Prepare();
    view.ClearRows();
    view.Reopen();
    ExecuteSparklineQuery(view);
    TkuvRecordset* result = view.GetResultRecordset();
    // This leaves the lambda only: the KPI gets no points, and the next one is still queried.
    if (!result) return;
    for (result->First(); !result->Eof(); result->Next()) {
      const Variant row[] = {
          Variant(description), Variant(SeriesText(result->GetValue(time.ColumnName))),
          ComparedTarget(kpi, result->GetValue(target.ColumnName),
                         periods ? result->GetValue(periods->ColumnName) : Variant::Null())};
      rows.AppendValues(row);
    }
  });
}

void TMDODashKPITableView::BuildColumns() {
  // Build runs again and again on the same grid, so the columns of the previous run are removed or
  // they would pile up.
  grid_->ColumnAxis().MeasuresArea().Clear();
  grid_->ColumnAxis().FieldsArea().Clear();
  grid_->RowAxis().FieldsArea().Clear();
  grid_->RowAxis().FieldsArea().AddColumn("KPI_NAME");
  TCubeGridAxisArea& measures = grid_->ColumnAxis().MeasuresArea();
  // A KPI's value and target in the reader's form, grouped, with cents.
  for (const char* name : {"VALUE", "TARGET"})
    measures.AddMeasureColumn(name).AddMeasure(name).SetDisplayFormat(kKPINumberFormat);
  auto bullet = std::make_unique<TCubeGridAxisBulletColumn>(measures);
  bullet->FieldName = "BULLET";
  bullet->SetCaption("BULLET");
  bullet->TargetField = "TARGET";
  bullet->ValueField = "VALUE";
  bullet->Indicator = 2;
  for (const char* name : {"TARGET", "VALUE", "BULLET"}) bullet->AddMeasure(name);
  measures.AppendColumn(std::move(bullet));
}

void TMDODashKPITableView::AddSparklineColumn(TkuvRecordset& rows) {
  TCubeGridAxisArea& measures = grid_->ColumnAxis().MeasuresArea();
  auto sparkline = std::make_unique<TCubeGridAxisSparklineColumn>(measures);
  sparkline->FieldName = "SPARKLINE";
  sparkline->SetCaption("SPARKLINE");
  sparkline->GraphType = TCubeGridAxisGraphColumn::kLineWithArea;
  sparkline->Indicator = 1;
  sparkline->Categories.clear();
  sparkline->AddSeries("SERIE");
  sparkline->Values = {"VALUEX"};
  // The points need a cube of their own, as they have one row per KPI and period while the grid's
  // cube has one per KPI. KPI_NAME holds the same description in both.
  auto cube = std::make_unique<TkuvCube>();
  cube->FactNames() = {"VALUEX"};
  cube->SetDimMap(&dimMap_);
  // The map also served the grid's cube, so its index is dropped before this load, and again
  // afterwards for the next one.
  dimMap_.DropIndex();
  cube->Load(rows);
  dimMap_.DropIndex();
  sparkline->SetCube(std::move(cube));
  measures.AppendColumn(std::move(sparkline));
}

// The KPI rows are read before the grid is touched, so a failing KPI lookup at that point leaves
// the grid with its former columns and cube.
void TMDODashKPITableView::Build(bool loadData) {
  auto cube = std::make_unique<TkuvCube>();
  cube->FactNames() = {"TARGET", "VALUE", "BULLET", "SPARKLINE"};
  TkuvRecordset rows;
  rows.SetFieldDefs(KPIRowsSchema());
  if (loadData) AppendKPIRows(rows);
  cube->SetDimMap(&dimMap_);
  dimMap_.DropIndex();
  cube->Load(rows);
  dimMap_.DropIndex();
  TUpdating updating(*grid_);
  // The grid has no cube while its columns are replaced; the new one is set once the row field and
  // the measures it feeds exist.
  grid_->SetOwnedCube(nullptr);
  BuildColumns();
  grid_->SetOwnedCube(std::move(cube));
  TkuvRecordset points;
  points.SetFieldDefs(SparklineRowsSchema());
  if (loadData) AppendSparklineRows(points);
  // Without data the sparkline column is still added, over an empty cube, so both kinds of build
  // give the same columns.
  AddSparklineColumn(points);
  grid_->SetActive(true);
}

void TMDODashKPITableView::LoadFromXML(TXmlElement element) {
  TMDODashDataView::LoadFromXML(element);
  Items().Universe = GetUniverse();
  // Clearing comes before the search for the element, so XML without items leaves the table empty
  // instead of keeping the former KPIs.
  Items().Clear();
  const TXmlElement list = FindChildElement(element, "items");
  if (!list) return;
  for (TXmlElement child = list.FirstChildElement(); child; child = child.NextSiblingElement()) {
    auto* item = new TMDTableLayoutKPITable(Items());
    IntfPtr<IMDDataItem> hold(item);  // freed should reading fail
    item->LoadFromXML(child);
    Items().Add(item);
  }
}

void TMDODashKPITableView::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  const TXmlElement list = element.AppendElement("items");
  ForEachKPI(Items(), [&](TMDTableLayoutKPITable& item, TMDKPIDataItem&) { item.SaveToXML(list.AppendElement("item")); });
}

}  // namespace kuv::Reports
