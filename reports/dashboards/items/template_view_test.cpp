// Period templates: period(n) conditions made ranges of days (at any depth),
// the template's period condition, measure expressions restricted to a
// period, the template's XML, and the settings a data view offers over it.
#include "reports/dashboards/items/template_view.h"

#include <gtest/gtest.h>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_condition_text.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/dashboards/items/matrix_template_view.h"
#include "reports/dashboards/items/period_conditions.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::ConditionListText;
using MDModel::TMDConditionList;

// Appends one condition and returns the list. The count is read after the append, so the first
// condition sees 1 and gets logical 0, while later ones get 1, which the expected texts show as
// AND. Comparison 8 prints as "between" and 0 as "=".
TMDConditionList& AddSimple(TMDConditionList& list, const std::string& left, uint8_t comparison,
                            const std::string& right) {
  MDModel::TMDCondition& condition = list.AddCondition();
  condition.SetAttribute(left);
  condition.SetComparison(comparison);
  condition.SetValue(right);
  condition.SetLogical(list.Count() > 1 ? 1 : 0);
  return list;
}

// The period condition is added first, yet its two bounds are expected after the status condition:
// the rewrite takes it out and appends the bounds at the end of the list. The last case is no
// period, so its condition stays in first place.
TEST(PeriodConditionsTest, PeriodConditionsBecomeRangesOfDays) {
  struct Case {
    const char* right;
    double today;
    const char* text;
  } const cases[] = {
      {"period(3)", EncodeDate(2024, 3, 15), "((venda.status = 'F') AND (D >= '03/01/2024') AND (D <= '03/31/2024'))"},
      // Wednesday: the week from Sunday to Saturday.
      {"period(2)", EncodeDate(2024, 3, 13), "((venda.status = 'F') AND (D >= '03/10/2024') AND (D <= '03/16/2024'))"},
      {"period(1)", EncodeDate(2024, 2, 29), "((venda.status = 'F') AND (D >= '02/29/2024') AND (D <= '02/29/2024'))"},
      {"period(4)", EncodeDate(2024, 5, 2), "((venda.status = 'F') AND (D >= '04/01/2024') AND (D <= '06/30/2024'))"},
      {"period(6)", EncodeDate(2024, 5, 2), "((venda.status = 'F') AND (D >= '01/01/2024') AND (D <= '12/31/2024'))"},
      {"'SP'", EncodeDate(2024, 5, 2), "((D between 'SP') AND (venda.status = 'F'))"},
  };
  // Today is passed in as a function, so the ranges do not depend on the day the test runs. For
  // example, period(4) on 2 May 2024 gives the quarter from 1 April to 30 June.
  for (const Case& c : cases) {
    TMDConditionList list;
    AddSimple(list, "D", 8, c.right);
    AddSimple(list, "venda.status", 0, "'F'");
    RewritePeriodConditions(list, [&] { return c.today; });
    EXPECT_EQ(ConditionListText(list), c.text) << c.right;
  }
}

// The period sits in a group's own list. Its bounds must stay inside that group, and the group
// must keep its place after the condition on carteira.uf.
TEST(PeriodConditionsTest, NestedListsAreRewrittenInPlace) {
  TMDConditionList list;
  AddSimple(list, "carteira.uf", 0, "'SP'");
  MDModel::TMDCondition& group = list.AddCondition();
  // The group is added without AddSimple, so its joining AND is set here by hand.
  group.SetLogical(1);
  AddSimple(group.Conditions(), "venda.data", 8, "period(1)");
  RewritePeriodConditions(list, [] { return EncodeDate(2024, 3, 15); });
  EXPECT_EQ(ConditionListText(list),
            "((carteira.uf = 'SP') AND ((venda.data >= '03/15/2024') AND (venda.data <= '03/15/2024')))");
}

