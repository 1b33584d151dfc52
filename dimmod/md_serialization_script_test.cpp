// The script of serialize queries: the insert of the class's key table
// returns the generated key; members of two classes or a class without key
// are refused.
#include "dimmod/md_serialization_script.h"

#include <gtest/gtest.h>

#include "dimmod/md_levels.h"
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

}  // namespace
}  // namespace kuv::MDModel
