// Table cells drawn as indicators, over a page dataset answered in process:
// a table of customers with their value, its progress bar against the
// table's minimum and maximum, and a sparkline of the value by month. The
// pictures are replayed onto the recording canvas; a black font gives the
// bars RGB(76, 76, 76).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_record_view.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

struct TIndicatorFact {
  int32_t Codigo;
  const char* Nome;
  int32_t Mes;
  double Valor;
};
// The table's rows, the sums of the points (the page dataset may group
// them from the points): values from 0 to 80.
const TIndicatorFact kIndicatorCustomers[] = {{1, "Ana", 0, 80}, {2, "Bia", 0, 0}};
// The sparkline's points: four months for Ana, zeros for Bia.
const TIndicatorFact kIndicatorPoints[] = {{1, "Ana", 1, 10}, {1, "Ana", 2, 20}, {1, "Ana", 3, 30}, {1, "Ana", 4, 20},
                                           {2, "Bia", 1, 0},  {2, "Bia", 2, 0}};

// The points' query is the one with the month, a table by day is answered
// with them too.
void AnswerIndicatorQuery(TMDPageSubDataSet& dataSet) {
  MDModel::TMDProcessor& query = *dataSet.MDQuery();
  bool points = false;
  for (MDModel::TMDQueryMember* member : query.Members)
    points |= SameTextAscii(member->RawExpression, "data.mes") || SameTextAscii(member->RawExpression, "data.data");
  TkuvRecordset& rows = *dataSet.GetResultRecordset();
  auto answer = [&](const TIndicatorFact& fact) {
    rows.Append();
    for (MDModel::TMDQueryMember* member : query.Members) {
      if (member->RunningKind != 0 || rows.FieldIndex(member->ColumnName) < 0) continue;
      const std::string& expression = member->RawExpression;
      const Variant value = member->IsFact()                            ? Variant(fact.Valor)
                            : SameTextAscii(expression, "data.mes")     ? Variant(fact.Mes)
                            : SameTextAscii(expression, "data.data")    ? Variant::FromDate(EncodeDate(2024, fact.Mes, 1))
                            : SameTextAscii(expression, "cliente.nome") ? Variant(std::string(fact.Nome))
                                                                        : Variant(fact.Codigo);
      rows.SetValue(member->ColumnName, value);
    }
    rows.PostNew();
  };
  if (points)
    for (const TIndicatorFact& fact : kIndicatorPoints) answer(fact);
  else
    for (const TIndicatorFact& fact : kIndicatorCustomers) answer(fact);
}

const std::string kMonthlySparkline =
    "<item expression=\"\" exprtype=\"1\" classname=\"sparkline\" caption=\"Meses\"><categories>" +
    Testing::Dim("data.mes") + "</categories><values>" + Testing::kFaturamento + "</values></item>";

const std::string kIndicatorTable = Testing::Table(
    Testing::Dim("cliente.nome"),
    Testing::kFaturamento + Testing::Item("faturamento", 1, "classname=\"progress\"") + kMonthlySparkline);

// Cells: 0 name, 1 value, 2 progress bar, 3 sparkline.
constexpr int32_t kProgressCell = 2;
constexpr int32_t kSparklineCell = 3;

class IndicatorCell : public ::testing::Test, private Testing::TProgramBesideHost {
 protected:
  IndicatorCell() {
    Testing::StartReportUnits();
    document.SetUniverse(&universe);
    Load(kIndicatorTable);
  }
  void Load(const std::string& tableDefinition) {
    TMemoryStream stream(Testing::Report({tableDefinition}));
    document.LoadFromStream(stream);
    renderer = std::make_unique<TMDDocRenderer>(&document);
    renderer->Preview = std::make_unique<TMDPreviewEx>();
    renderer->Preview->Clear();
    renderer->Preview->DrillMap().BeginWrite();
    TMDPageDataSet& dataSet = renderer->PageDataSet();
    dataSet.SetPage(&document.MasterPage());
    dataSet.Runner = AnswerIndicatorQuery;
    dataSet.Open();
    EXPECT_EQ(dataSet.ErrorText, "");
    table = &renderer->Preview->BeginTable(0, 0, nullptr, 4);
    for (int32_t cell = 0; cell < 4; ++cell) table->Column(cell).Width = 60;
    table->StartRow(0);
    row.RowHeight = 20;
  }
  TMDTableLayout& Table() { return *dynamic_cast<TMDTableLayout*>(document.MasterPage().GetItem(0)->GetObject()); }
  TMDTableLayoutItem& DataItem(int32_t index) {
    return *dynamic_cast<TMDTableLayoutItem*>(Table().GetAreaList(acData).Item(index));
  }
  // Sets the cell of the data item (0 value, 1 progress, 2 sparkline) for
  // the record of that customer.
  void SetCell(int32_t cell, const std::string& customer, TDataSet* dataSet = nullptr) {
    TDataSet& rows = dataSet ? *dataSet : renderer->PageDataSet();
    for (rows.First(); !rows.Eof() && rows.FieldByName(Table().GetAreaList(acCols).Item(0)->ResultFieldName).AsString() != customer;)
      rows.Next();
    renderer->SetIndicatorCellValue(cell, DataItem(cell - 1), rows, row);
  }
  std::vector<std::string> Drawn(int32_t cell) {
    auto* picture = dynamic_cast<TMetafile*>(table->Column(cell).Picture.get());
    if (!picture) return {"no picture"};
    EXPECT_EQ(picture->Width(), 600);
    EXPECT_EQ(picture->Height(), 200);
    TRecordingDC dc;
    picture->Play(dc);
    std::vector<std::string> calls;
    for (const std::string& call : dc.Calls())
      if (!call.starts_with("SelectClipPath")) calls.push_back(call);
    return calls;
  }

  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  std::unique_ptr<TMDDocRenderer> renderer;
  TMDDocTable* table = nullptr;
  TTableRowContext row;
};

