/*
 * Runs document model rows through a TInterfaceGenerator into an interface library and checks what
 * arrives there: names, scripts, parameters, result fields and lookup links. SetUp opens a new
 * library file first, Generate then fills it one model row at a time, and At and AllNames read the
 * result back. Scripts of the transactions are compared as whole strings, so a change of spacing
 * or of a carriage return in the generator fails here. The library lives as long as one test, so
 * several Generate calls within a test add to the same library.
 */
#include "server/system/generated_interfaces.h"

#include <gtest/gtest.h>

#include "dimmod/md_sales_universe_test_util.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interface_symbol_defs.h"
#include "server/common/interfaces/interfaces_test_util.h"
#include "server/system/doc_models_for_tests.h"

namespace kuv {
namespace {

using test::TAttr;
using test::TModel;

// ID is the key because of its type "+", and ITENS, of type "R", is kept in a table of its own,
// USR_PEDIDO_ITENS. With one plain column between them, the model reaches both the main statement
// and the detail statements of each script.
const TModel kPedidoWithItems{"PEDIDO", "Pedido de venda",
                     {{.Name = "ID", .Type = "+", .Size = "8"},
                      {.Name = "NOME", .Type = "A", .Size = "40", .Required = "S"},
                      {.Name = "ITENS", .Type = "R", .NestedName = "KUVSYSTEM.INTERNALTYPES.INTEGERARRAY"}}};

// Joins the names in definition order, so a comparison also checks the order. An empty list gives
// "", which the expected shapes use for no definitions at all.
std::string Names(TKUVInterfaceSymbolDefs& defs) {
  std::string names;
  for (int i = 0; i < defs.Count(); ++i) names += (i ? "," : "") + defs.GetItem(i).Name();
  return names;
}

class GeneratedInterfacesTest : public InterfaceFolderTest {
 protected:
  void SetUp() override {
    InterfaceFolderTest::SetUp();
    library_.StartNewFile(Path("generated.kuv"));
  }

  // Each call makes a new generator, so lookups resolved in one call are not remembered in the
  // next, while the interfaces stay in library_. The universe goes in as a callback because the
  // generator asks for it only when a lookup needs it.
  void Generate(const std::vector<TModel>& models) {
    TInterfaceGenerator generator(library_, [this]() -> MDModel::TMDUniverse& { return universe_; });
    IntfPtr<IkuvWriteData> rows = test::Models(models);
    for (rows->First(); !rows->Eof(); rows->Next()) generator.AddModel(*rows);
  }

  // Throws instead of returning null, so a missing interface ends the test with its name in the
  // message rather than with a null dereference.
  TKUVInterface& At(const std::string& name) {
    TKUVInterface* intf = library_.FindInterface(name);
    if (intf == nullptr) throw Exception("no interface " + name);
    return *intf;
  }

  // Lists by library position, which the expected values show to be alphabetical and not the order
  // of the transaction kinds.
  std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    for (int i = 0; i < library_.InterfaceCount(); ++i) names.push_back(library_.InterfaceByPosition(i).GetName());
    return names;
  }

