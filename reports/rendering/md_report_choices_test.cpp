// The break-choice field of a table, switching breaks from its value, and
// stored customisations laid over parameter definitions.
#include <gtest/gtest.h>

#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/xml_registry.h"
#include "reports/rendering/md_apply_customizations.h"
#include "reports/rendering/md_break_choices.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/com_string.h"

namespace kuv::Reports {
namespace {

// Builds tables from plain caption lists and reads back which of their breaks are on, so a test
// can state a whole table in one line.
class BreakChoices : public Testing::ReportItemsTest {
 protected:
  // A table named Vendas with one break per caption list.
  TMDTableLayout& Table(std::initializer_list<std::vector<std::string>> breaks) {
    TMDTableLayout& table = NewItem<TMDTableLayout>("base.table");
    table.SetName("Vendas");
    for (const auto& captions : breaks) {
      TMDTableBreak& tableBreak = table.AddBreak();
      // Captions of one list become items of a single break: {"UF", "Cidade"} is one break over
      // two items, not two breaks.
      for (const std::string& caption : captions) tableBreak.Items().AddNew()->SetCaption(caption);
    }
    return table;
  }
  std::vector<bool> InForce(TMDTableLayout& table) {
    std::vector<bool> on;
    // One entry per break in table order, so a single vector comparison covers the breaks that
    // should be off as well as those left on.
    for (int32_t b = 0; b < table.GetBreakCount(); ++b) on.push_back(table.GetBreak(b).InForce());
    return on;
  }
};

// The comma shows only from three captions on; with two, the "e" alone joins them, and a single
// caption stands bare.
TEST_F(BreakChoices, LabelsJoinCaptionsWithCommasAndEBeforeTheLast) {
  TMDTableLayout& table = Table({{"UF"}, {"UF", "Cidade"}, {"UF", "Cidade", "Bairro"}});
  EXPECT_EQ("UF", BreakChoiceLabel(table.GetBreak(0)));
  EXPECT_EQ("UF e Cidade", BreakChoiceLabel(table.GetBreak(1)));
  EXPECT_EQ("UF, Cidade e Bairro", BreakChoiceLabel(table.GetBreak(2)));
}

TEST_F(BreakChoices, FieldListsEachBreakAndTakesItsPositionFromTheRule) {
  TMDTableLayout& table = Table({{"UF"}, {"Cidade", "Bairro"}});
  // Two fields exist before the call. FieldsBefore gives the new one their count, 2, and
  // CountingItself adds the field itself, 3. The definitions are built anew in each round, so both
  // start from the same two.
  for (auto [rule, order] : {std::pair{TBreakFieldPosition::FieldsBefore, 2},
                             std::pair{TBreakFieldPosition::CountingItself, 3}}) {
    TKUVSymbolDefs defs;
    defs.AddSymbol("UF");
    defs.AddSymbol("ANO");
    TKUVSymbolDef* field = AddBreakChoiceField(defs, table, rule);
    ASSERT_NE(nullptr, field);
    // The name is how a run finds the field again for its table, so it has to follow from the
    // table's name alone.
    EXPECT_EQ("Vendas_breaks", field->Name());
    EXPECT_EQ('A', field->DataType());
    EXPECT_EQ(1024, field->Size());
    EXPECT_EQ("Quebrar por:", field->GetCaption());
    EXPECT_EQ(1, field->Flags);
    EXPECT_EQ("Quebras", field->GetGroupName());
    EXPECT_EQ(6, field->EditorKind);
    EXPECT_EQ(order, field->Order);
    // The stored value is the break's zero-based index and the shown text is its label; the same
    // indexes come back in the value given to ApplyBreakChoices.
    EXPECT_EQ("list:'0','UF';'1','Cidade e Bairro';", field->LookupSource);
    EXPECT_EQ(3, defs.Count());
  }
}

TEST_F(BreakChoices, TableWithoutBreaksAddsNoField) {
  TKUVSymbolDefs defs;
  // A null return goes with untouched definitions, so a caller need not remove anything.
  EXPECT_EQ(nullptr, AddBreakChoiceField(defs, Table({}), TBreakFieldPosition::FieldsBefore));
  EXPECT_EQ(0, defs.Count());
}

TEST_F(BreakChoices, ValueKeepsTheListedBreaksOnAndAnEmptyListKeepsAll) {
  TMDTableLayout& table = Table({{"UF"}, {"Cidade"}, {"Bairro"}});
  // The first and last characters are dropped whatever they are, and the rest is read as a quoted
  // list. An empty list keeps every break on, but a list that matches no break, such as '7' in a
  // table of three, switches them all off.
  const struct {
    const char* value;
    std::vector<bool> on;
  } cases[] = {
      {"", {true, true, true}},
      {"()", {true, true, true}},
      {"('1')", {false, true, false}},
      {"x'0','2'x", {true, false, true}},
      {"'1'", {false, true, false}},  // the quotes are the dropped characters; 1 stays a bare item
      {"('7')", {false, false, false}},
      {"(abc)", {false, false, false}},
  };
  // One table serves all the cases, so each call must also switch breaks back on: after "('1')"
  // the next case needs breaks 0 and 2 again.
  for (const auto& c : cases) {
    ApplyBreakChoices(table, c.value);
    EXPECT_EQ(c.on, InForce(table)) << c.value;
  }
}

TEST(Customizations, StoredEntriesSetFlagsCaptionOrderAndGroup) {
  TKUVSymbolDefs defs;
  TKUVSymbolDef& uf = defs.AddSymbol("UF");
  uf.Flags = 0x01;
  uf.SetCaption("UF");
  uf.Order = 1;
  TKUVSymbolDef& ano = defs.AddSymbol("ANO");
  ano.Flags = 0x01 | 0x80;
  ano.SetCaption("Ano");
  ano.Order = 2;
  const IntfPtr<IRegistry> registry(new TXMLRegistry());
  // The path is the one later passed to ApplyCustomizations; the entries below it are named by
  // field, a dot and the property.
  registry->OpenKey(2, "relatorio.params");
  for (auto [name, value] : {std::pair{"UF.VISIBLE", "0"}, {"UF.NOTNULL", "1"}, {"UF.READONLY", "1"},
                             {"UF.FIELDLABEL", "Estado"}, {"UF.ORDER", "5"}, {"UF.GROUPNAME", "Local"}})
    registry->WriteValue(name, StrToIString(value).get());
  // The key is closed before the entries are read back, as the call below finds them by path.
  registry->CloseKey(true);

  ApplyCustomizations(defs, "relatorio.params", registry);

  // VISIBLE "0" has cleared 0x01, while NOTNULL and READONLY together have added 0x10 and 0x80.
  EXPECT_EQ(0x10 | 0x80, uf.Flags);
  EXPECT_EQ("Estado", uf.GetCaption());
  EXPECT_EQ(5, uf.Order);
  EXPECT_EQ("Local", uf.GetGroupName());
  // No entry names ANO, so its flags, caption and order must come through unchanged.
  EXPECT_EQ(0x01 | 0x80, ano.Flags);
  EXPECT_EQ("Ano", ano.GetCaption());
  EXPECT_EQ(2, ano.Order);
}

}  // namespace
}  // namespace kuv::Reports
