/*
 * Checks the table's XML form from both sides: what a table writes must read back to the same
 * bytes, and hand-written, damaged or extreme text must either be read or end in an Exception.
 * Written and Read are the two directions that the tests combine, usually from one TTableHolder
 * into a second. FillTable gives a table its items and Decorate the optional parts, in that order.
 * After failed reads the tests go on using the table, because LoadFromXML keeps and lays out what
 * it had read.
 */
#include <gtest/gtest.h>

#include <random>

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_indicator_items.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/items/tables/md_table_sparkline_item.h"
#include "reports/items/tables/md_table_test_support.h"
#include "reports/model/md_sample_flows.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using Testing::FillTable;
using Testing::TTableHolder;

std::string Written(TMDTableLayout& table) { return SaveToXMLText(table, "table"); }

// The document is local and gone on return, so the tests look only at what the table itself has
// taken over.
void Read(TMDTableLayout& table, const std::string& text) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(text);
  table.LoadFromXML(xml.DocumentElement());
}

// A table with something in every part of its XML.
void Decorate(TMDTableLayout& table) {
  // The angle brackets and the ampersand have to be escaped on writing and restored on reading,
  // which the round trip then covers.
  table.Title().SetText("Vendas <por> regiao & loja");
  table.Title().SetWordWrap(true);
  table.Margins().SetLeft(4);
  table.Style(tsOddRows).SetBkColor(clSilver);
  table.GetBandBorderStyle(tbFooter).SetBorderRows(vlTrue);
  table.GetBandBorderStyle(tbHeader).SetBorderCols(vlFalse);
  // Takes the first item of cols, so the table must have been filled with at least one column
  // before Decorate is called.
  table.GetAreaList(acCols).GetTableItem(0)->TotalStyle().SetFontBold(vlTrue);
  table.GetAreaList(acCols).GetTableItem(0)->SetRegionWidth(trCorner, 77);
  MDModel::TMDCondition& condition = table.GetConditions()->AddCondition();
  condition.SetAttribute("clientes.uf");
  condition.SetComparison(MDModel::coIn);
  condition.SetValue("('SP','RJ')");
}

TEST(TableXml, AListAndACrossTableOnEachAxisWriteTheSameBytesAfterReading) {
  struct RoundCase {
    const char* Name;
    int32_t Rows;
    TMeasuresAxe Axe;
    TShowTotals Totals;
    int32_t Breaks;
  };
  // The list has no row items and the other two have two each, so the measures axis is tried both
  // ways with rows present. maRows and stBoth are not enough alone, which is why the last case
  // changes both.
  const RoundCase cases[] = {{"list", 0, maRows, stBoth, 1},
                             {"measures down", 2, maRows, stBoth, 2},
                             {"measures across", 2, maCols, stRows, 2}};
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableHolder table;
    FillTable(*table, 2, c.Rows, 2, 1);
    // Indicators as the designer adds them: with every size set (a read
    // gives zero sizes the cells size).
    for (const auto& [code, name] : {std::pair{acDataCols, "sparkline"}, std::pair{acData, "progress"}})
      static_cast<TMDTableLayoutItem*>(table->GetAreaList(code).AddNewOfClass(name))->SetAllSizes(100, 18);
    table->SetMeasuresAxe(c.Axe);
    table->SetShowTotals(c.Totals);
    for (int32_t i = 0; i < c.Breaks; ++i) AddFlowItem(table->AddBreak(), "quebra" + std::to_string(i), ftString);
    Decorate(*table);
    // Reading shares the control's width among the columns again.
    table->SetBounds(0, 0, 700, 100);
    const std::string first = Written(*table);
    TTableHolder copy;
    // The same 700 as the source, set before Read: LoadFromXML ends in UpdateColWidths, so another
    // width could give other column widths and with them other bytes.
    copy->SetBounds(0, 0, 700, 100);
    Read(*copy, first);
    // Equal bytes prove only that what is written is also read. The counts below look at the table
    // itself, past the XML.
    EXPECT_EQ(Written(*copy), first);
    EXPECT_EQ(copy->GetBreakCount(), c.Breaks);
    EXPECT_EQ(copy->Grid().RowCount, table->Grid().RowCount);
    EXPECT_EQ(copy->Grid().ColCount, table->Grid().ColCount);
  }
}

