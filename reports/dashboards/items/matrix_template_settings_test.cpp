// Matrix and card templates' settings: comparison measures, the template's
// dimensions and measures shown, its period in conditions and measures,
// and the editor's values read and applied.
#include "reports/dashboards/items/matrix_template_settings.h"

#include <gtest/gtest.h>

#include "dimmod/md_condition_text.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/comparison_item.h"
#include "reports/dashboards/items/period_conditions.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/model/md_data_item.h"

namespace kuv::Reports {
namespace {

// A date in the first quarter of a leap year, so the previous quarter, semester and year all fall
// in 2023 and the previous month ends on the 29th.
const TDateTime kMarch15 = EncodeDate(2024, 3, 15);

// Appends an item and returns a reference to it in the list, so a test can go on setting it up.
// Without a caption the expression serves as one, so items that are never checked by caption need
// not give it.
TMDCustomDataItem& AddItem(TMDDataItemList& list, const std::string& expression, MDModel::TMDOType type,
                           const std::string& caption = {}) {
  TMDCustomDataItem& item = *list.AddNew();
  item.SetExpression(expression);
  item.SetExprType(type);
  item.SetCaption(caption.empty() ? expression : caption);
  return item;
}

TEST(ComparisonItemTest, EachCodeTakesThePeriodBeforeTheCurrentOne) {
  struct Case {
    int32_t code;
    const char* caption;
    const char* expression;
  } const cases[] = {
      {1, "Valor [O]", "vendas.valor{f: d >= '03/14/2024' AND d <= '03/14/2024'}"},
      // 8 March is a Friday: its week runs from Sunday 3 to Saturday 9.
      {2, "Valor [SP]", "vendas.valor{f: d >= '03/03/2024' AND d <= '03/09/2024'}"},
      {3, "Valor [MP]", "vendas.valor{f: d >= '02/01/2024' AND d <= '02/29/2024'}"},
      {4, "Valor [TP]", "vendas.valor{f: d >= '10/01/2023' AND d <= '12/31/2023'}"},
      {5, "Valor [SEMP]", "vendas.valor{f: d >= '07/01/2023' AND d <= '12/31/2023'}"},
      {6, "Valor [AP]", "vendas.valor{f: d >= '01/01/2023' AND d <= '12/31/2023'}"},
  };
  // A fresh list for each case keeps the items of one code away from the next.
  for (const Case& c : cases) {
    TMDDataItemList list;
    TMDCustomDataItem& source = AddItem(list, "vendas.valor{f: venda.uf = 'SP'}", MDModel::mtFact, "Valor");
    source.SetDisplayFormat("#,##0.00");
    TMDCustomDataItem& copy = *list.AddNew();
    // Hidden on purpose: the check for Visible below then proves that MakeComparisonItem shows the
    // item, not that it was shown from the start.
    copy.Visible = false;
    // The date picks the current period and the code steps back one whole period. For code 4, 15
    // March lies in January to March, so the range is October to December 2023; for code 5 the
    // current semester starts in January, which gives July to December 2023.
    MakeComparisonItem(c.code, source, copy, kMarch15, "d");
    EXPECT_EQ(copy.GetCaption(), c.caption);
    EXPECT_EQ(copy.GetExpression(), c.expression) << "the old filter part is dropped";
    EXPECT_TRUE(copy.Visible);
    EXPECT_EQ(copy.GetDisplayFormat(), "#,##0.00");
    EXPECT_EQ(copy.GetExprType(), MDModel::mtFact);
  }
  TMDDataItemList list;
  TMDCustomDataItem& source = AddItem(list, "m", MDModel::mtFact);
  // Codes start at 1, so 0 has no period to compare with and must raise.
  EXPECT_THROW(MakeComparisonItem(0, source, *list.AddNew(), kMarch15, "d"), Exception);
}

// IncMonth keeps the day of the month unless the target month is too short, and then takes that
// month's last day: 31 March less one month is 29 February 2024, and 29 February less twelve is 28
// February 2023. The last case checks that the time of day, here noon as 0.5, survives the step.
TEST(ComparisonItemTest, MonthsAreCountedOnTheCalendar) {
  struct Case {
    TDateTime from;
    int32_t months;
    TDateTime to;
  } const cases[] = {
      {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 1, 15), -1, EncodeDate(2023, 12, 15)},
      {EncodeDate(2024, 5, 31), -3, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 2, 29), -12, EncodeDate(2023, 2, 28)},
      {EncodeDate(2023, 11, 30), 3, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 3, 15) + 0.5, -6, EncodeDate(2023, 9, 15) + 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.to) << DateToStr(c.from);
}