// Letter case and surrounding blanks do not matter, but the whole text must be the token. The
// numbers 0, 7 and 12, a quoted token and a longer word all give 0, the code for no period.
TEST(PeriodConditionsTest, OnlyAnExactPeriodTokenIsAPeriod) {
  const std::pair<const char*, int32_t> cases[] = {
      {"period(3)", 3}, {" PERIOD(6) ", 6}, {"Period(1)", 1}, {"period(0)", 0}, {"period(7)", 0},
      {"period(x)", 0}, {"period(12)", 0}, {"'period(3)'", 0}, {"'fim do period(3)'", 0}, {"period(3) ", 3},
      {"periodo(3)", 0}, {"", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(PeriodCode(text), code) << text;
  // The same rule seen through the rewrite: a quoted value that merely contains the token is left
  // as it is.
  TMDConditionList list;
  AddSimple(list, "venda.obs", 0, "'period(3) vencido'");
  RewritePeriodConditions(list, [] { return EncodeDate(2024, 3, 15); });
  EXPECT_EQ(ConditionListText(list), "(venda.obs = 'period(3) vencido')");
}

// The old filter x = 1 is replaced by the two bounds on d, while the part up to the colon is kept.
// An expression without braces is its own base.
TEST(PeriodConditionsTest, AMeasureRestrictedToAPeriodDropsItsOldFilter) {
  EXPECT_EQ(DateRangeCondition("M{f: x = 1}", "d", EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)),
            "M{f: d >= '02/01/2024' AND d <= '02/29/2024'}");
  EXPECT_EQ(ExpressionBase("sum(venda.valor)"), "sum(venda.valor)");
}

// Covers the outcomes of ApplyPeriodCondition in turn: the first of two period conditions is
// changed and the second left alone, 0 does nothing, an empty template gets the default condition,
// and a template with dates gets none.
TEST(TemplateViewTest, ThePeriodConditionTakesTheFirstPeriodOrIsAppended) {
  TMDOTemplateView withPeriod;
  AddSimple(withPeriod.Conditions, "a", 8, "period(1)");
  AddSimple(withPeriod.Conditions, "b", 8, "period(2)");
  withPeriod.ApplyPeriodCondition(3);
  EXPECT_EQ(ConditionListText(withPeriod.Conditions), "((a between period(3)) AND (b between period(2)))");
  TMDOTemplateView bare;
  bare.ApplyPeriodCondition(0);
  EXPECT_EQ(bare.Conditions.Count(), 0);
  bare.ApplyPeriodCondition(4);
  EXPECT_EQ(ConditionListText(bare.Conditions), "(data.data.data between period(4))");
  TMDOTemplateView withDates;
  withDates.Dates->AddNew()->SetExpression("venda.data");
  withDates.ApplyPeriodCondition(4);
  // The template's own date list stops the default condition from being appended, so the condition
  // list is still empty.
  EXPECT_EQ(withDates.Conditions.Count(), 0);
}

// Written by hand: the conditions, then the dates.
constexpr const char* kTemplateXml =
    "<?xml version=\"1.0\"?>\n"
    R"x(<template><conditions><condition leftmember="venda.data" compop="between" rightmember="period(3)"/>)x"
    R"(</conditions><dates><item expression="venda.data" caption="Venda"/></dates></template>)"
    "\n";

// Reads the handwritten text, saves it, reads that result into a second view and saves again. The
// two saved texts are compared with each other, not with the handwritten one, so the writer may
// format its output differently.
TEST(TemplateViewTest, ReadsAndWritesConditionsAndDates) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(kTemplateXml);
  TMDOTemplateView view;
  view.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(ConditionListText(view.Conditions), "(venda.data between period(3))");
  ASSERT_TRUE(view.HasDates());
  EXPECT_EQ(view.Dates->Item(0)->GetExpression(), "venda.data");
  const auto saved = [](TMDOTemplateView& source) {
    MDModel::TxpObjModelEx out;
    source.SaveToXML(out.NewDocument("template"));
    return out.SaveToString();
  };
  const std::string first = saved(view);
  // Conditions are written ahead of dates, in the order SaveToXML appends them.
  EXPECT_LT(first.find("<conditions>"), first.find("<dates>"));
  MDModel::TxpObjModelEx again;
  again.LoadMemory(first);
  TMDOTemplateView second;
  second.LoadFromXML(again.DocumentElement());
  EXPECT_EQ(saved(second), first);
  // An empty template writes nothing.
  TMDOTemplateView empty;
  EXPECT_EQ(saved(empty), "<?xml version=\"1.0\"?>\n<template/>\n");
}

