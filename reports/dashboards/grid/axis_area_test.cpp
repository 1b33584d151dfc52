// Areas and columns of the grid panes: minimum widths and cell kinds by
// data type, width and design width, case-insensitive lookup, measure
// columns and their captions, and the layout element written and read back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/grid/axis_area.h"
#include "reports/dashboards/grid/cube_grid.h"
#include "reports/dashboards/grid/cube_grid_pane.h"
#include "reports/dashboards/grid/header_pane_layout.h"

namespace kuv {
namespace {

// Listed as the first base so that Grid is built before TCubeGridPane's constructor receives it
// and is destroyed after the pane is gone. As a plain member it would come to life too late.
struct TGridHolder {
  TkuvCubeGrid Grid;
};

// Counts the changes its areas report and initialises columns to a width.
class TCountingPane : private TGridHolder, public TCubeGridPane {
 public:
  TCountingPane() : TCubeGridPane(TGridHolder::Grid) {}
  int Changes = 0;
  void AreaChanged(TCubeGridAxisArea&) override { ++Changes; }
  void InitializeColumn(TCubeGridAxisColumn& column) override {
    // Only an unsized column gets 60, so a width read from a layout survives. Initialize sets its
    // flag after this call, so the 60 becomes the design width as well.
    if (column.Width() == 0) column.SetWidth(60);
  }
};

TEST(AxisColumn, MinWidthAndCellKindFollowTheDataType) {
  struct Case {
    char type;
    int32_t minWidth, cellKind;
  } cases[] = {{'B', 19, 2}, {'D', 80, 2}, {'H', 8, 2}, {'T', 19, 2}, {'M', 0, 1},
               {'N', 0, 1},  {'S', 0, 0},  {'I', 0, 0}, {0, 0, 0}};
  // The area has no pane, so only the column's own rules decide the sizes. The loop also adds nine
  // columns that share one name, which AddColumn accepts.
  TCubeGridAxisArea area(nullptr, 0);
  for (const Case& c : cases) {
    TCubeGridAxisColumn& column = area.AddColumn("F");
    column.SetDataType(c.type);
    EXPECT_EQ(column.MinWidth(), c.minWidth) << c.type;
    EXPECT_EQ(column.CellKind(), c.cellKind) << c.type;
  }
}

TEST(AxisColumn, WidthKeepsTheMinimumAndTheDesignWidthUntilInitialised) {
  TCountingPane pane;
  TCubeGridAxisArea area(&pane, 0);
  TCubeGridAxisColumn& date = area.AddColumn("DATA");
  date.SetDataType('D');
  // The request of 5 is raised to the minimum of 80 for 'D', while the design width records the 5
  // as asked.
  date.SetWidth(5);
  EXPECT_EQ(date.Width(), 80);
  EXPECT_EQ(date.DesignWidth(), 5);
  EXPECT_EQ(area.TotalWidth(), 80);

  TCubeGridAxisColumn& text = area.AddColumn("UF");
  text.SetWidth(10);
  // Type 'T' widens the column from 10 to 19 and 'D' then from 19 to 80. With the 80 of the first
  // column the area's total is 160.
  text.SetDataType('T');
  text.SetDataType('D');  // a wider minimum widens, and the area's total follows
  EXPECT_EQ(text.Width(), 80);
  EXPECT_EQ(area.TotalWidth(), 160);

  // The pane finds a width of 80 and leaves it. From here on SetWidth changes the current width
  // only.
  text.Initialize();
  text.SetWidth(120);
  EXPECT_EQ(text.DesignWidth(), 10);  // after initialisation the design width stays

  // The current width changes nothing, even below the minimum.
  TCubeGridAxisColumn narrow(area);
  // This column reports to the area but is not in its list. Type 'B' widens it from 5 to 19.
  // Assign then gives that 19 to a 'D' column without copying the type, which leaves the target
  // below its own minimum of 80.
  narrow.SetWidth(5);
  narrow.SetDataType('B');
  TCubeGridAxisColumn& target = area.AddColumn("X");
  target.SetDataType('D');
  target.Assign(narrow);
  // Read after Assign, which reports a change itself, so that the comparison below covers SetWidth
  // alone.
  const int changes = pane.Changes;
  target.SetWidth(19);  // 19 is what Assign gave it
  EXPECT_EQ(target.Width(), 19);
  EXPECT_EQ(pane.Changes, changes);
}

TEST(AxisArea, FindsColumnsIgnoringAsciiCaseAndRecalculatesOnEveryChange) {
  TCountingPane pane;
  TCubeGridAxisArea area(&pane, 1);
  area.AddColumn("AMOUNT").SetWidth(30);
  // Inserted at 0, in front of AMOUNT, which moves to index 1. The widths 20 and 30 add up to 50,
  // and taking "Ano" out again leaves 30.
  area.InsertColumn(0, "Ano").SetWidth(20);
  ASSERT_NE(area.FindColumn("amount"), nullptr);
  EXPECT_EQ(area.FindColumn("amount")->FieldName, "AMOUNT");
  EXPECT_EQ(area.IndexOfColumn("ANO"), 0);
  EXPECT_FALSE(area.ContainsColumn("mes"));
  EXPECT_EQ(area.TotalWidth(), 50);
  std::unique_ptr<TCubeGridAxisColumn> taken = area.ExtractColumn(0);
  EXPECT_EQ(taken->FieldName, "Ano");
  EXPECT_EQ(area.TotalWidth(), 30);
  // One column is left, so 0 and 1 are the indexes an insert accepts. The column must still be at
  // 0 after the failed call.
  EXPECT_THROW(area.InsertColumn(5, "Z"), Exception);
  EXPECT_EQ(area.Columns(0).Index(), 0);
  try {
    area.MeasureColumns(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
  // The right and bottom edges lie outside the column: 39, 19 is the last point inside and x = 40
  // already misses. The hit's Area is the number 1 given to the area's constructor.
  area.Columns(0).Bounds = {0, 0, 40, 20};
  TAreaHit hit;
  ASSERT_TRUE(area.ColumnAt(39, 19, hit));
  EXPECT_EQ(hit.Index, 0);
  EXPECT_EQ(hit.Area, 1);
  EXPECT_FALSE(area.ColumnAt(40, 5, hit));
  const int before = pane.Changes;
  area.Clear();
  EXPECT_EQ(pane.Changes, before + 1);
  EXPECT_EQ(area.TotalWidth(), 0);
}

TEST(AxisArea, MeasureColumnsCopyTheirMeasuresAndNameTheirCaption) {
  TCubeGridAxisArea area(nullptr, 1);
  TCubeGridAxisFactColumn& two = area.AddMeasureColumn("Valor");
  two.AddMeasure("Valor").MeasureIndex = 0;
  two.AddMeasure("Quantidade").MeasureIndex = 1;
  TCubeGridAxisFactColumn& one = area.AddMeasureColumn("Custo");
  one.AddMeasure("Custo");
  // Assign drops the measure "Custo" and copies both measures of the source with their indexes 0
  // and 1. The column keeps its own field name.
  one.Assign(two);
  ASSERT_EQ(one.MeasureCount(), 2);
  EXPECT_EQ(one.Measures(1).FieldName, "Quantidade");
  EXPECT_TRUE(one.IsMultiMeasure());
  EXPECT_NE(one.FindMeasure("quantidade"), nullptr);
  // Assigning a column to itself must return before the measures are cleared, or both would be
  // lost.
  one.Assign(one);
  EXPECT_EQ(one.MeasureCount(), 2);
  std::vector<std::pair<std::string, int32_t>> list;
  one.ListMeasures(list);
  EXPECT_EQ(list, (std::vector<std::pair<std::string, int32_t>>{{"Valor", 0}, {"Quantidade", 1}}));

  auto caption = [](const std::string& name) { return "caption of " + name; };
  EXPECT_EQ(MeasureColumnCaption(one, caption), "Valores");
  TCubeGridAxisFactColumn& single = area.AddMeasureColumn("Valor");
  single.AddMeasure("Valor");
  EXPECT_EQ(MeasureColumnCaption(single, caption), "caption of Valor");
  // Graph is tested before the measure count, so the column's own caption wins although it has
  // exactly one measure.
  single.Graph = true;
  single.SetCaption(std::string("Tendência"_w));
  EXPECT_EQ(MeasureColumnCaption(single, caption), std::string("Tendência"_w));

  TCubeGridAxisArea copy(nullptr, 1);
  copy.CopyColumnsFrom(area);
  // All three columns arrive, including the two that share the name "Valor": copying does not
  // merge equal names.
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_FALSE(copy.IsMeasure(0));  // copies are plain columns
  EXPECT_TRUE(copy.Columns(0).Initialized());
}

// Loads the text into the caller's document and returns its root. The document stays with the
// caller, so it is still there while the returned element is read.
MDModel::TXmlElement Parse(MDModel::TxpObjModelEx& dom, const std::string& text) {
  dom.LoadMemory(text);
  return dom.DocumentElement();
}

TEST(AxisAreaLayout, WritesAndReadsTheFieldsOfAnArea) {
  TCountingPane pane;
  TCubeGridAxisArea area(&pane, 1);
  TCubeGridAxisColumn& column = area.AddColumn("UF");
  column.SetCaption("Estado");
  column.SetWidth(70);
  column.SetHeight(21);
  MDModel::TxpObjModelEx dom;
  MDModel::TXmlElement element = dom.NewDocument("area");
  area.SaveToXML(element);
  EXPECT_EQ(dom.SaveToString(),
            "<?xml version=\"1.0\"?>\n<area type=\"1\"><fields><field name=\"UF\" caption=\"Estado\" width=\"70\" "
            "height=\"21\"/></fields></area>\n");

  TCubeGridAxisArea read(&pane, 1);
  // The new area sees the width and height before its column is initialised, so 70 and 21 become
  // the design sizes too. The pane then leaves the 70 alone, as it is not 0.
  read.LoadFromXML(Parse(dom, dom.SaveToString()));
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Columns(0).Caption(), "Estado");
  EXPECT_EQ(read.Columns(0).Width(), 70);
  EXPECT_EQ(read.Columns(0).DesignWidth(), 70);
  EXPECT_EQ(read.Columns(0).DesignHeight(), 21);
  EXPECT_TRUE(read.Columns(0).Initialized());
}

TEST(AxisAreaLayout, EveryChildOfFieldsIsAPlainColumn) {
  TCountingPane pane;
  MDModel::TxpObjModelEx dom;
  TCubeGridAxisArea area(&pane, 1);
  // The middle child has another tag and still becomes a plain column. Its width 'x' and the
  // missing width of "Valor" both read as 0, which lets the pane set 60, while the 40 of "UF" is
  // kept.
  area.LoadFromXML(Parse(dom,
                         "<area type='1'><fields><field name='Valor'/><measure name='Quantidade' width='x'/>"
                         "<field name='UF' width='40'/></fields></area>"));
  ASSERT_EQ(area.Count(), 3);
  EXPECT_FALSE(area.IsMeasure(0));
  EXPECT_EQ(area.Columns(1).FieldName, "Quantidade");
  EXPECT_EQ(area.Columns(1).Width(), 60);  // not a number reads 0; the pane's initialisation sized it
  EXPECT_EQ(area.Columns(2).Width(), 40);

  // An area without a "fields" child is valid and stays empty. A second "fields" child raises
  // instead of being merged or ignored.
  TCubeGridAxisArea none(&pane, 0);
  none.LoadFromXML(Parse(dom, "<area type='0'/>"));
  EXPECT_EQ(none.Count(), 0);
  try {
    none.LoadFromXML(Parse(dom, "<area><fields/><fields/></area>"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Found more than one node with name:fields");
  }
}

// Random damage to a layout: it loads or raises one of the system's errors.
TEST(AxisAreaLayout, DamagedLayoutsLoadOrRaiseNeverCrash) {
  const std::string good =
      "<area type='1'><fields><field name='Valor' caption='V' width='70' height='21'/>"
      "<field name='UF'/></fields></area>";
  // The fixed seed makes each run damage the layout in the same way, so a failing round can be
  // repeated.
  std::mt19937 random(81);
  TCountingPane pane;
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // Needs a text that is not empty, since the remainder by a size of 0 is undefined. The
      // refill with "<" at the end of the loop keeps this true for the next edit.
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        // Removes one to eight bytes; erase stops at the end of the text when fewer are left.
        case 1: text.erase(at, 1 + random() % 8); break;
        // Copies up to 12 bytes from elsewhere in the same text, which can double tags or
        // attributes.
        default: text.insert(at, text.substr(random() % text.size(), 12)); break;
      }
      if (text.empty()) text = "<";
    }
    try {
      MDModel::TxpObjModelEx dom;
      // Document and area are new in each round, so columns left by a load that raised cannot
      // affect the next one. Only the system's Exception is caught: an exception of another type
      // fails the test.
      TCubeGridAxisArea area(&pane, 1);
      area.LoadFromXML(Parse(dom, text));
    } catch (const Exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

TEST(HeaderPaneLayout, WritesOnlyAreasWithColumnsAndReadsTheDetailLevelOnly) {
  std::vector<std::unique_ptr<TCubeGridAxisArea>> areas;
  // The areas are created in the order of their kinds, so areas[1] is the area of type 1. It is
  // the only one given a column, and so the only one written, with its empty caption and height 0
  // included.
  for (uint8_t kind = 0; kind < 6; ++kind) areas.push_back(std::make_unique<TCubeGridAxisArea>(nullptr, kind));
  areas[1]->AddColumn("Valor").SetWidth(50);
  MDModel::TxpObjModelEx dom;
  SaveHeaderPaneLayout(dom.NewDocument("rows"), 2, -1, areas);
  EXPECT_EQ(dom.SaveToString(),
            "<?xml version=\"1.0\"?>\n<rows orientation=\"2\" detaillevel=\"-1\"><areas><area type=\"1\"><fields>"
            "<field name=\"Valor\" caption=\"\" width=\"50\" height=\"0\"/></fields></area></areas></rows>\n");
  // A missing, empty or non-numeric level reads as -1, the same value that was written above for
  // the pane. An explicit 0 must stay distinct from these.
  struct Case {
    const char* xml;
    int32_t level;
  } cases[] = {{"<rows detaillevel='2'/>", 2}, {"<rows/>", -1}, {"<rows detaillevel='dois'/>", -1},
               {"<rows detaillevel=''/>", -1}, {"<rows detaillevel='0'/>", 0}};
  for (const Case& c : cases) {
    dom.LoadMemory(c.xml);
    EXPECT_EQ(ReadDetailLevel(dom.DocumentElement()), c.level) << c.xml;
  }
}

}  // namespace
}  // namespace kuv
