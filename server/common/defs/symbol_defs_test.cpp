#include "server/common/defs/symbol_defs.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/interface_defs_cache.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_defs_test_util.h"

using namespace kuv;
using kuv::test::AddField;
using kuv::test::MessageOf;

namespace {

// An error class of its own, as a failing read of an interface file raises.
class EReadFailure : public Exception {
 public:
  using Exception::Exception;
};
constexpr std::string_view kBrokenInterface = "quillomar.vendas.quebrada";

// A registry of two interfaces (and one whose read fails), installed for the life of the object.
class FakeRegistry : public TKUVInterfaceDefsSource {
 public:
  FakeRegistry() {
    auto& params = interfaces_["quillomar.vendas.itens"];
    params.SetNamespace("quillomar");
    params.SetDefName("vendas.itens");
    params.SetDefVersion(4);
    params.SetKind(kParameterKind);
    AddField(params, "PRODUTO", 'A', 20);
    AddField(params, "QTDE", 'N', 10, 2);
    previous_ = SetInterfaceDefsSource(this);
  }
  ~FakeRegistry() override { SetInterfaceDefsSource(previous_); }

  void WithInterfaceDefs(std::string_view fullName, uint8_t, bool applyExtensions, const TCopyDefs& copy) override {
    requests.emplace_back(fullName);
    lastApplyExtensions = applyExtensions;
    if (fullName == kBrokenInterface) throw EReadFailure("Stream read error");
    auto it = interfaces_.find(std::string(fullName));
    if (it == interfaces_.end())
      throw TKUVInterfaceError(std::string("Interface não encontrada:"_w) + std::string(fullName));
    copy(it->second, 30);
  }
  std::optional<uint64_t> Generation() override { return generation; }

  std::vector<std::string> requests;
  bool lastApplyExtensions = false;
  std::optional<uint64_t> generation;  // nothing: answers are not kept

 private:
  std::map<std::string, TKUVSymbolDefs> interfaces_;
  TKUVInterfaceDefsSource* previous_;
};

// Collects the debugger output while it lives.
class CaptureDebugOutput {
 public:
  CaptureDebugOutput() : previous_(SetDebugOutputSink([this](std::string_view t) { lines.emplace_back(t); })) {}
  ~CaptureDebugOutput() { SetDebugOutputSink(previous_); }
  std::vector<std::string> lines;

 private:
  TDebugOutputSink previous_;
};

}  // namespace

TEST(SymbolDefs, NewSetsAndDefinitions) {
  TKUVSymbolDefs free;
  EXPECT_EQ(free.Kind(), kFreeKind);
  EXPECT_EQ(free.FormatVersion(), 37);
  EXPECT_TRUE(free.Custom());
  EXPECT_EQ(free.Count(), 0);
  TKUVSymbolDefs params(kParameterKind);
  EXPECT_EQ(params.Kind(), kParameterKind);
  EXPECT_FALSE(params.Custom());
  TKUVSymbolDef& def = params.AddSymbol("X");
  EXPECT_EQ(def.Kind(), kParameterKind);
  EXPECT_EQ(def.Owner(), &params);
  EXPECT_TRUE(params.Custom());
  TKUVSymbolDefs results(kResultKind);
  EXPECT_EQ(results.AddSymbol("Y").Kind(), kParameterKind);  // whatever the set's kind
}

TEST(SymbolDefs, LookupByNameIgnoresCase) {
  TKUVSymbolDefs defs;
  AddField(defs, "Codigo", 'N', 8);
  AddField(defs, "Nome", 'A', 40);
  EXPECT_EQ(defs.IndexOf("CODIGO"), 0);
  EXPECT_EQ(defs.IndexOf("nome"), 1);
  EXPECT_EQ(defs.IndexOf("outro"), -1);
  EXPECT_EQ(&defs.SymbolByName("NoMe"), &defs.GetItem(1));
  EXPECT_EQ(MessageOf([&] { defs.SymbolByName("Valor"); }), std::string("Símbolo Valor não encontrado"_w));
  EXPECT_THROW(defs.GetItem(2), Exception);
  EXPECT_EQ(defs.GetItem(1).Index(), 1);
}