  TKUVInterfaceLib library_;
  MDModel::TSalesUniverse universe_;
};

TEST_F(GeneratedInterfacesTest, ModelWithoutBaseClassGetsSixInterfacesWithTheirScripts) {
  Generate({kPedidoWithItems});
  EXPECT_EQ(AllNames(), (std::vector<std::string>{"PEDIDO.Alterar", "PEDIDO.Consultar", "PEDIDO.Excluir",
                                                  "PEDIDO.Incluir", "PEDIDO.Listar", "PEDIDO.PEDIDO"}));
  // The rows of the list are replaced as a whole: the old ones go by the main row's key, then
  // #EACH writes one insert per item. :MAIN.ID refers to the key that the statement labelled MAIN
  // returns, so this text must follow that statement.
  const std::string detail =
      "\rDELETE FROM USR_PEDIDO_ITENS WHERE ID=:MAIN.ID;\r#EACH() ITENS;\rINSERT INTO USR_PEDIDO_ITENS(ID,ITENS) VALUES "
      "(:MAIN.ID,:ITENS.ITEM) #RETURN(PEDIDO_ITENS);";
  const std::string insert = "INSERT:MAIN INTO USR_PEDIDO (NOME) VALUES (:NOME) #RETURN(ID); " + detail;
  // Alterar is the delete by key followed by the complete Incluir script, so a change to the
  // insert shows up in two of the expected scripts.
  const std::pair<const char*, std::string> scripts[] = {
      {"PEDIDO.Incluir", insert},
      {"PEDIDO.Alterar", "DELETE FROM USR_PEDIDO WHERE ID=:ID;\r" + insert},
      {"PEDIDO.Excluir", "DELETE FROM USR_PEDIDO WHERE ID=:ID;\rDELETE FROM USR_PEDIDO_ITENS WHERE ID=:ID;"},
      {"PEDIDO.Consultar",
       "SELECT * \r#ROWSET({SELECT:ITENS ITENS AS ITEM FROM USR_PEDIDO_ITENS WHERE ID=:ID})FROM USR_PEDIDO WHERE ID=:ID;"},
      {"PEDIDO.Listar", "SELECT * FROM USR_PEDIDO"},
      {"PEDIDO.PEDIDO", ""}};
  for (const auto& [name, script] : scripts) EXPECT_EQ(At(name).GetScript(), script) << name;

  // Parameters stand in the third column and result fields in the fourth. For Incluir the key
  // moves from the parameters to the results, since the script returns it. Listar gives no ITENS
  // field because its plain SELECT reads the main table alone, while Consultar adds the list
  // through #ROWSET.
  const std::tuple<const char*, int, const char*, const char*> shapes[] = {
      {"PEDIDO.PEDIDO", kIntfDescriptor, "ID,NOME,ITENS", ""},
      {"PEDIDO.Incluir", kIntfCreate, "NOME,ITENS", "ID"},
      {"PEDIDO.Alterar", kIntfUpdate, "ID,NOME,ITENS", ""},
      {"PEDIDO.Excluir", kIntfDelete, "ID", ""},
      {"PEDIDO.Consultar", kIntfRead, "ID", "ID,NOME,ITENS"},
      {"PEDIDO.Listar", kIntfList, "ID,NOME,ITENS", "ID,NOME"}};
  for (const auto& [name, kind, params, fields] : shapes) {
    TKUVInterface& intf = At(name);
    EXPECT_EQ(intf.Kind(), kind) << name;
    EXPECT_EQ(Names(intf.ParamDefs()), params) << name;
    EXPECT_EQ(Names(intf.FieldDefs()), fields) << name;
    EXPECT_EQ(intf.GetVersion(), 1) << name;
    EXPECT_EQ(intf.GetAttribute1(), 1) << name;
  }
  EXPECT_EQ(At("PEDIDO.PEDIDO").GetCaption(), "Pedido de venda");
  EXPECT_EQ(At("PEDIDO.Incluir").GetCaption(), "Incluir");
  TKUVSymbolDef& nome = At("PEDIDO.Incluir").ParamDefs().SymbolByName("NOME");
  EXPECT_EQ(nome.Flags, 1 + 16);
  EXPECT_EQ(nome.Size(), 40);
  // The origin is the path to the attribute in the descriptor interface PEDIDO.PEDIDO, not in the
  // transaction that holds the parameter.
  EXPECT_EQ(nome.OriginName, "PEDIDO.PEDIDO.NOME");
  EXPECT_EQ(nome.Order, 1);
  EXPECT_EQ(At("PEDIDO.Incluir").ParamDefs().SymbolByName("ITENS").EditorKind, 6);
  EXPECT_EQ(At("PEDIDO.Incluir").FieldDefs().SymbolByName("ID").Flags, 0);
}

// No attribute has type "+", so the model's name takes the role of the key: NOTA is returned by
// the insert and appears as a result field of type "+", although the model lists only NUMERO.
TEST_F(GeneratedInterfacesTest, ModelWithoutKeyIsKeyedByItsOwnName) {
  Generate({{"NOTA", "Nota", {{.Name = "NUMERO", .Type = "N"}}}});
  EXPECT_EQ(At("NOTA.Incluir").GetScript(), "INSERT:MAIN INTO USR_NOTA (NUMERO) VALUES (:NUMERO) #RETURN(NOTA); ");
  TKUVSymbolDef& key = At("NOTA.Incluir").FieldDefs().SymbolByName("NOTA");
  EXPECT_EQ(key.DataType(), '+');
  EXPECT_EQ(key.Flags, 8);
  EXPECT_EQ(key.OriginName, "NOTA.NOTA.NOTA");
}

TEST_F(GeneratedInterfacesTest, BaseClassGivesNamesCaptionsAndLinks) {
  TKUVInterfaceLib base;
  base.StartNewFile(Path("crm.kuv"));
  base.NewInterface("chamado", "Novo", kIntfCreate).SetCaption("Novo chamado");
  base.NewInterface("chamado", "Todos", kIntfList).SetCaption("Todos os chamados");
  base.SaveToFile();
  TModel model{"ATEND", "Atendimento", {{.Name = "CHAMADO", .Type = "+"}, {.Name = "OBS", .Size = "10"}}};
  model.BaseClass = "crm.chamado.Novo";
  model.TriggerType = "1";
  Generate({model});
  EXPECT_EQ(AllNames(), (std::vector<std::string>{"ATEND.Novo", "ATEND.Todos"}));
  TKUVInterface& insert = At("ATEND.Novo");
  EXPECT_EQ(insert.GetCaption(), "Novo chamado");
  EXPECT_EQ(insert.LinkKind(), 1);
  EXPECT_EQ(insert.LinkName(), "crm.chamado.Novo");
  // The key CHAMADO is filled from :KUVSYS_OBJECT instead of a caller's value, which is why OBS is
  // the only parameter left.
  EXPECT_EQ(insert.GetScript(), "INSERT:MAIN INTO USR_ATEND (CHAMADO,OBS) VALUES (:KUVSYS_OBJECT,:OBS) ;");
  EXPECT_EQ(Names(insert.ParamDefs()), "OBS");
  TKUVInterface& list = At("ATEND.Todos");
  EXPECT_EQ(list.LinkName(), "crm.chamado.Todos");
  EXPECT_EQ(Names(list.ParamDefs()), "VOID");
  EXPECT_EQ(list.FieldCount(), 0);
  // The list extends the rows of the base's own list, PARENT_RESULT, by joining the generated
  // table on the key. It therefore declares no fields itself, and VOID is its only parameter.
  EXPECT_EQ(list.GetScript(), "SELECT * FROM #REPLACE(PARENT_RESULT) TMP\rINNER JOIN USR_ATEND TBL ON (TBL.CHAMADO=TMP.CHAMADO)");
}

// The lookup list offers members as "object.attribute"; a bare attribute names the same member.
TEST_F(GeneratedInterfacesTest, LookupsBecomeListInterfacesOnce) {
  // CLIENTE and PAGADOR name the same key and display members in two spellings, so they must share
  // one list interface; taken as different, they would end in the duplicate error. SITUACAO
  // carries its values in the text itself.
  TModel model{"PEDIDO", "Pedido",
               {{.Name = "CLIENTE", .Type = "N", .Lookup = "Cliente", .LookupKey = "Codigo", .LookupDisplay = "Nome"},
                {.Name = "PAGADOR", .Type = "N", .Lookup = "Cliente", .LookupKey = "Cliente.Codigo",
                 .LookupDisplay = "Cliente.Nome"},
                {.Name = "SITUACAO", .Type = "A", .Size = "1", .Lookup = "list:'A','Aberto';'F','Fechado'"}}};
  Generate({model});
  TKUVInterface& lookup = At("CLIENTE.Listar");
  EXPECT_EQ(lookup.Kind(), kIntfList);
  // Only the start is compared, because the rest of the script is compiled by the query processor
  // from the universe.
  EXPECT_EQ(lookup.GetScript().substr(0, 12), "select:MAIN ");
  EXPECT_EQ(lookup.FieldCount(), 2);
  EXPECT_EQ(lookup.FieldDefs().GetItem(1).DataType(), 'A');
  EXPECT_EQ(lookup.FieldDefs().GetItem(1).Size(), 60);
  TKUVInterface& insert = At("PEDIDO.Incluir");
  TKUVSymbolDef& cliente = insert.ParamDefs().SymbolByName("CLIENTE");
  // The link keeps the object's case as the field gave it, "Cliente", while the interface itself
  // is named in upper case.
  EXPECT_EQ(cliente.LookupSource, "Cliente.Listar");
  // Key and display refer to the field names of the list interface, not to the member names
  // written in the model.
  EXPECT_EQ(cliente.LookupKey, lookup.FieldDefs().GetItem(0).Name());
  EXPECT_EQ(cliente.LookupDisplay, lookup.FieldDefs().GetItem(1).Name());
  EXPECT_EQ(cliente.OriginName, "PEDIDO.Cliente");
  EXPECT_EQ(insert.ParamDefs().SymbolByName("PAGADOR").LookupSource, "Cliente.Listar");
  EXPECT_EQ(insert.ParamDefs().SymbolByName("PAGADOR").LookupKey, cliente.LookupKey);
  EXPECT_EQ(insert.ParamDefs().SymbolByName("SITUACAO").LookupSource, "list:'A','Aberto';'F','Fechado'");

}

// The list interface is named after the object alone, so a second set of members, here Cidade in
// place of Nome, asks for CLIENTE.Listar again and is refused. A repeated model row fails already
// at its descriptor.
TEST_F(GeneratedInterfacesTest, AnObjectLookedUpUnderOtherMembersOrAModelNamedTwiceIsDuplicate) {
  TModel model{"PEDIDO", "Pedido",
               {{.Name = "CLIENTE", .Type = "N", .Lookup = "Cliente", .LookupKey = "Codigo", .LookupDisplay = "Nome"},
                {.Name = "PAGADOR", .Type = "N", .Lookup = "Cliente", .LookupKey = "Codigo", .LookupDisplay = "Cidade"}}};
  EXPECT_EQ(MDModel::ErrorOf([&] { Generate({model}); }), "Interface duplicada CLIENTE.Listar");
  EXPECT_EQ(MDModel::ErrorOf([&] { Generate({kPedidoWithItems, kPedidoWithItems}); }), "Interface duplicada PEDIDO.PEDIDO");
}

// Checks only that some error comes out, so the processor is free to change its wording.
TEST_F(GeneratedInterfacesTest, UnknownLookupObjectFailsInTheProcessor) {
  TModel model{"PEDIDO", "Pedido", {{.Name = "X", .Type = "N", .Lookup = "Nada", .LookupKey = "K", .LookupDisplay = "D"}}};
  EXPECT_NE(MDModel::ErrorOf([&] { Generate({model}); }), "(no error)");
}

}  // namespace
}  // namespace kuv