// Written by hand after the format: what a table without the optional
// parts reads as.
TEST(TableXml, MissingPartsReadAsTheFormatSays) {
  // Each setting starts away from the value expected after reading, and a break and items are put
  // in, so that the checks show missing parts being reset and not merely left at their defaults.
  TTableHolder table;
  table->SetStylesMode(tsmMatrix);
  table->SetHeaderVisible(false);
  table->HorizontalPaging = false;
  table->SetDistinctValues(false);
  table->AddBreak();
  FillTable(*table, 1, 0, 1, 0);
  Read(*table,
       "<table MeasuresAxe=\"1\">"
       "<data><item expression=\"sum(v)\"><pos width=\"90\" height=\"30\"/>"
       "<pos-table width_h=\"0\" height_h=\"7\"/></item></data>"
       "</table>");
  EXPECT_TRUE(table->HeaderVisible());
  EXPECT_TRUE(table->HorizontalPaging);
  EXPECT_TRUE(table->GetDistinctValues());
  EXPECT_FALSE(table->AutoWidth());  // a new table has it, a read one without the attribute not
  EXPECT_EQ(table->MeasuresAxe(), maCols);
  // The absent ShowTotals reads as 0, which is stBoth.
  EXPECT_EQ(table->ShowTotals(), stBoth);
  EXPECT_EQ(table->StylesMode(), tsmMatrix);  // not stored: stays as it was
  EXPECT_EQ(table->GetBreakCount(), 0);
  // FillTable had put one item here; the missing "cols" element emptied the list.
  EXPECT_EQ(table->GetAreaList(acCols).Count(), 0);
  EXPECT_EQ(table->GetConditions()->Count(), 0);
  // Empty because no text was ever set: a missing title element leaves the title alone.
  EXPECT_EQ(table->Title().Text(), "");
  TMDTableLayoutItem& item = *table->GetAreaList(acData).GetTableItem(0);
  // Zeros take the cells size; stored sizes stay.
  EXPECT_EQ(item.RegionWidth(trRowTotal), 90);
  // The _h pair of the item is width 0 and height 7, so the width above falls back to the 90 of
  // "pos" while the 7 is kept.
  EXPECT_EQ(item.RegionHeight(trRowTotal), 7);
  EXPECT_EQ(item.RegionWidth(trCorner), 90);
  EXPECT_EQ(item.RegionHeight(trColTotal), 30);
  EXPECT_EQ(item.RegionWidth(trTotals), 90);
  EXPECT_EQ(item.RegionHeight(trTotals), 30);
}

// The source is tsmMatrix both times. The copy keeps its own tsmMatrix, and the fresh table stays
// at tsmList, so neither takes the mode from the text.
TEST(TableXml, StylesModeIsNotStored) {
  TTableHolder table;
  table->SetStylesMode(tsmMatrix);
  TTableHolder copy;
  copy->SetStylesMode(tsmMatrix);
  Read(*copy, Written(*table));
  EXPECT_EQ(copy->StylesMode(), tsmMatrix);
  TTableHolder fresh;
  Read(*fresh, Written(*table));
  EXPECT_EQ(fresh->StylesMode(), tsmList);
}

// The comment inside the title splits its content into two text nodes, "Vendas" and "Mais", and
// only the first is taken. The style element standing before them does not count as text.
TEST(TableXml, TheTitleIsItsFirstTextNode) {
  TTableHolder table;
  Read(*table, "<table><title height=\"30\" alignment=\"3\"><style fontname=\"Arial\" fontcolor=\"clRed\" "
               "bkcolor=\"clNone\"/>Vendas<!-- c -->Mais</title></table>");
  EXPECT_EQ(table->Title().Text(), "Vendas");
  EXPECT_EQ(table->Title().Height, 30);
  EXPECT_EQ(table->Title().GetAlignment(), taRight);
  EXPECT_EQ(table->Title().Style().GetFontName(), "Arial");
  EXPECT_TRUE(table->HasTitle());
  // Without a title element the title stays.
  Read(*table, "<table/>");
  EXPECT_EQ(table->Title().Text(), "Vendas");
}