TEST(SymbolDefs, DuplicateNameLeavesTheSetUnchanged) {
  TKUVSymbolDefs defs;
  defs.AddSymbol("Nome");
  EXPECT_EQ(MessageOf([&] { defs.AddSymbol("NOME"); }), "Duplicated item: NOME");
  EXPECT_EQ(defs.Count(), 1);
}

TEST(SymbolDefs, DuplicateNamesFromRenamesAreReportedNotRaised) {
  CaptureDebugOutput debug;
  TKUVSymbolDefs defs;
  defs.SetDefName("vendas.pedido");
  defs.AddSymbol("Nome");
  defs.AddSymbol("Outro").SetName("NOME");
  EXPECT_EQ(defs.IndexOf("nome"), 0);
  EXPECT_EQ(debug.lines, std::vector<std::string>{"Detected duplicated item NOME in vendas.pedido"});
  defs.RemoveSymbol("nome");  // the first one
  EXPECT_EQ(defs.IndexOf("nome"), 0);
  EXPECT_EQ(defs.GetItem(0).Name(), "NOME");
}

TEST(SymbolDefs, RenamedDefinitionsStayFindableAfterLaterAdds) {
  TKUVSymbolDefs defs;
  defs.AddSymbol("A");
  defs.AddSymbol("B").SetName("C");
  defs.AddSymbol("D");
  EXPECT_EQ(defs.IndexOf("A"), 0);
  EXPECT_EQ(defs.IndexOf("C"), 1);
  EXPECT_EQ(defs.IndexOf("B"), -1);
  EXPECT_EQ(defs.IndexOf("D"), 2);
  EXPECT_THROW(defs.AddSymbol("c"), Exception);
}

// The name index starts small and is built again as names are added: every
// name stays findable, a repeated one still raises, and a copy's index keeps
// taking the first of repeated names after it grew.
TEST(SymbolDefs, NamesStayFoundAsTheIndexGrows) {
  TKUVSymbolDefs defs;
  for (int i = 0; i < 200; ++i) defs.AddSymbol("F" + std::to_string(i));
  for (int i = 0; i < 200; ++i) EXPECT_EQ(defs.IndexOf("f" + std::to_string(i)), i);
  EXPECT_EQ(MessageOf([&] { defs.AddSymbol("F150"); }), "Duplicated item: F150");
  EXPECT_EQ(defs.Count(), 200);

  CaptureDebugOutput debug;
  TKUVSymbolDefs source;
  source.AddSymbol("NUMERO");
  source.AddSymbol("numero2").SetName("NUMERO");
  TKUVSymbolDefs copy;
  copy.Assign(source);
  for (int i = 0; i < 40; ++i) copy.AddSymbol("G" + std::to_string(i));
  EXPECT_EQ(copy.IndexOf("numero"), 0);
  EXPECT_EQ(copy.IndexOf("G39"), 41);
  copy.AddSymbol("numero");  // a copy takes repeated names as its source had them
  EXPECT_EQ(copy.Count(), 43);
  EXPECT_EQ(copy.IndexOf("numero"), 0);
}

TEST(SymbolDefs, OffsetsFollowStorageSizes) {
  TKUVSymbolDefs defs;
  AddField(defs, "A", 'N', 8);         // 4
  AddField(defs, "B", 'A', 10);        // 11
  TKUVSymbolDef& c = AddField(defs, "C", 'D', 10);  // 8
  AddField(defs, "E", 'B', 0);
  EXPECT_EQ(c.Offset(), 15);
  EXPECT_EQ(defs.GetItem(3).Offset(), 23);
  defs.GetItem(0).SetDecimals(2);  // now a float of 8 bytes
  EXPECT_EQ(c.Offset(), 19);
  defs.GetItem(1).SetSize(0);  // a memo keeps nothing in the record
  EXPECT_EQ(c.Offset(), 8);
  defs.GetItem(0).SetDataType('B');
  EXPECT_EQ(c.Offset(), 2);
  defs.RemoveSymbol("a");
  EXPECT_EQ(c.Offset(), 0);
  EXPECT_EQ(defs.IndexOf("C"), 1);
  defs.RemoveSymbol("E");  // the last one
  EXPECT_EQ(defs.IndexOf("E"), -1);
  EXPECT_EQ(defs.Count(), 2);
  EXPECT_THROW(defs.RemoveSymbol("E"), Exception);
}

