/*
 * Checks how the reader turns a definition into a display entry: flags, hints, labels, lookup
 * widths and names, and the order and effect of its hooks. Each test adds definitions to the
 * fixture's collection, sets the properties it needs and calls Read. It then compares the returned
 * entry and, where Read writes back, the definition too. A hook that a test does not assign stays
 * empty, which Read must accept.
 */
#include "client/methodframe/field_info_reader.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv {
namespace {

// gtest builds a new fixture for each test, so neither hooks nor definitions carry over from one
// test to the next.
class FieldInfoReaderTest : public ::testing::Test {
 protected:
  // Flags is overwritten with the visible bit alone, so a test that needs other bits sets the
  // whole value afterwards. A size of 0 is the default for types whose size does not matter to the
  // test.
  TKUVSymbolDef& Def(const std::string& name, char type, int size = 0) {
    TKUVSymbolDef& def = defs_.AddSymbol(name);
    def.SetDataType(type);
    def.SetSize(static_cast<uint16_t>(size));
    def.Flags = kSymbolVisible;
    return def;
  }

  TKUVSymbolDefs defs_{kParameterKind};
  TFieldInfoReader reader_;
};

TEST_F(FieldInfoReaderTest, FlagsKindAndSlotsOfTheDefinition) {
  TKUVSymbolDef& def = Def("SITUACAO", 'A', 10);
  def.Flags = kSymbolVisible | kSymbolRequired | kSymbolReadOnly | 0x0800;
  def.EditorKind = 4;
  // The key stands in lower case on the second CR LF line and its value holds another "=", which
  // covers the line search, the case-blind match and the cut after the first "=".
  def.AuxText = "LIBNAME=vendas\r\nvisible=ATIVOS = 1\r\n";
  def.EnabledExpression = "VALOR > 0";
  def.Order = 7;
  def.Mask = "*";
  def.SetGroupName("Filtros");
  def.SetGroupStyle(1);

  TFieldInfo info = reader_.Read(def);
  EXPECT_EQ(6, info.Kind);  // kind 4 is shown as a popup check list
  EXPECT_EQ(1, info.Visible);
  EXPECT_EQ(1, info.DefinedVisible);
  EXPECT_EQ(1, info.Required);
  EXPECT_EQ(1, info.ReadOnly);
  EXPECT_EQ(1, info.KeepCase);
  EXPECT_EQ(0, info.GroupToggle);
  EXPECT_EQ(1, info.HasLabel);
  EXPECT_EQ("ATIVOS = 1", info.VisibleExpression);
  EXPECT_EQ(def.AuxText, info.Options);
  EXPECT_EQ("VALOR > 0", info.EnabledExpression);
  EXPECT_EQ(7, info.Order);
  EXPECT_EQ("*", info.Mask);
  EXPECT_EQ("Filtros", info.GroupName);
  EXPECT_EQ(1, info.GroupStyle);
  EXPECT_EQ("Situacao", info.Caption);
}

// The hook answers true, yet Visible ends as 0 because Read applies the toggle bit last.
// DefinedVisible stays 1 since it was copied before the hook ran.
TEST_F(FieldInfoReaderTest, GroupToggleFieldIsNeverShownEvenWhenAHookShowsIt) {
  TKUVSymbolDef& def = Def("ABERTO", 'B');
  def.Flags = kSymbolVisible | 0x0004;
  reader_.OnGetVisible = [](const std::string&, bool& visible) { visible = true; };
  TFieldInfo info = reader_.Read(def);
  EXPECT_EQ(1, info.GroupToggle);
  EXPECT_EQ(0, info.Visible);
  EXPECT_EQ(1, info.DefinedVisible);
}

TEST_F(FieldInfoReaderTest, HintForms) {
  struct Case {
    const char* hint;
    uint8_t inlineHint, isExpression;
    const char* expression;
  };
  for (const Case& c : {Case{"<$>Informe o período", 1, 0, ""}, Case{"=SELF + ' dias'", 0, 1, "SELF + ' dias'"},
                        Case{"texto", 0, 0, ""}}) {
    // The growing count gives each definition its own name within the shared collection.
    TKUVSymbolDef& def = Def(std::string("H") + std::to_string(defs_.Count()), 'A', 5);
    def.Hint = c.hint;
    TFieldInfo info = reader_.Read(def);
    EXPECT_EQ(c.inlineHint, info.InlineHint) << c.hint;
    EXPECT_EQ(c.isExpression, info.HintIsExpression) << c.hint;
    EXPECT_EQ(c.expression, info.HintExpression) << c.hint;
    // The full hint is kept in every form, with its "<$>" or "=" mark; only HintExpression drops
    // the leading "=".
    EXPECT_EQ(c.hint, info.Hint);
  }
}

TEST_F(FieldInfoReaderTest, LabelIsLeftOutForCustomEditorsAndEmbeddedRecords) {
  reader_.HasCustomEditor = [](const std::string& name) { return name == "EDITOR"; };
  EXPECT_EQ(0, reader_.Read(Def("EDITOR", 'A', 5)).HasLabel);
  // These are the kinds for which Read leaves out the label of a record field; kind 6 below lies
  // outside the set and keeps it.
  for (uint8_t kind : {0, 1, 2, 3, 8}) {
    TKUVSymbolDef& def = Def("REC" + std::to_string(kind), 'R');
    def.EditorKind = kind;
    EXPECT_EQ(0, reader_.Read(def).HasLabel) << int(kind);
  }
  TKUVSymbolDef& popup = Def("REC6", 'R');
  popup.EditorKind = 6;
  EXPECT_EQ(1, reader_.Read(popup).HasLabel);
}

// The second Read starts with the bit already set by the first, so the test proves that a hook can
// clear the flag as well as set it.
TEST_F(FieldInfoReaderTest, RequiredIsWrittenBackAfterTheHooks) {
  TKUVSymbolDef& def = Def("DATA_INI", 'D');
  reader_.OnGetFieldInfo = [](TFieldInfo& info) { info.Required = 1; };
  reader_.Read(def);
  EXPECT_TRUE(def.Flags & kSymbolRequired);
  reader_.OnGetFieldInfo = [](TFieldInfo& info) { info.Required = 0; };
  reader_.Read(def);
  EXPECT_FALSE(def.Flags & kSymbolRequired);
}

// The widths are 1 plus the longest caption: "abc" gives 4 and "Fechado" gives 8. The upper-case
// "LIST:" shows that the prefix ignores case. A "prnlist:" text is not parsed and takes the fixed
// 50.
TEST_F(FieldInfoReaderTest, FixedListWidths) {
  struct Case {
    const char* lookup;
    int32_t width;
  };
  for (const Case& c : {Case{"list:'1','SP';'2','abc';'3','R'", 4}, Case{"LIST:'a','Aberto'; 'b','Fechado'", 8},
                        Case{"prnlist:'1','x'", 50}}) {
    TKUVSymbolDef& def = Def(std::string("L") + std::to_string(defs_.Count()), 'A', 2);
    def.LookupSource = c.lookup;
    TFieldInfo info = reader_.Read(def);
    EXPECT_EQ(c.width, info.LookupWidth) << c.lookup;
    EXPECT_EQ(0, info.LookupCodeWidth);
    EXPECT_EQ(1, info.FixedList);
    EXPECT_EQ(1, info.HasLookup);
    EXPECT_EQ(c.lookup, info.LookupName);
  }
}

TEST_F(FieldInfoReaderTest, UnknownLookupGetsDefaultWidthsAndWritesItsFieldsBack) {
  TKUVSymbolDef& def = Def("UF", 'A', 2);
  def.LookupSource = "ListaUF";
  def.LookupDisplay = "NOME";
  // The definition has no code field, so the width of 15 and the written-back "SIGLA" both show
  // that lookups are resolved after the hooks.
  reader_.OnGetFieldInfo = [](TFieldInfo& info) { info.LookupCodeField = "SIGLA"; };
  TFieldInfo info = reader_.Read(def);
  EXPECT_EQ(60, info.LookupWidth);
  EXPECT_EQ(15, info.LookupCodeWidth);
  EXPECT_EQ(0, info.FixedList);
  EXPECT_EQ("SIGLA", def.LookupCode);
  EXPECT_EQ("ListaUF", info.LookupName);

  TKUVSymbolDef& noCode = Def("UF2", 'A', 2);
  noCode.LookupSource = "ListaUF";
  // Assigning nullptr empties the hook; without a code field the code width stays 0 instead of 15.
  reader_.OnGetFieldInfo = nullptr;
  EXPECT_EQ(0, reader_.Read(noCode).LookupCodeWidth);
}

// The first definition sets no record type, so its lookup is found through the library of
// "teste.Pedido". The second one has a record type, whose library is tried before the view's.
TEST_F(FieldInfoReaderTest, LookupNamesAreQualifiedByRecordTypeThenByTheViewsLibrary) {
  test::TRulesTestInterfacesScope interfaces;
  reader_.ViewTransaction = "teste.Pedido";
  TKUVSymbolDef& byView = Def("ITEM", 'A', 10);
  byView.LookupSource = "Item";
  byView.LookupDisplay = "PRODUTO";
  byView.LookupCode = "QUANTIDADE";
  TFieldInfo info = reader_.Read(byView);
  EXPECT_EQ("teste.Item", info.LookupName);
  EXPECT_EQ("teste.Item", byView.LookupSource);
  EXPECT_EQ(10, info.LookupWidth);  // the display field's size
  // The 0 is the size of QUANTIDADE in the results replacing the default; a field missing there
  // would have left 15.
  EXPECT_EQ(0, info.LookupCodeWidth);

  // This view library cannot supply the lookup, so "teste.Pedido" can come only from the record
  // type "teste.Item".
  reader_.ViewTransaction = "outra.Coisa";
  TKUVSymbolDef& byRecord = Def("ITENS", 'R');
  byRecord.SetTypeName("teste.Item");
  byRecord.EditorKind = 6;
  byRecord.LookupSource = "Pedido";
  byRecord.LookupDisplay = "PEDIDO";
  EXPECT_EQ("teste.Pedido", reader_.Read(byRecord).LookupName);
}

TEST_F(FieldInfoReaderTest, PreparationRunsTheEventThenTheFramesStep) {
  TKUVSymbolDef& def = Def("VALOR", 'N', 15);
  std::string order;
  reader_.OnGetFieldInfo = [&order](TFieldInfo& info) {
    order += "event ";
    info.Caption = "Valor mínimo";
  };
  reader_.PrepareFieldInfo = [&order](TFieldInfo& info) {
    order += "frame";
    EXPECT_EQ("Valor mínimo", info.Caption);
    // Kind 4 survives in the result because the mapping of 4 to 6 is applied before the hooks, not
    // after them.
    info.Kind = 4;
  };
  TFieldInfo info = reader_.Read(def);
  EXPECT_EQ("event frame", order);
  EXPECT_EQ(4, info.Kind);
}

// The hook is assigned for both reads, but the first has an empty RecordName and must leave it
// uncalled.
TEST_F(FieldInfoReaderTest, RecordFieldInfoEventOnlyWithARecordName) {
  TKUVSymbolDef& def = Def("PRODUTO", 'A', 10);
  std::string seen;
  reader_.OnGetRecordFieldInfo = [&seen](std::string& record, TFieldInfo& info) { seen = record + "." + info.Name; };
  reader_.Read(def);
  EXPECT_EQ("", seen);
  reader_.RecordName = "ITENS";
  reader_.Read(def);
  EXPECT_EQ("ITENS.PRODUTO", seen);
}

}  // namespace
}  // namespace kuv
