// The script of serialize queries: the insert of the class's key table
// returns the generated key; members of two classes or a class without key
// are refused; a nested collection's rows are inserted in a loop with the
// parent's key.
#include "dimmod/md_serialization_script.h"

#include <gtest/gtest.h>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_compile_test_util.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {
namespace {

using SerializationScriptTest = CompileTest;

TEST_F(SerializationScriptTest, KeyTableInsertReturnsTheKey) {
  EXPECT_EQ(Script("serialize Venda.Situacao, Venda.Valor"),
            "insert:MAINVENDA_VENDA_VENDA into VENDA(SITUACAO,VALOR) values(:VENDA_SITUACAO,:VENDA_VALOR) "
            "#return(VENDA);\r\n");
  // The key attribute itself is what the insert returns, never a value it writes.
  EXPECT_EQ(Script("serialize Cliente.Codigo, Cliente.Nome"),
            "insert:MAINCLIENTE_CLIENTE_CLIENTE into CLIENTE(NOME) values(:CLIENTE_NOME) #return(CLIENTE);\r\n");
}

TEST_F(SerializationScriptTest, RefusedClasses) {
  EXPECT_EQ(ErrorOf([&] { Script("serialize Venda.Situacao, Cliente.Nome"); }),
            std::string("Somente membros da mesma classe podem ser utilizados em um nível de serialização."_w));
  universe_.Produto->MainLevel->KeyAttribute.clear();
  EXPECT_EQ(ErrorOf([&] { Script("serialize Produto.Nome"); }),
            "A classe Produto deve ter uma chave para ser serializada.");
}

// The items of a sale: a class of its own, related to the sale by its
// column VENDA.
class NestedSerializationTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    item_ = &universe_.AddTableObject(
        "Item", mtFact, "ITEM", {{"Id", "ITEM", 3, 0}, {"Venda", "VENDA", 3, 0}, {"Quantidade", "QUANTIDADE", 3, 0}},
        "Id");
    universe_.Relate("Item$Item.Venda", "Venda$Venda.Id", "N-1");
  }
  TMDO* item_ = nullptr;
};

TEST_F(NestedSerializationTest, EachRowOfTheCollectionTakesTheParentKey) {
  const std::string script = Script("serialize Venda.Situacao, collection(Item.Quantidade)");
  const std::string column = query_.Translate("collection(Item.Quantidade)");
  EXPECT_EQ(script,
            "insert:MAINVENDA_VENDA_VENDA into VENDA(SITUACAO) values(:VENDA_SITUACAO) #return(VENDA);\r\n"
            "#EACH() " + column + ";\r\n"
            "insert:" + query_.Translate(column + "Item$Item%ITEM") + " into ITEM(QUANTIDADE,VENDA) values(:" +
            column + ".ITEM_QUANTIDADE,:MAINVENDA_VENDA_VENDA.VENDA) #return(ITEM);\r\n"
            "\r\n");
}

TEST_F(NestedSerializationTest, RefusedCollections) {
  // "#each()" repeats one statement: a second table's insert would run once.
  TTablesSchema& notes = item_->Tables->AddTable();
  notes.TableName = "ITEM_OBS";
  notes.Key = item_->Key + "%ITEM_OBS";
  TMDOAttribute& obs = item_->Attributes->AddAttribute("main", "Obs", true);
  obs.SetFieldName("OBS");
  obs.TableName = "ITEM_OBS";
  obs.TableKey = notes.Key;
  universe_.Columns["ITEM_OBS"].push_back({"OBS", 1, 40});
  EXPECT_EQ(ErrorOf([&] { Script("serialize Venda.Situacao, collection(Item.Quantidade, Item.Obs)"); }),
            std::string("Serialização aninhada de classe com mais de uma tabela não suportada"_w));
  // A class the parent has no relation with.
  universe_.AddTableObject("Nota", mtDim, "NOTA", {{"Id", "NOTA", 3, 0}, {"Texto", "TEXTO", 1, 60}}, "Id");
  EXPECT_EQ(ErrorOf([&] { Script("serialize Venda.Situacao, collection(Nota.Texto)"); }),
            std::string("Não foi possível relacionar "_w) + "Nota com Venda");
  // A fact member that is no collection.
  EXPECT_EQ(ErrorOf([&] { Script("serialize Venda.Situacao, sum(Venda.Valor)"); }),
            std::string("Somente coleções podem ser serializadas como membros aninhados: "_w) + "sum(Venda.Valor)");
}

}  // namespace
}  // namespace kuv::MDModel