TEST(SymbolDefs, AutoIncrementTypeSetsItsFlag) {
  TKUVSymbolDef def(nullptr, kFreeKind);
  def.SetDataType('+');
  EXPECT_EQ(def.Flags & kSymbolAutoIncrement, kSymbolAutoIncrement);
  def.SetDataType('N');
  EXPECT_EQ(def.Flags & kSymbolAutoIncrement, kSymbolAutoIncrement);  // never cleared
  EXPECT_EQ(def.FieldType(), TFieldType::ftInteger);
}

TEST(SymbolDefs, Captions) {
  TKUVSymbolDef def(nullptr, kFreeKind);
  def.SetName("DATA_EMISSAO");
  for (const char* same : {"Data Emissao", "DATA EMISSAO", "data emissao", ""}) {
    def.SetCaption(same);
    EXPECT_EQ(def.StoredCaption(), "") << same;
    EXPECT_EQ(def.GetCaption(), "Data Emissao");
  }
  def.SetCaption("Emitido em");
  EXPECT_EQ(def.StoredCaption(), "Emitido em");
  EXPECT_EQ(def.GetCaption(), "Emitido em");
  def.SetCaption("");
  def.SetAlias("VALOR_TOTAL");
  EXPECT_EQ(def.GetCaption(), "Valor Total");
  EXPECT_EQ(def.GetAlias(), "VALOR_TOTAL");
  def.SetAlias("");
  EXPECT_EQ(def.GetAlias(), "DATA_EMISSAO");
}

TEST(SymbolDefs, GroupsOfOwnedAndStandaloneDefinitions) {
  TKUVSymbolDefs defs(kParameterKind);
  TKUVSymbolDef& a = defs.AddSymbol("A");
  a.SetGroupName("Dados Gerais");
  ASSERT_NE(a.Group(), nullptr);
  EXPECT_EQ(a.Group()->Name, "");
  EXPECT_EQ(a.Group()->Kind, kParameterKind);
  EXPECT_TRUE(a.Group()->Created);
  TKUVSymbolDef& b = defs.AddSymbol("B");
  b.SetGroupName("Endereco");
  defs.AddSymbol("C").SetGroupName("ENDERECO");
  EXPECT_EQ(defs.GroupCount(), 2);
  EXPECT_EQ(defs.GetItem(2).Group(), b.Group());
  EXPECT_EQ(defs.GetItem(2).GetGroupName(), "Endereco");
  b.SetGroupStyle(3);
  EXPECT_EQ(defs.GetItem(2).GetGroupStyle(), 3);
  EXPECT_EQ(defs.GroupIndex("endereco"), 1);
  EXPECT_EQ(defs.FindGroup("Outro"), nullptr);
  EXPECT_EQ(MessageOf([&] { defs.GroupByName("Outro"); }), "Group Outro not found in ");
  EXPECT_THROW(defs.GroupByName("Outro"), TKUVInterfaceError);

  TKUVSymbolDef free(nullptr, kFreeKind);
  free.SetGroupName("Endereco");
  free.SetGroupStyle(5);
  EXPECT_EQ(free.Group(), nullptr);
  EXPECT_EQ(free.GetGroupName(), "Endereco");
  EXPECT_EQ(free.GetGroupStyle(), 5);

  defs.AddSymbol("D");  // no group
  EXPECT_EQ(defs.GetItem(3).GetGroupName(), "");
  defs.RemoveSymbol("A");
  defs.RemoveUnusedGroups();  // the empty-name group: D has no group, which names as empty
  EXPECT_EQ(defs.GroupCount(), 2);
  defs.RemoveSymbol("D");
  defs.RemoveUnusedGroups();
  ASSERT_EQ(defs.GroupCount(), 1);
  EXPECT_EQ(defs.GetGroup(0).Name, "Endereco");
}