// A rectangle without an outline fills its bounds less the right and bottom pixel.
std::string GreyBar(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return "FillRect " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right - 1) + "," +
         std::to_string(bottom - 1) + " brush=" + std::to_string(RGB(76, 76, 76));
}

TEST_F(IndicatorCell, ProgressAndSparklineOfARowWithItsGroupsTotals) {
  SetCell(1, "Ana");
  SetCell(kProgressCell, "Ana");
  SetCell(kSparklineCell, "Ana");
  // Other items show the field's value.
  EXPECT_NE(table->Column(1).Text, "");
  EXPECT_EQ(table->Column(1).Picture, nullptr);
  // 80 of a range 0 to 80: the bar fills 95 % of 600.
  EXPECT_EQ(Drawn(kProgressCell), std::vector<std::string>{GreyBar(0, 20, 570, 180)});
  // Four months: columns 145 wide at x 9, 154, 299 and 444; y(u) = 190 - 6u.
  EXPECT_EQ(Drawn(kSparklineCell), (std::vector<std::string>{GreyBar(9, 130, 154, 190), GreyBar(154, 70, 299, 190),
                                                             GreyBar(299, 10, 444, 190), GreyBar(444, 70, 589, 190)}));
  // The row's total record was found once and serves the row's other cells.
  EXPECT_NE(row.Totals, nullptr);
}

// With the renderer's record views open, the points come from the view over
// the point field, which must follow the page dataset from row to row.
TEST_F(IndicatorCell, ASparklineDrawsEachRowsOwnPointsFromTheOpenRecordView) {
  renderer->OpenRecordViews();
  auto& sparkline = dynamic_cast<TMDTableLayoutSparklineItem&>(DataItem(kSparklineCell - 1));
  ASSERT_NE(FindRecordView(renderer->RecordViews, sparkline.DataSetPath), nullptr);
  const std::vector<std::string> ana{GreyBar(9, 130, 154, 190), GreyBar(154, 70, 299, 190),
                                     GreyBar(299, 10, 444, 190), GreyBar(444, 70, 589, 190)};
  for (const std::string customer : {"Ana", "Bia", "Ana"}) {
    SetCell(kSparklineCell, customer);
    EXPECT_EQ(Drawn(kSparklineCell), customer == "Ana" ? ana : std::vector<std::string>{}) << customer;
  }
}

TEST_F(IndicatorCell, ZerosDrawAnEmptySparkline) {
  SetCell(kSparklineCell, "Bia");
  EXPECT_EQ(Drawn(kSparklineCell), std::vector<std::string>{});
}

TEST_F(IndicatorCell, AProgressCellWithoutItsTotalRecordHasNoBar) {
  row.KeyNames = {"NO_SUCH_KEY"};
  row.KeyValues = {Variant(std::string("x"))};
  SetCell(kProgressCell, "Ana");
  EXPECT_EQ(Drawn(kProgressCell), std::vector<std::string>{});
  EXPECT_EQ(row.Totals, nullptr);
}

TEST_F(IndicatorCell, ASparklineWithoutItsPointFieldLeavesTheCell) {
  auto& sparkline = dynamic_cast<TMDTableLayoutSparklineItem&>(DataItem(kSparklineCell - 1));
  sparkline.DataSetPath = "ROOTXSUBRS_99";
  table->SetCellText(kSparklineCell, "kept");
  SetCell(kSparklineCell, "Ana");
  EXPECT_EQ(table->Column(kSparklineCell).Picture, nullptr);
  EXPECT_EQ(table->Column(kSparklineCell).Text, "kept");
}