// Takes the base class by reference; SaveToXML is virtual, so a matrix template passed here also
// writes its parameters, columns and rows.
std::string SavedTemplate(TMDOTemplateView& source) {
  MDModel::TxpObjModelEx out;
  source.SaveToXML(out.NewDocument("template"));
  return out.SaveToString();
}

// Written by hand: the parameters (an empty "compares", a date and a
// period) and one column and one row item.
constexpr const char* kMatrixTemplateXml =
    R"(<template><parameters><dimensions><item expression="carteira.uf"/><item expression="produto.categoria"/>)"
    R"(</dimensions><measures><item expression="faturamento" period="2"/></measures><compares/>)"
    R"(<date value="03/15/2024"/><period value="3"/></parameters><cols><item expression="data.mes"/></cols>)"
    R"(<rows><item expression="carteira.uf"/></rows></template>)";

// Checks the parsed parameters, the hidden items and a stable second save. The dimensions keep the
// order they have in the XML, and the measure carries a period of its own, 2, apart from the
// template's period 3.
TEST(MatrixTemplateViewTest, ReadsTheHandWrittenTemplateAndHidesItsItems) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(kMatrixTemplateXml);
  TMDOMatrixTemplateView view;
  view.LoadFromXML(xml.DocumentElement());
  const TMDOMatrixTemplateParameters& p = view.Parameters;
  ASSERT_EQ(p.Dimensions.size(), 2u);
  EXPECT_EQ(p.Dimensions[1].Expression, "produto.categoria");
  ASSERT_EQ(p.Measures.size(), 1u);
  EXPECT_EQ(p.Measures[0].Period, 2);
  // An empty "compares" element is told apart from an absent one: the flag is set although the
  // list has no entries, and the element has to be written back.
  EXPECT_TRUE(p.ComparesGiven);
  EXPECT_TRUE(p.Compares.empty());
  EXPECT_EQ(p.Date, "03/15/2024");
  EXPECT_EQ(p.Period, 3);
  ASSERT_EQ(view.Cols->Count(), 1);
  // The XML says nothing about visibility; loading the template is what hides the column and row
  // items.
  EXPECT_FALSE(view.Cols->Item(0)->Visible);
  EXPECT_FALSE(view.Rows->Item(0)->Visible);
  const std::string saved = SavedTemplate(view);
  // The expected fragment stops inside the column item, right after its expression, so further
  // attributes written there do not break the test.
  EXPECT_NE(saved.find(R"(<parameters><dimensions><item expression="carteira.uf"/><item expression="produto.categoria"/>)"
                       R"(</dimensions><measures><item expression="faturamento" period="2"/></measures><compares/>)"
                       R"(<date value="03/15/2024"/><period value="3"/></parameters><cols><item expression="data.mes")"),
            std::string::npos)
      << saved;
  MDModel::TxpObjModelEx again;
  again.LoadMemory(saved);
  TMDOMatrixTemplateView second;
  second.LoadFromXML(again.DocumentElement());
  EXPECT_EQ(SavedTemplate(second), saved);
}

// Unlike the plain template, an empty matrix template still writes its period and both item lists.
// The second half checks that a period that is not an integer raises an error naming the
// attribute, the element and the text found.
TEST(MatrixTemplateViewTest, AnEmptyTemplateWritesParametersWithPeriodZeroAndBothLists) {
  TMDOMatrixTemplateView empty;
  EXPECT_EQ(SavedTemplate(empty),
            "<?xml version=\"1.0\"?>\n<template><parameters><period value=\"0\"/></parameters><cols/><rows/></template>\n");
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(R"(<template><parameters><period value="tres"/></parameters></template>)");
  TMDOMatrixTemplateView bad;
  EXPECT_EQ(Testing::ErrorOf([&] { bad.LoadFromXML(xml.DocumentElement()); }),
            std::string("O atributo value do elemento period não tem um valor inteiro válido: tres"_w));
}

using Testing::DataViewTest;