// Names other than the first three fall back to the plain item, so even "kpitable", which the KPI
// table writes for itself, comes back as TMDTableLayoutItem.
TEST(TableXml, OnlyThreeIndicatorClassesAreMadeAgain) {
  const std::pair<const char*, std::string> cases[] = {{"sparkline", "TMDTableLayoutSparklineItem"},
                                                       {"bulletgraph", "TMDTableLayoutBulletItem"},
                                                       {"progress", "TMDTableLayoutProgressItem"},
                                                       {"kpi", "TMDTableLayoutItem"},
                                                       {"kpitable", "TMDTableLayoutItem"},
                                                       {"", "TMDTableLayoutItem"}};
  for (const auto& [name, className] : cases) {
    SCOPED_TRACE(name);
    TTableHolder table;
    Read(*table, std::string("<table><datacols><item classname=\"") + name + "\"/></datacols></table>");
    EXPECT_EQ(table->GetAreaList(acDataCols).Item(0)->ClassName(), className);
  }
}

TEST(TableXml, SparklineListsAndTypes) {
  TTableHolder table;
  Read(*table,
       "<table><datacols><item classname=\"sparkline\" sparktype=\"x\">"
       "<values><item expression=\"sum(v)\"/><other expression=\"sum(w)\"/></values>"
       "<categories><item expression=\"tempo.mes\"/></categories></item></datacols></table>");
  auto& sparkline = dynamic_cast<TMDTableLayoutSparklineItem&>(*table->GetAreaList(acDataCols).Item(0));
  // "x" reads as 0 without an error, since the sparkline uses IntAttribute; the table's own
  // attributes go through XmlIntegerAttribute, which raises.
  EXPECT_EQ(sparkline.SparkType, 0);
  EXPECT_EQ(sparkline.IndicatorType, 0);
  EXPECT_EQ(sparkline.Section(ssSeries).Count(), 0);
  EXPECT_EQ(sparkline.Section(ssValues).Count(), 2);  // every child element is an item
  EXPECT_EQ(sparkline.Section(ssValues).Item(1)->ClassName(), "TMDTableLayoutSparklineSectionItem");
  // No series, one category and two values: 0 + 1 + 2.
  EXPECT_EQ(sparkline.GetCount(), 3);
  sparkline.SparkType = 2;
  sparkline.IndicatorType = 1;
  const std::string written = Written(*table);
  // Pins the order of the two attributes as well as their values, since they must stand side by
  // side.
  EXPECT_NE(written.find("indicatortype=\"1\" sparktype=\"2\""), std::string::npos);
}

TEST(TableXml, BreaksComeBackInTheirOrder) {
  TTableHolder table;
  AddFlowItem(table->AddBreak(), "loja", ftString);
  AddFlowItem(table->AddBreak(), "vendedor", ftString);
  const std::string text = Written(*table);
  // The first place of each expression in the text stands for the place of its break.
  const size_t loja = text.find("vendas.loja"), vendedor = text.find("vendas.vendedor");
  ASSERT_NE(loja, std::string::npos);
  EXPECT_LT(loja, vendedor);
  TTableHolder copy;
  Read(*copy, text);
  ASSERT_EQ(copy->GetBreakCount(), 2);
  EXPECT_EQ(copy->GetBreak(0).Items().Item(0)->GetExpression(), "vendas.loja");
  EXPECT_EQ(copy->GetBreak(1).Items().Item(0)->GetExpression(), "vendas.vendedor");
  // A break made while reading must point to the table that read it, not to the one that wrote the
  // text.
  EXPECT_EQ(copy->GetBreak(1).Table(), copy.table);
}

TEST(TableXml, TheKPITableWritesItsKPIName) {
  TMDTableLayoutList list;
  auto* kpiTable = new TMDTableLayoutKPITable(list);
  // The list takes the item over, so the test does not delete it and keeps only a reference for
  // the calls below.
  list.Add(kpiTable);
  TMDTableLayoutKPITable& item = *kpiTable;
  const std::string text = SaveToXMLText(item, "item");
  EXPECT_NE(text.find("kpiname=\"\""), std::string::npos);
  EXPECT_NE(text.find("classname=\"kpitable\""), std::string::npos);
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory("<item kpiname=\"margem\"/>");
  // Naming a KPI needs the list's universe.
  try {
    item.LoadFromXML(xml.DocumentElement());
    // Reached only when the load did not raise, which is a failure here.
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Universe is not defined.");
  }
}