TEST(SymbolDefs, ClearFreesDefinitionsAndGroups) {
  TKUVSymbolDefs defs(kParameterKind);
  defs.AddSymbol("A").SetGroupName("G1");
  defs.SetCustom(false);
  defs.Clear();
  EXPECT_EQ(defs.Count(), 0);
  EXPECT_EQ(defs.GroupCount(), 0);
  EXPECT_TRUE(defs.Custom());
  EXPECT_EQ(defs.IndexOf("A"), -1);
  defs.AddSymbol("A");
  EXPECT_EQ(defs.IndexOf("a"), 0);
}

TEST(SymbolDefs, AssignCopiesDefinitionsGroupsAndNestedLayouts) {
  TKUVSymbolDefs source(kResultKind);
  source.SetNamespace("quillomar");
  source.SetDefName("quillomar.vendas.pedido");
  source.SetDefVersion(9);
  source.SetMethodKind(5);
  source.SetDefCaption("Pedidos");
  source.SetCustom(false);
  TKUVSymbolDef& a = AddField(source, "NUMERO", 'N', 8);
  a.SetGroupName("Principal");
  a.SetGroupStyle(2);
  a.Mask = "###";
  a.Flags = 0x0093;
  a.LookupSource = "list:\"1\",\"Um\";";
  a.LookupKey = "K";
  a.LookupDisplay = "D";
  a.LookupCode = "C";
  a.Order = 7;
  a.SetCaption("Número"_w);
  a.DefaultExpression = "1";
  a.Constraint = "NUMERO > 0";
  a.EditorKind = 3;
  a.AuxText = "aux";
  a.Hint = "dica";
  a.EnabledExpression = "FALSE";
  a.LookupFilter = "X=1";
  a.CubeRole = 1;
  a.Expression = "A+B";
  a.MeasureKind = 4;
  a.OriginName = "q.m.numero";
  a.ExtensionName = "ext";
  a.ParamExtensionName = "not copied";
  a.SetAlias("NUM");
  TKUVSymbolDef& r = AddField(source, "ITENS", 'R', 0);
  AddField(r.RecordDefs(), "PRODUTO", 'A', 20);
  source.AddSymbol("numero2").SetName("NUMERO");  // a duplicate name, reported and kept

  CaptureDebugOutput debug;
  TKUVSymbolDefs copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Kind(), kResultKind);  // a free set takes the source's kind
  EXPECT_EQ(copy.Namespace(), "quillomar");
  EXPECT_EQ(copy.DefName(), "quillomar.vendas.pedido");
  EXPECT_EQ(copy.DefVersion(), 9);
  EXPECT_EQ(copy.MethodKind(), 5);
  EXPECT_EQ(copy.DefCaption(), "Pedidos");
  EXPECT_EQ(copy.Custom(), source.Custom());
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.IndexOf("numero"), 0);
  const TKUVSymbolDef& c = copy.GetItem(0);
  EXPECT_EQ(c.Kind(), kResultKind);
  EXPECT_EQ(c.Owner(), &copy);
  ASSERT_NE(c.Group(), nullptr);
  EXPECT_NE(c.Group(), a.Group());
  EXPECT_EQ(c.GetGroupName(), "Principal");
  EXPECT_EQ(c.GetGroupStyle(), 2);
  // Definitions without a group are filed under the group of the empty name in the copy.
  ASSERT_EQ(copy.GroupCount(), 2);
  EXPECT_EQ(copy.GetGroup(1).Name, "");
  EXPECT_TRUE(copy.GetGroup(0).Created);
  EXPECT_EQ(c.Mask, "###");
  EXPECT_EQ(c.Flags, 0x0093);
  EXPECT_EQ(c.LookupSource, a.LookupSource);
  EXPECT_EQ(c.LookupKey + c.LookupDisplay + c.LookupCode, "KDC");
  EXPECT_EQ(c.Order, 7);
  EXPECT_EQ(c.StoredCaption(), std::string("Número"_w));
  EXPECT_EQ(c.DefaultExpression + c.Constraint, "1NUMERO > 0");
  EXPECT_EQ(c.EditorKind, 3);
  EXPECT_EQ(c.AuxText + c.Hint + c.EnabledExpression + c.LookupFilter, "auxdicaFALSEX=1");
  EXPECT_EQ(c.CubeRole, 1);
  EXPECT_EQ(c.Expression, "A+B");
  EXPECT_EQ(c.MeasureKind, 4);
  EXPECT_EQ(c.OriginName, "q.m.numero");
  EXPECT_EQ(c.ExtensionName, "ext");
  EXPECT_EQ(c.ParamExtensionName, "");
  EXPECT_EQ(c.Alias(), "NUM");
  TKUVSymbolDef& copiedRecord = copy.GetItem(1);
  EXPECT_EQ(copiedRecord.Offset(), 4);
  ASSERT_NE(copiedRecord.NestedDefs(), nullptr);
  EXPECT_NE(copiedRecord.NestedDefs(), r.NestedDefs());
  EXPECT_EQ(copiedRecord.RecordDefs().GetItem(0).Name(), "PRODUTO");

  TKUVSymbolDefs params(kParameterKind);
  params.Assign(source);
  EXPECT_EQ(params.Kind(), kParameterKind);  // a parameter set keeps its kind
  EXPECT_EQ(params.GetGroup(0).Kind, kParameterKind);

  // Assign of a definition whose source has no nested layout drops its own.
  copiedRecord.AssignFrom(source.GetItem(0), false);
  EXPECT_EQ(copiedRecord.NestedDefs(), nullptr);
  EXPECT_EQ(copiedRecord.Name(), "ITENS");
  EXPECT_EQ(copy.GetItem(2).Offset(), 8);
}