TEST_F(IndicatorCell, BadInputRaisesTheDataSetsOwnErrors) {
  // A sparkline over a data set that is not a page dataset.
  auto view = Testing::MakeView(Testing::MakeRecordset({{"NOME", 'A', 10, 0}}, {{Variant(std::string("Ana"))}}));
  try {
    renderer->SetIndicatorCellValue(kSparklineCell, DataItem(kSparklineCell - 1), *view, row);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidCast& e) {
    EXPECT_STREQ(e.what(), "Invalid class typecast");
  }
  // A later progress cell whose field the row's total record lacks.
  SetCell(kProgressCell, "Ana");
  TMDTableLayoutItem& progress = DataItem(kProgressCell - 1);
  progress.ResultFieldName = "OUTRO";
  EXPECT_THROW(
      {
        try {
          SetCell(kProgressCell, "Ana");
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "Field 'max_OUTRO' not found");
          throw;
        }
      },
      Exception);
}

// A table by customer and day: each customer's rows share their four
// months, Bia's all zeros, and each row draws its own customer's, whether
// read again or taken from the row before.
TEST_F(IndicatorCell, RowsOfADaysTableDrawTheirOwnCustomersMonthsInTurn) {
  Load("<table><cols>" + Testing::Dim("cliente.nome") + Testing::Dim("data.data") + "</cols><datacols>" +
       kMonthlySparkline + "</datacols><data>" + Testing::kFaturamento + "</data></table>");
  renderer->OpenRecordViews();
  TMDPageDataSet& rows = renderer->PageDataSet();
  auto& sparkline = dynamic_cast<TMDTableLayoutSparklineItem&>(*Table().GetAreaList(acDataCols).Item(0));
  const std::string name = Table().GetAreaList(acCols).Item(0)->ResultFieldName;
  const std::vector<std::string> ana{GreyBar(9, 130, 154, 190), GreyBar(154, 70, 299, 190),
                                     GreyBar(299, 10, 444, 190), GreyBar(444, 70, 589, 190)};
  std::vector<std::string> drawn;
  for (int pass = 0; pass < 2; ++pass)
    for (rows.First(); !rows.Eof(); rows.Next()) {
      renderer->SetIndicatorCellValue(kSparklineCell, sparkline, rows, row);
      const std::string customer = rows.FieldByName(name).AsString();
      EXPECT_EQ(Drawn(kSparklineCell), customer == "Ana" ? ana : std::vector<std::string>{}) << customer;
      drawn.push_back(customer);
    }
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Bia"), 4);
}

// A table by customer and day with the sparkline of the customer's months
// beside its columns: every day's row holds all the customer's months, the
// header names the first and the last month of the first row.
TEST_F(IndicatorCell, ASparklineByMonthShowsAllMonthsOfADaysRowAndHeadsItsRange) {
  Load("<table><cols>" + Testing::Dim("cliente.nome") + Testing::Dim("data.data") + "</cols><datacols>" +
       kMonthlySparkline + "</datacols><data>" + Testing::kFaturamento + "</data></table>");
  TMDPageDataSet& rows = renderer->PageDataSet();
  auto& sparkline = dynamic_cast<TMDTableLayoutSparklineItem&>(*Table().GetAreaList(acDataCols).Item(0));
  const std::string name = Table().GetAreaList(acCols).Item(0)->ResultFieldName;
  std::vector<std::string> months;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    rows.GetRecordset()->GoTo(rows.RecNo() - 1);
    std::unique_ptr<TkuvRecordset> points = rows.GetRecordset()->GetNestedRecordset(sparkline.DataSetPath);
    months.push_back(rows.FieldByName(name).AsString() + " " + std::to_string(points ? points->RecordCount() : 0));
  }
  // One point per month, not per day; Bia's missing months are filled in as
  // zeros. The sparkline adds no rows of days to the table: Ana's four days
  // and Bia's two are all there is.
  ASSERT_EQ(months.size(), 6u);
  for (const std::string& entry : months) EXPECT_EQ(entry.substr(entry.size() - 2), " 4") << entry;
  EXPECT_EQ(std::count(months.begin(), months.end(), "Ana 4"), 4);

  rows.First();
  renderer->BodyBottom = 1000;
  TRect rect{0, 0, 600, 0};
  const TTableColumns columns{renderer->TableFullWidths(Table(), 600)};
  ASSERT_EQ(renderer->DrawTableHeader(rect, columns, rows, Table(), TCrossRange()), 1);
  std::vector<std::string> captions;
  TGmPage& page = renderer->Preview->CurrentPageObject();
  for (int32_t i = 0; i < page.ObjectCount(); ++i)
    if (auto* text = dynamic_cast<TGmBaseTextObject*>(&page.Object(i)); text && text->Text().starts_with("Meses"))
      captions.push_back(text->Text());
  EXPECT_EQ(captions, std::vector<std::string>{"Meses 1 - 4"});
}

}  // namespace
}  // namespace kuv::Reports