// Covers duplicated elements and attributes that are no integers, on the table itself and deeper
// down in an item. The whole message is compared, so its wording is part of the test.
TEST(TableXml, BadContentRaisesTheReadersMessages) {
  const std::pair<const char*, std::string> cases[] = {
      {"<table><title/><title/></table>", "Found more than one node with name:title"},
      {"<table autowidth=\"sim\"/>", std::string("O atributo autowidth do elemento table não tem um valor inteiro válido: sim"_w)},
      {"<table><cols/><cols/></table>", "Found more than one node with name:cols"},
      {"<table><cols><item><pos-total width=\"w\"/></item></cols></table>",
       std::string("O atributo width do elemento pos-total não tem um valor inteiro válido: w"_w)},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    TTableHolder table;
    try {
      Read(*table, text);
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), message);
    }
    // Stands outside the try, so an exception while writing a half-read table fails the test.
    Written(*table);  // what was read stays usable
  }
}

TEST(TableXml, DamagedTablesEndInAMessageOrAreRead) {
  TTableHolder table;
  FillTable(*table, 2, 2, 2, 1);
  table->GetAreaList(acDataCols).AddNewOfClass("sparkline");
  AddFlowItem(table->AddBreak(), "loja", ftString);
  Decorate(*table);
  const std::string bytes = Written(*table);
  // A fixed seed gives the same sequence of numbers on each run, so a failing round can be
  // repeated.
  std::mt19937 random(20261215);
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    TTableHolder copy;
    try {
      // Only Exception is accepted as an answer to damaged bytes; another type would escape the
      // catch and fail the test.
      Read(*copy, test::MutateBytes(bytes, random));
    } catch (const Exception&) {
      ++failures;
    }
    Written(*copy);
    copy->UpdateLayout();
    // Asks for each cell in the grid, because a table can be read without complaint and still
    // break when its cells are worked out.
    for (int32_t row = 0; row < copy->RowCount(); ++row)
      for (int32_t col = 0; col < copy->ColCount(); ++col) copy->GetCellInfo(col, row, 1);
  }
  // At least one of the 300 rounds must have raised, or the mutations would not be testing the
  // error path.
  EXPECT_GT(failures, 0);
}

TEST(TableXml, HostileValuesEndInAMessageOrAreRead) {
  TTableHolder table;
  FillTable(*table, 2, 1, 2, 1);
  AddFlowItem(table->AddBreak(), "loja", ftString);
  const std::string bytes = Written(*table);
  // Empty, negative, not a number, beyond 32 bits, the two limits of int32_t, and 7, which is a
  // valid integer but past the last MeasuresAxe. With ten attributes this makes 80 texts.
  const char* values[] = {"", "-1", "x", "99999999999", "2147483647", "-2147483648", "7", "1e3"};
  const char* attributes[] = {"MeasuresAxe=\"", "ShowTotals=\"", "width=\"", "height=\"", "width_h=\"",
                              "height_c=\"", "alignment=\"", "showtotals=\"", "classname=\"", "autowidth=\""};
  for (const char* attribute : attributes)
    for (const char* value : values) {
      SCOPED_TRACE(std::string(attribute) + value);
      std::string text = bytes;
      // Takes the first match only, and case counts: "ShowTotals" and "showtotals" are two
      // different attributes.
      const size_t at = text.find(attribute);
      ASSERT_NE(at, std::string::npos);
      const size_t start = at + std::string(attribute).size();
      // Replaces what stands between the quotes: start is just after the opening one, and the
      // length runs to the next. MeasuresAxe="0" with the value 7 becomes MeasuresAxe="7".
      text.replace(start, text.find('"', start) - start, value);
      TTableHolder copy;
      try {
        Read(*copy, text);
      } catch (const Exception&) {
      }
      // Whether the read raised or not, the table must still write itself and answer for its
      // cells.
      Written(*copy);
      for (int32_t row = 0; row < copy->RowCount(); ++row)
        for (int32_t col = 0; col < copy->ColCount(); ++col) copy->GetCellInfo(col, row, 2);
    }
}

}  // namespace
}  // namespace kuv::Reports