// A matrix with two dimensions and two measures; the template names them.
struct TMatrixFixture : ::testing::Test {
  TMDDataItemList items;
  TMDOMatrixTemplateView view;
  // Declared after items and view because it is built on them, and members are constructed in
  // declaration order. It works on these same objects, so what a test changes in them later is
  // seen by the next call.
  TMDOMatrixTemplateSettings settings{items, view};
  std::vector<std::string> added;

  // The order matters: the editor's values are positions in this list, 0 for UF, 1 for Valor, 2
  // for Produto and 3 for Quantidade. Valor carries a filter part, so finding it by "vendas.valor"
  // needs the expression base.
  TMatrixFixture() {
    AddItem(items, "cliente.uf", MDModel::mtDim, "UF");
    AddItem(items, "vendas.valor{f: x = 1}", MDModel::mtFact, "Valor");
    AddItem(items, "produto.nome", MDModel::mtDim, "Produto");
    AddItem(items, "vendas.qtd", MDModel::mtFact, "Quantidade");
  }
  // Runs the preparation as of 15 March 2024 and records each reported pair as
  // "source>comparison". The captions are read inside the callback, so the comparison item must
  // already have its caption when it is reported.
  void Prepare() {
    settings.BeforePrepareQuery(kMarch15, [this](TMDCustomDataItem& source, TMDCustomDataItem& item) {
      added.push_back(source.GetCaption() + ">" + item.GetCaption());
    });
  }
  // The visibility of the items by position, so one comparison covers the whole list.
  std::vector<bool> Shown() {
    std::vector<bool> shown;
    for (int i = 0; i < items.Count(); ++i) shown.push_back(items.Item(i)->Visible);
    return shown;
  }
};

TEST_F(TMatrixFixture, TheTemplatesDimensionsAndMeasuresAreTheOnesShown) {
  Prepare();
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true})) << "a template naming none changes nothing";
  // One name of each kind is enough to hide the others of that kind: UF and Quantidade go, Produto
  // and Valor stay.
  view.Parameters.Dimensions = {{"PRODUTO.NOME", 0}};
  view.Parameters.Measures = {{"vendas.valor", 0}};
  Prepare();
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, true, false})) << "found by expression base, any case";
}

TEST_F(TMatrixFixture, ComparesAppendTheirItemsAndRestrictTheMeasures) {
  // The two 3s differ in meaning: here it asks for a comparison with the previous month, while the
  // Period below restricts the query to the current one.
  view.Parameters.Compares = {{"vendas.valor", 3}};
  view.Parameters.Period = 3;
  Prepare();
  ASSERT_EQ(items.Count(), 5);
  EXPECT_EQ(added, std::vector<std::string>{"Valor>Valor [MP]"});
  EXPECT_EQ(items.Item(4)->GetExpression(), "vendas.valor{f: data.data.data >= '03/01/2024' AND data.data.data <= "
                                            "'03/31/2024'}")
      << "the comparison was made, then every shown measure took this month";
  // The source's own filter x = 1 is gone as well, since the new range is put on the expression
  // base.
  EXPECT_EQ(items.Item(1)->GetExpression(),
            "vendas.valor{f: data.data.data >= '03/01/2024' AND data.data.data <= '03/31/2024'}");
  // The view's condition keeps the period as a function, while the measures above already hold its
  // days. No date is named here, so the attribute is the default one.
  EXPECT_EQ(MDModel::ConditionListText(view.Conditions), "(data.data.data between period(3))");
}