// Entry keys are positions, not names. The three items are numbered together, so the dimensions
// get 0 and 2 and the measure between them gets 1, while the dates are numbered on their own from
// 0. The blank choice is an empty key for COMPARE but -1 for PERIOD.
TEST_F(DataViewTest, SettingsOfferTheItemsPeriodsAndDatesAndLoadEmpty) {
  Testing::TRunnerView& view = NewView("A");
  AddItem(view, "carteira.uf", MDModel::mtDim).SetCaption("UF");
  AddItem(view, "faturamento", MDModel::mtFact).SetCaption("Fat");
  AddItem(view, "carteira.nome", MDModel::mtDim).SetCaption("Nome");
  view.Template().Dates->AddNew()->SetCaption("Venda");
  TItemSettings settings;
  view.DefineSettings(settings);
  view.LoadSettings(settings);
  struct Expected {
    const char* name;
    std::string caption;
    bool multi;
    TSettingEntries entries;
  };
  const Expected expected[] = {
      {"DIMENSIONS", std::string("Dimensões"_w), true, {{"0", "UF"}, {"2", "Nome"}}},
      {"MEASURES", "Medidas", false, {{"1", "Fat"}}},
      {"COMPARE", "Comparar com", false,
       {{"", ""}, {"1", "Ontem"}, {"2", "Semana Passada"}, {"3", std::string("Mês Passado"_w)},
        {"4", "Trimestre Passado"}, {"5", "Semestre Passado"}, {"6", "Ano Passado"}}},
      {"PERIOD", std::string("Período"_w), false,
       {{"-1", ""}, {"1", "Hoje"}, {"2", "Esta Semana"}, {"3", std::string("Este Mês"_w)}, {"4", "Este Trimestre"},
        {"5", "Este Semestre"}, {"6", "Este Ano"}}},
      {"DATE", std::string("Data do Período"_w), false, {{"0", "Venda"}}},
  };
  // Two general fields come first, followed by the five expected ones, which is why the loop below
  // reads at i + 2.
  ASSERT_EQ(settings.Fields.size(), 7u);
  EXPECT_EQ(settings.Fields[0].Name, "CAPTION");
  EXPECT_EQ(settings.Fields[1].Name, "INTERVAL_UPDATE");
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TItemSettingField& field = settings.Fields[i + 2];
    EXPECT_EQ(field.Name, expected[i].name);
    EXPECT_EQ(field.Caption, expected[i].caption) << field.Name;
    EXPECT_TRUE(field.List) << field.Name;
    EXPECT_EQ(field.Size, 500) << field.Name;
    EXPECT_EQ(field.MultiSelect, expected[i].multi) << field.Name;
    EXPECT_EQ(field.Entries, expected[i].entries) << field.Name;
    // Nothing has been chosen yet, so the loaded value is empty, even for PERIOD, whose blank
    // entry has the key -1.
    EXPECT_EQ(settings.Values[field.Name].ToString(), "") << field.Name;
  }
}

// Now is fixed at noon on 15 March 2024, and period(3) must reach the query as 1 to 31 March, with
// no trace of the half day.
TEST_F(DataViewTest, OwnPeriodConditionsQueryTheDaysAroundToday) {
  SetNowForTests(EncodeDate(2024, 3, 15) + 0.5);
  Testing::TRunnerView& view = NewView("A");
  AddItem(view, "carteira.uf", MDModel::mtDim);
  AddSimple(view.Conditions(), "venda.data", 8, "period(3)");
  view.Open();
  // The fixed time is dropped as soon as the view has opened, ahead of the checks, so that it does
  // not carry over into other tests.
  SetNowForTests(std::nullopt);
  EXPECT_EQ(view.Seen.Conditions, "((venda.data >= '03/01/2024') AND (venda.data <= '03/31/2024'))");
  // The item keeps its own condition as it was stored.
  EXPECT_EQ(ConditionListText(view.Conditions()), "(venda.data between period(3))");
}

// Without conditions the default attribute is returned. With three, the one on carteira.uf is
// passed over and entrega.data wins over venda.Data because it was added later.
TEST_F(DataViewTest, TheDateAttributeIsTheLastTemplateConditionOnADate) {
  Testing::TRunnerView& view = NewView("A");
  EXPECT_EQ(view.GetDateAttribute(), "data.data.data");
  AddSimple(view.Template().Conditions, "venda.Data", 8, "period(3)");
  AddSimple(view.Template().Conditions, "carteira.uf", 0, "'SP'");
  AddSimple(view.Template().Conditions, "entrega.data", 8, "period(3)");
  EXPECT_EQ(view.GetDateAttribute(), "entrega.data");
}

}  // namespace
}  // namespace kuv::Reports
