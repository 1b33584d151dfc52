// The chart item's lists, preview, styles, drops and data-area answers.
#include <gtest/gtest.h>

#include "platform/core/interface.h"
#include "reports/items/graphs/md_graph_fixture_for_tests.h"
#include "reports/items/graphs/md_graph_preview.h"

namespace kuv::Reports {
namespace {

using Charts::TChartSeries;
using Testing::AddGraphItem;
using Testing::GraphTest;

// A drag from the universe tree: one item of a kind.
class TUniverseDrag : public TInterfacedObject, public IMDDataItemDragSource {
 public:
  TUniverseDrag(uint8_t kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  KUV_INTERFACED(TUniverseDrag, IMDDataItemDragSource)
  IntfPtr<IMDOInfo> GetDragInfo(int32_t) override { return NewMDOInfo(kind_, name_, "Legenda de " + name_); }
  void EndDrag(const std::string&, bool) override {}

 private:
  uint8_t kind_;
  std::string name_;
};

// Lists the expressions in list order, so one comparison checks which items a list holds, their
// order and that there are no extras.
std::vector<std::string> Expressions(TMDDataItemList& list) {
  std::vector<std::string> result;
  for (int i = 0; i < list.Count(); ++i) result.push_back(list.Item(i)->GetExpression());
  return result;
}

// Walks the values from one item up to three and back to one, and checks where the "measures" item
// stands after each step. The steps build on each other, so their order matters.
TEST_F(GraphTest, TheMeasuresItemFollowsTheCountOfValues) {
  AddGraphItem(graph->GetCategories(), "produto.nome", "Produto");
  AddGraphItem(graph->GetValues(), "vendas.valor", "Valor");
  EXPECT_EQ(Expressions(graph->GetCategories()), std::vector<std::string>{"produto.nome"});

  // The second values item takes the count to two, and "measures" is added behind the category
  // that was there already.
  AddGraphItem(graph->GetValues(), "vendas.qtd", "Quantidade");
  ASSERT_EQ(Expressions(graph->GetCategories()), (std::vector<std::string>{"produto.nome", "measures"}));
  TMDCustomDataItem& measures = *graph->GetCategories().Item(1);
  EXPECT_EQ(measures.GetCaption(), "valores");
  // Kind 2 is also the kind the drop test below uses for a drag that lands in the values.
  EXPECT_EQ(measures.GetExprInfo().Kind, 2);
  AddGraphItem(graph->GetValues(), "vendas.custo", "Custo");
  EXPECT_EQ(graph->GetCategories().Count(), 2);  // one only

  // Three values become two, which is still enough for the item to stay; the next deletion leaves
  // one, and the item goes.
  graph->GetValues().Delete(2);
  EXPECT_EQ(graph->GetCategories().Count(), 2);
  graph->GetValues().Delete(1);
  EXPECT_EQ(Expressions(graph->GetCategories()), std::vector<std::string>{"produto.nome"});

  // A "measures" item among the series stands for the values there.
  graph->GetSeries().BeginUpdate();
  // Only one value exists here, too few for a measures item to stay, so the series hold back their
  // change until the second value is in. The upper-case expression shows that the item is
  // recognised whatever its case.
  AddGraphItem(graph->GetSeries(), "MEASURES", "valores");
  AddGraphItem(graph->GetValues(), "vendas.qtd", "Quantidade");
  graph->GetSeries().EndUpdate();
  EXPECT_EQ(graph->GetSeries().Count(), 1);
  EXPECT_EQ(Expressions(graph->GetCategories()), std::vector<std::string>{"produto.nome"});
  // Back at one value, the item leaves the series as well, although the test put it there itself.
  graph->GetValues().Delete(1);
  EXPECT_EQ(graph->GetSeries().Count(), 0);

  // Emptying the categories ends: the item joins on a change of the values.
  AddGraphItem(graph->GetValues(), "vendas.qtd", "Quantidade");
  // The item has to be present, with two values behind it, for the Clear below to be a real trial:
  // this is the state in which joining again on a change of the categories would go on for ever.
  ASSERT_EQ(IndexOfMeasuresItem(graph->GetCategories()), 1);
  graph->GetCategories().Clear();
  EXPECT_EQ(graph->GetCategories().Count(), 0);
}

// One row of the preview test: the captions put into the three lists, the series kind, and the
// series titles and point labels expected from them. Every series of a row is expected to carry
// the same labels.
struct TPreviewCase {
  std::vector<std::string> series, categories, values;
  // An int and not the enum, so that a row can hold a number that names no kind.
  int seriesType;
  std::vector<std::string> titles, labels;
};

// Each ordinary item gives two labels and the items of a list multiply: "X" and "Y" give 2 * 2 = 4
// points, "S" and "T" give four series. Without categories the series exist but have no points.
TEST_F(GraphTest, ThePreviewPairsTheLabelsOfEveryItem) {
  const TPreviewCase cases[] = {
      // No series: one untitled series with a point per category label.
      {{}, {"X"}, {"A"}, stBar, {""}, {"X 1", "X 2"}},
      {{"S"}, {"X", "Y"}, {"A"}, stLine, {"S 1", "S 2"}, {"X 1\r\nY 1", "X 1\r\nY 2", "X 2\r\nY 1", "X 2\r\nY 2"}},
      {{"S", "T"}, {}, {"A"}, stPie, {"S 1 - T 1", "S 1 - T 2", "S 2 - T 1", "S 2 - T 2"}, {}},
      // Two values bring "measures" into the categories first; labels sort ignoring case.
      {{}, {"X"}, {"B", "a"}, stHorzBar, {""}, {"a\r\nX 1", "a\r\nX 2", "B\r\nX 1", "B\r\nX 2"}},
      // A kind the model does not know draws no series.
      {{"S"}, {"X"}, {"A"}, 9, {}, {}},
  };
  for (const TPreviewCase& c : cases) {
    SCOPED_TRACE(c.seriesType);
    // One chart serves all rows, so the lists are emptied first; otherwise items of the row before
    // would multiply into the labels.
    graph->GetSeries().Clear();
    graph->GetCategories().Clear();
    graph->GetValues().Clear();
    graph->SetSeriesType(static_cast<TMDGraphLayoutSerieType>(c.seriesType));
    // The values go in first. In the row with "B" and "a" the measures item therefore stands ahead
    // of "X" in the categories, which is why the labels read "a", then "X 1", and not the other
    // way round.
    for (const std::string& caption : c.values) AddGraphItem(graph->GetValues(), "v." + caption, caption);
    for (const std::string& caption : c.categories) AddGraphItem(graph->GetCategories(), "c." + caption, caption);
    for (const std::string& caption : c.series) AddGraphItem(graph->GetSeries(), "s." + caption, caption);
    ASSERT_EQ(graph->SeriesCount(), static_cast<int>(c.titles.size()));
    for (int s = 0; s < graph->SeriesCount(); ++s) {
      const TChartSeries& series = graph->Series(s);
      EXPECT_EQ(series.Title, c.titles[s]);
      EXPECT_FALSE(series.Marks.Visible);
      ASSERT_EQ(series.Count(), static_cast<int>(c.labels.size()));
      for (int k = 0; k < series.Count(); ++k) {
        const Charts::TChartValue& point = series.Value(k);
        EXPECT_EQ(point.Label, c.labels[k]);
        // Horizontal bars swap the coordinates: the value lies in X and the running number of the
        // category in Y.
        const double value = series.ValuesVertical() ? point.Y : point.X;
        EXPECT_EQ(series.ValuesVertical() ? point.X : point.Y, k);
        // The preview's values are random, so only their range can be checked.
        EXPECT_TRUE(value >= 0 && value <= 99) << value;
      }
    }
  }
}

// Forty items would make 2^40 combinations. The count doubles to 2, 4, 8 and so on, reaches 256
// with the eighth item and stays there for the other 32. The lists stand alone here, without a
// chart.
TEST(GraphPreviewLabels, ManyItemsStopAtTheLimit) {
  TMDGraphValuesItemList items, values;
  for (int i = 0; i < 40; ++i) AddGraphItem(items, "c" + std::to_string(i), "C" + std::to_string(i));
  EXPECT_EQ(PreviewLabels(items, values, "|").size(), kMaxPreviewLabels);
}

// Checks the layering: the theme gives the base look, and a style replaces only what it sets
// itself.
TEST_F(GraphTest, StylesGoOverTheThemeOnTheirFonts) {
  const IntfPtr<IMDStyleList> styles = graph->GetSelectionStyles();
  const char* names[] = {"Eixo X", "Eixo Y", "Título", "Legenda", "Marcas"};
  ASSERT_EQ(styles->GetCount(), 5);
  // The model's texts are in code page 1252 while this source is UTF-8, so the expected names are
  // converted before comparing.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(styles->GetStyle(i)->GetName(), Utf8ToCp1252(names[i]));

  AddGraphItem(graph->GetValues(), "v", "V");
  AddGraphItem(graph->GetCategories(), "c", "C");
  // The Metro theme's title font, then the style's.
  EXPECT_EQ(graph->Title.Font.Name, "Tahoma");
  EXPECT_EQ(graph->Title.Font.Color, RGB(0, 178, 243));
  // Set on the font directly and not through the style, so that the later check shows whether
  // applying the styles again resets it.
  graph->Title.Font.Italic = true;
  TMDTextStyle& xAxis = graph->Style(gsXAxis);
  xAxis.SetFontBold(vlTrue);
  xAxis.SetFontItalic(vlFalse);
  xAxis.SetFontColor(clRed);
  xAxis.Changed();
  // The X style covers both horizontal axes, bottom and top; the left axis, checked below, keeps
  // the theme's grey.
  for (const Charts::TChartAxis* axis : {&graph->BottomAxis, &graph->TopAxis}) {
    EXPECT_TRUE(axis->LabelsFont.Bold);
    EXPECT_FALSE(axis->LabelsFont.Italic);
    EXPECT_EQ(axis->LabelsFont.Color, clRed);
    EXPECT_EQ(axis->LabelsFont.Points, 8);
  }
  EXPECT_TRUE(graph->Title.Font.Italic);  // a style of vlNone leaves the font
  EXPECT_EQ(graph->LeftAxis.LabelsFont.Color, clGray);
  graph->Style(gsLegend).SetBkColor(clSilver);
  graph->Style(gsMarks).SetBkColor(RGB(1, 2, 3));
  graph->Style(gsMarks).SetFontSize(11);
  graph->Style(gsMarks).Changed();
  EXPECT_EQ(graph->Legend.Color, clSilver);
  // The background of the marks style colours the series itself, while its font goes to the marks.
  EXPECT_EQ(graph->Series(0).SeriesColor, RGB(1, 2, 3));
  EXPECT_EQ(graph->Series(0).Marks.Font.Points, 11);
}

// The list a dimension attribute joins depends on what the earlier drops have filled, so the four
// drops form a sequence and can't be reordered.
TEST_F(GraphTest, DropsFillTheListsByKind) {
  const auto drop = [this](uint8_t kind, const char* name) {
    // The source is held for the whole drag, since both calls get only a bare pointer to it.
    const IntfPtr<IMDDataItemDragSource> source(new TUniverseDrag(kind, name));
    bool accept = false;
    graph->DragOver(source.get(), 0, 0, TDragState::dsDragEnter, accept);
    EXPECT_TRUE(accept);
    graph->DragDrop(source.get(), 0, 0);
  };
  drop(2, "vendas.valor");
  drop(1, "produto.nome");  // categories empty
  drop(1, "loja.uf");       // categories taken, no series
  drop(1, "vendas.ano");    // series exist
  EXPECT_EQ(Expressions(graph->GetValues()), std::vector<std::string>{"vendas.valor"});
  EXPECT_EQ(Expressions(graph->GetCategories()), (std::vector<std::string>{"produto.nome", "vendas.ano"}));
  EXPECT_EQ(Expressions(graph->GetSeries()), std::vector<std::string>{"loja.uf"});
  EXPECT_EQ(graph->GetSeries().Item(0)->GetCaption(), "Legenda de loja.uf");

  // Starts as true, so the check shows that the chart itself turns down a drag without a source.
  bool accept = true;
  graph->DragOver(nullptr, 0, 0, TDragState::dsDragMove, accept);
  EXPECT_FALSE(accept);
}

TEST_F(GraphTest, DataAreaAnswersListsInTheirOrder) {
  EXPECT_TRUE(graph->IsEmpty());
  // The items are added in another order than the context lists them, so the order checked below
  // can't come from the order of adding.
  AddGraphItem(graph->GetSeries(), "s", "S");
  AddGraphItem(graph->GetValues(), "v", "V");
  AddGraphItem(graph->GetCategories(), "c", "C");
  EXPECT_FALSE(graph->IsEmpty());
  EXPECT_EQ(graph->GetDataItemList(0).get(), static_cast<IMDDataItemList*>(&graph->GetCategories()));
  EXPECT_EQ(graph->GetDataItemList(1).get(), static_cast<IMDDataItemList*>(&graph->GetValues()));
  EXPECT_EQ(graph->GetDataItemList(2).get(), static_cast<IMDDataItemList*>(&graph->GetSeries()));
  // The valid indexes are 0 to 2; the first one past them gives an empty pointer, not an error.
  EXPECT_FALSE(graph->GetDataItemList(3));
  const IntfPtr<IMDDataItemList> context = graph->GetDataContext();
  ASSERT_EQ(context->GetCount(), 3);
  EXPECT_EQ(context->GetItem(0)->GetExpression(), "c");
  EXPECT_EQ(context->GetItem(1)->GetExpression(), "v");
  EXPECT_EQ(context->GetItem(2)->GetExpression(), "s");

  graph->SelectDataItem(graph->GetValues().GetItem(0).get());
  const IntfPtr<IMDOInfo> info = graph->GetDragInfo(0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetName(), "v");
  // Deleting takes the item out of the values, which empties the chart's data area, and also ends
  // the selection: the drag info that was there a moment ago is gone.
  graph->DeleteSelected();
  EXPECT_TRUE(graph->IsEmpty());
  EXPECT_FALSE(graph->GetDragInfo(0));
}

TEST_F(GraphTest, ThePageKnowsTheChartUntilItsCellLetsGo) {
  EXPECT_EQ(page->GetItemCount(), 1);
  EXPECT_EQ(graph->GetPage(), page);
  // Taking the chart out of its container also takes it off the page's count of items, from 1 to
  // 0.
  graph->SetContainerItem(nullptr);
  EXPECT_EQ(page->GetItemCount(), 0);
}

}  // namespace
}  // namespace kuv::Reports