TEST_F(TMatrixFixture, TheTemplatesDateIsTheComparisonsDate) {
  // Code 6 is the year before that of the preparation date, so March 2024 gives the whole of 2023.
  view.Parameters.Compares = {{"vendas.qtd", 6}};
  view.Parameters.Date = "venda.emissao";
  // A negative period counts as none, just as 0 does: neither the measures nor the conditions are
  // restricted.
  view.Parameters.Period = -1;
  Prepare();
  EXPECT_EQ(items.Item(4)->GetExpression(),
            "vendas.qtd{f: venda.emissao >= '01/01/2023' AND venda.emissao <= '12/31/2023'}");
  EXPECT_EQ(items.Item(3)->GetExpression(), "vendas.qtd") << "no period: the measures stay whole";
  EXPECT_EQ(view.Conditions.Count(), 0);
}

TEST_F(TMatrixFixture, AMissingOrHiddenTemplateItemStopsThePreparation) {
  struct Case {
    const char* expression;
    const char* message;
  } const cases[] = {
      {"vendas.custo", "Template Item \"vendas.custo\" not found"},
      {"vendas.qtd", "Template Item \"vendas.qtd\" isn't visible"},
  };
  // Hides Quantidade, so the second case finds its item but may not use it; the first names an
  // expression that no item has.
  items.Item(3)->Visible = false;
  for (const Case& c : cases) {
    view.Parameters.Compares = {{c.expression, 1}};
    try {
      Prepare();
      // Reached only when the preparation did not raise, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.expression;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Neither failed run left a half-made comparison item behind.
  EXPECT_EQ(items.Count(), 4);
}

TEST_F(TMatrixFixture, ASparklineKeepsThePeriodOutOfTheQuery) {
  view.Parameters.Period = 2;
  // The sparkline makes the difference: without one, a period above 0 adds a condition to the
  // view, as the comparison test shows.
  items.Add(new TMDTableLayoutSparklineItem(items));
  Prepare();
  EXPECT_EQ(view.Conditions.Count(), 0);
}

TEST_F(TMatrixFixture, TheEditorsValuesComeFromTheTemplate) {
  EXPECT_EQ(settings.DimensionsSetting(), "");
  EXPECT_EQ(settings.DateSetting(), "") << "no dates";
  // Listed against the order of the items, to show that the setting follows the template's order:
  // Produto is at 2 and UF at 0, hence "(2,0)".
  view.Parameters.Dimensions = {{"produto.nome", 0}, {"cliente.uf", 0}};
  view.Parameters.Measures = {{"vendas.valor", 0}, {"vendas.qtd", 0}};
  // The compare setting is the period code of an entry, not a position: 4 comes from the first
  // entry's Period.
  view.Parameters.Compares = {{"vendas.qtd", 4}, {"vendas.valor", 2}};
  view.Parameters.Period = 5;
  AddItem(*view.Dates, "venda.entrega", MDModel::mtDim);
  AddItem(*view.Dates, "venda.emissao", MDModel::mtDim);
  EXPECT_EQ(settings.DimensionsSetting(), "(2,0)");
  EXPECT_EQ(settings.MeasuresSetting(), "3") << "the last measure";
  EXPECT_EQ(settings.CompareSetting(), "4") << "the first compare";
  EXPECT_EQ(settings.PeriodSetting(), "5");
  // With dates to choose from, an unmatched date gives "-1"; the empty text is kept for a template
  // without dates.
  EXPECT_EQ(settings.DateSetting(), "-1") << "no date among the dates";
  view.Parameters.Date = "VENDA.EMISSAO";
  // A position in view.Dates, not in the matrix items, and found in any letter case.
  EXPECT_EQ(settings.DateSetting(), "1");
  view.Parameters.Period = 0;
  EXPECT_EQ(settings.PeriodSetting(), "");
}

// Rows and Cols only select and order the entries. Key and caption come from the matrix item with
// the same expression: UF is listed first because it is a row, and Produto keeps the key 2 it has
// in the matrix.
TEST_F(TMatrixFixture, TheListedItemsAreTheTemplatesRowsThenCols) {
  AddItem(*view.Cols, "vendas.qtd", MDModel::mtFact);
  AddItem(*view.Cols, "produto.nome", MDModel::mtDim);
  AddItem(*view.Rows, "CLIENTE.UF", MDModel::mtDim);
  AddItem(*view.Rows, "vendas.custo", MDModel::mtFact);
  // Starts with an old entry to prove that the list is emptied before it is filled.
  TSettingEntries entries = {{"x", "stale"}};
  settings.ListItemsOfType(entries, MDModel::mtDim);
  EXPECT_EQ(entries, (TSettingEntries{{"0", "UF"}, {"2", "Produto"}}));
  settings.ListItemsOfType(entries, MDModel::mtFact);
  EXPECT_EQ(entries, (TSettingEntries{{"3", "Quantidade"}})) << "an item the matrix lacks is no entry";
}

TEST_F(TMatrixFixture, FieldsShowWhatTheTemplateHas) {
  // Two answers are checked: the result says whether the name is one of the template's fields, and
  // shown receives its visibility. It starts as true, so a false must have been written by the
  // call.
  auto visible = [this](const char* name) {
    bool shown = true;
    EXPECT_TRUE(settings.FieldVisible(name, shown)) << name;
    return shown;
  };
  for (const char* name : {"DIMENSIONS", "MEASURES", "COMPARE", "PERIOD", "DATE"}) EXPECT_FALSE(visible(name));
  view.Parameters.Dimensions = {{"cliente.uf", 0}};
  view.Parameters.Measures = {{"vendas.qtd", 0}};
  // The flag alone is enough: Compares is still empty here, yet the COMPARE field is shown.
  view.Parameters.ComparesGiven = true;
  view.Parameters.Period = 1;
  view.Parameters.Date = "venda.emissao";
  for (const char* name : {"DIMENSIONS", "MEASURES", "COMPARE", "PERIOD", "DATE"}) EXPECT_TRUE(visible(name));
  // A field the template does not know gives false as the result.
  bool untouched = true;
  EXPECT_FALSE(settings.FieldVisible("CAPTION", untouched));
}

TEST_F(TMatrixFixture, AppliedValuesRewriteTheTemplate) {
  view.Parameters.Dimensions = {{"cliente.uf", 0}};
  view.Parameters.Measures = {{"vendas.valor", 0}};
  AddItem(*view.Dates, "venda.entrega", MDModel::mtDim);
  AddItem(*view.Dates, "venda.emissao", MDModel::mtDim);
  // The selection arrives as quoted positions in brackets and its order is kept. The compare takes
  // its expression from the measure chosen in the same call, so "3" with "2" gives vendas.qtd with
  // period 2.
  settings.Apply({{"DIMENSIONS", Variant("('2','0')")},
                  {"MEASURES", Variant("3")},
                  {"COMPARE", Variant("2")},
                  {"DATE", Variant("1")},
                  {"PERIOD", Variant("4")}});
  // A reference, so the checks after the second Apply see the new values.
  const TMDOMatrixTemplateParameters& p = view.Parameters;
  ASSERT_EQ(p.Dimensions.size(), 2u);
  EXPECT_EQ(p.Dimensions[0].Expression, "produto.nome");
  EXPECT_EQ(p.Dimensions[1].Expression, "cliente.uf");
  ASSERT_EQ(p.Measures.size(), 1u);
  EXPECT_EQ(p.Measures[0].Expression, "vendas.qtd");
  ASSERT_EQ(p.Compares.size(), 1u) << "one compare per measure";
  EXPECT_EQ(p.Compares[0].Expression, "vendas.qtd");
  EXPECT_EQ(p.Compares[0].Period, 2);
  EXPECT_EQ(p.Date, "venda.emissao");
  EXPECT_EQ(p.Period, 4);

  // MEASURES and COMPARE are left out here and count as empty selections, which clears both lists.
  // The date "-1" is the editor's value for no date.
  settings.Apply({{"DIMENSIONS", Variant("(1)")}, {"DATE", Variant("-1")}, {"PERIOD", Variant("")}});
  // Position 1 is stored by its expression base, without the filter x = 1 of the item.
  EXPECT_EQ(p.Dimensions[0].Expression, "vendas.valor");
  EXPECT_TRUE(p.Measures.empty()) << "an empty selection of a kind the template has";
  EXPECT_TRUE(p.Compares.empty());
  EXPECT_EQ(p.Date, "");
  EXPECT_EQ(p.Period, 4) << "an empty period keeps the template's";
}

TEST_F(TMatrixFixture, BadValuesRaiseAndDimensionsAreRequiredOnlyWhenTheTemplateHasThem) {
  settings.Apply({{"DIMENSIONS", Variant("")}});  // no template dimensions: accepted
  view.Parameters.Dimensions = {{"cliente.uf", 0}};
  try {
    settings.Apply({{"DIMENSIONS", Variant("")}});
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), std::string("É necessário escolher ao mínimo uma Dimensão"_w));
  }
  EXPECT_EQ(view.Parameters.Dimensions.size(), 1u) << "nothing applied";
  EXPECT_THROW(settings.Apply({{"DIMENSIONS", Variant("(x)")}}), Exception);
  EXPECT_EQ(view.Parameters.Dimensions.size(), 1u) << "a bad selection changes nothing";
  // A number, but outside the four positions of the list.
  EXPECT_THROW(settings.Apply({{"DIMENSIONS", Variant("(9)")}}), Exception);
  // The dimensions are valid here, so it is the period, not being a number, that raises.
  EXPECT_THROW(settings.Apply({{"DIMENSIONS", Variant("(0)")}, {"PERIOD", Variant("mes")}}), Exception);
}