TEST(SymbolDefs, RecordDefsOfRecordFields) {
  TKUVSymbolDefs defs;
  defs.SetDefName("quillomar.vendas.pedido");
  TKUVSymbolDef& text = AddField(defs, "NOME", 'A', 10);
  EXPECT_EQ(MessageOf([&] { text.RecordDefs(); }), "This field is not of RECORD TYPE");
  EXPECT_THROW(text.RecordDefs(), TKUVInterfaceError);
  TKUVSymbolDef& record = AddField(defs, "ITENS", 'R', 0);
  EXPECT_EQ(record.RecordDefs().Count(), 0);
  EXPECT_EQ(&record.RecordDefs(), record.NestedDefs());
  record.SetTypeName("quillomar.vendas.outro");
  EXPECT_EQ(record.NestedDefs(), nullptr);  // a new type name drops the layout
  EXPECT_EQ(MessageOf([&] { record.RecordDefs(); }),
            std::string("Erro lendo estrutura do campo ITENS em quillomar.vendas.pedido:Interface não encontrada:"
                        "quillomar.vendas.outro"_w));
  EXPECT_THROW(record.RecordDefs(), TKUVInterfaceError);

  FakeRegistry registry;
  // A failing read keeps its error class under the prefix.
  record.SetTypeName(std::string(kBrokenInterface));
  try {
    record.RecordDefs();
    ADD_FAILURE() << "no error";
  } catch (const EReadFailure& e) {
    EXPECT_EQ(e.Message(), "Erro lendo estrutura do campo ITENS em quillomar.vendas.pedido:Stream read error");
  }
  EXPECT_EQ(record.NestedDefs(), nullptr);
  registry.requests.clear();

  record.SetTypeName("quillomar.vendas.itens");
  TKUVSymbolDefs& items = record.RecordDefs();
  EXPECT_TRUE(registry.lastApplyExtensions);
  EXPECT_EQ(items.Kind(), kParameterKind);
  EXPECT_EQ(items.FormatVersion(), 30);
  EXPECT_EQ(items.DefName(), "quillomar.vendas.itens");
  EXPECT_EQ(items.DefVersion(), 4);
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(items.GetItem(1).Offset(), 21);
  EXPECT_EQ(&record.RecordDefs(), &items);  // asked once
  EXPECT_EQ(registry.requests.size(), 1u);
}