// Two switches work independently: dates together with a date bring the memberless condition "( =
// )", and a period above 0 brings the template's own conditions. The range on the date needs both,
// which is why only the third case has it.
TEST(TemplateConditionsTest, TheMatrixTemplatesConditionsJoinTheQuerys) {
  struct Case {
    bool dates;
    const char* date;
    int32_t period;
    const char* text;
  } const cases[] = {
      {false, "", 0, "(cliente.uf = 'SP')"},
      {false, "", 3, "((cliente.uf = 'SP') AND (venda.status <> 'C'))"},
      {true, "venda.emissao", 2,
       "((cliente.uf = 'SP') AND ( = ) AND (venda.emissao between period(2)) AND (venda.status <> 'C'))"},
      {true, "venda.emissao", 0, "((cliente.uf = 'SP') AND ( = ))"},
      {true, "", 2, "((cliente.uf = 'SP') AND (venda.status <> 'C'))"},
  };
  for (const Case& c : cases) {
    TMDOMatrixTemplateView view;
    if (c.dates) AddItem(*view.Dates, "venda.emissao", MDModel::mtDim);
    view.Parameters.Date = c.date;
    view.Parameters.Period = c.period;
    MDModel::TMDCondition& own = view.Conditions.AddCondition();
    own.SetAttribute("venda.status");
    // Code 5 is written as "<>" in the condition text. The query's own condition below sets no
    // comparison and comes out as "=".
    own.SetComparison(5);
    own.SetValue("'C'");
    MDModel::TMDConditionList list;
    MDModel::TMDCondition& context = list.AddCondition();
    context.SetAttribute("cliente.uf");
    context.SetValue("'SP'");
    AddTemplateConditions(list, view);
    EXPECT_EQ(MDModel::ConditionListText(list), c.text) << c.date << c.period;
  }
}

// A card has its own rule: a period alone gives the setting a value but no field, and a condition
// in the view is needed to show it. The matrix fields stay hidden throughout.
TEST(CardSettingsTest, TheCardShowsItsPeriodOnlyWithConditions) {
  TMDOMatrixTemplateView view;
  EXPECT_EQ(CardPeriodSetting(view), "");
  view.Parameters.Period = 6;
  EXPECT_EQ(CardPeriodSetting(view), "6");
  for (const char* name : {"CAPTION", "INTERVAL_UPDATE", "LABEL_POSITION"}) EXPECT_TRUE(CardFieldVisible(view, name));
  for (const char* name : {"PERIOD", "DIMENSIONS", "MEASURES", "COMPARE", "DATE"})
    EXPECT_FALSE(CardFieldVisible(view, name)) << name;
  // The condition has neither comparison nor value set; its presence alone counts.
  view.Conditions.AddCondition().SetAttribute("venda.status");
  EXPECT_TRUE(CardFieldVisible(view, "PERIOD"));
}

}  // namespace
}  // namespace kuv::Reports