TEST(SymbolDefs, LookupDefsComeFromTheLookupMethod) {
  FakeRegistry registry;
  TKUVSymbolDefs defs;
  defs.SetNamespace("quillomar");
  TKUVSymbolDef& def = defs.AddSymbol("PRODUTO");
  EXPECT_EQ(def.LookupDefs(), nullptr);
  def.LookupSource = "vendas.itens";
  ASSERT_NE(def.LookupDefs(), nullptr);
  EXPECT_EQ(def.LookupDefs()->Count(), 2);
  EXPECT_EQ(registry.requests, std::vector<std::string>{"quillomar.vendas.itens"});
  TKUVSymbolDef& other = defs.AddSymbol("OUTRO");
  other.LookupSource = "list:\"1\",\"Um\";";
  EXPECT_THROW(other.LookupDefs(), TKUVInterfaceError);
}

TEST(SymbolDefs, InterfaceDefinitionsAreKeptWhileTheSourcesGenerationStays) {
  FakeRegistry registry;
  const std::string items = "quillomar.vendas.itens";
  // Without a generation every call asks the source.
  TKUVSymbolDefs::CreateForInterface(items, kParameterKind, true);
  TKUVSymbolDefs::CreateForInterface(items, kParameterKind, true);
  EXPECT_EQ(registry.requests.size(), 2u);
  EXPECT_FALSE(InterfaceDefsKept(items));

  registry.generation = 7;
  registry.requests.clear();
  auto first = TKUVSymbolDefs::CreateForInterface(items, kParameterKind, true);
  EXPECT_TRUE(InterfaceDefsKept("QUILLOMAR.Vendas.Itens"));
  first->AddSymbol("SO_NESTA_COPIA");
  first->GetItem(0).SetSize(99);
  // Any letter case finds the kept copy; each answer is a copy of its own.
  auto second = TKUVSymbolDefs::CreateForInterface("Quillomar.Vendas.Itens", kParameterKind, true);
  EXPECT_EQ(registry.requests.size(), 1u);
  ASSERT_EQ(second->Count(), 2);
  EXPECT_EQ(second->GetItem(0).Size(), 20);
  EXPECT_EQ(second->GetItem(1).Offset(), 21);
  EXPECT_EQ(second->IndexOf("qtde"), 1);
  EXPECT_EQ(second->DefName(), "quillomar.vendas.itens");
  EXPECT_EQ(second->DefVersion(), 4);
  EXPECT_EQ(second->FormatVersion(), 30);
  EXPECT_EQ(second->Kind(), kParameterKind);

  // Another kind or extension choice is asked for on its own.
  TKUVSymbolDefs::CreateForInterface(items, kParameterKind, false);
  EXPECT_FALSE(registry.lastApplyExtensions);
  EXPECT_EQ(registry.requests.size(), 2u);

  // A new generation asks again.
  registry.generation = 8;
  EXPECT_FALSE(InterfaceDefsKept(items));
  TKUVSymbolDefs::CreateForInterface(items, kParameterKind, true);
  EXPECT_EQ(registry.requests.size(), 3u);

  // Errors are not kept: each call raises anew.
  EXPECT_THROW(TKUVSymbolDefs::CreateForInterface(kBrokenInterface, kParameterKind, true), EReadFailure);
  EXPECT_THROW(TKUVSymbolDefs::CreateForInterface(kBrokenInterface, kParameterKind, true), EReadFailure);
  EXPECT_THROW(TKUVSymbolDefs::CreateForInterface("quillomar.vendas.nada", kParameterKind, true), TKUVInterfaceError);
  EXPECT_EQ(registry.requests.size(), 6u);
  EXPECT_FALSE(InterfaceDefsKept("quillomar.vendas.nada"));
}

TEST(SymbolDefs, ExtensionFields) {
  TKUVSymbolDef def(nullptr, kFreeKind);
  def.SetName("_EXT_COR");
  def.SetDataType('R');
  EXPECT_FALSE(def.IsExtensionField());
  def.Flags = kSymbolKey;
  EXPECT_TRUE(def.IsExtensionField());
  def.SetDataType('A');
  EXPECT_FALSE(def.IsExtensionField());
  def.ExtensionName = "cores";
  EXPECT_TRUE(def.IsExtensionField());
}
