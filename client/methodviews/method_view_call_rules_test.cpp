// Defaults that call a transaction, and parameter views, against the test
// package server (teste.eco answers its parameter rows; every interface has
// NOME A 20, VALOR N and TEXTO A).
#include <gtest/gtest.h>

#include "client/methodviews/field_defaults.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/remote_call_test_util.h"

namespace kuv {
namespace {

using namespace remote_test;

// Checks two ways for parameters to reach a call: through a field default that calls a transaction
// and takes one field of its answer, and through a parameter view whose posted row the method view
// sends. Evaluate builds a new symbol for each expression, while the server goes on counting the
// requests of the whole test.
class CallRules : public ::testing::Test {
 protected:
  std::string Evaluate(char type, const std::string& expression) {
    TKUVSymbolDefs defs;
    TKUVSymbolDef& def = defs.AddSymbol("CAMPO");
    def.SetDataType(type);
    def.SetSize(20);
    Variant value;
    EvaluateDefault(view_, def, expression, value, server_.Address());
    // Null and empty both come out as "<null>", so an expectation of that text does not tell them
    // apart.
    return value.IsNull() || value.IsEmpty() ? "<null>" : value.ToString();
  }

  // Declared before the view, so the view is destroyed while the server still exists.
  TTestServer server_;
  TkuvMethodView view_;
};

TEST_F(CallRules, ACallDefaultTakesTheFirstRowsField) {
  // Items by name, or by their position among all items.
  EXPECT_EQ(Evaluate('A', "teste.eco([NOME = 'Ana', 3], NOME, qualquer)"), "Ana");
  EXPECT_EQ(Evaluate('N', "teste.eco([NOME = 'Ana', 3], VALOR, qualquer)"), "3");
  EXPECT_THROW(Evaluate('A', "teste.eco([VALOR = 3, 'Ana'], NOME, qualquer)"), Exception)
      << "the second item goes to the second parameter, VALOR";
  EXPECT_EQ(Evaluate('A', "teste.eco([2.5], NOME, qualquer)"), "2.5") << "a decimal token is a number";
  EXPECT_EQ(Evaluate('B', "teste.eco(['x', 0], VALOR, qualquer)"), "0") << "a called Boolean keeps the call's value";
  EXPECT_EQ(Evaluate('A', "teste.vazio(['x'], NOME, qualquer)"), "<null>");
  // Six expressions were evaluated, but the one that throws sends no request, so 5 arrive.
  EXPECT_EQ(server_.Handler.Requests().size(), 5u);
}

TEST_F(CallRules, AParameterViewsEditsAreWhatTheNextExecuteSends) {
  view_.Server = server_.Address();
  view_.SetTransaction("teste.eco");
  TkuvParamsView params;
  params.SetMethodView(&view_);
  params.Open();
  params.Append();
  params.FieldByName("NOME").SetAsString("Editado");
  params.FieldByName("VALOR").SetAsInteger(9);
  params.Post();
  view_.Open();
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Editado");
  EXPECT_EQ(view_.FieldByName("VALOR").AsInteger(), 9);

  params.Edit();
  params.FieldByName("NOME").SetAsString("Outra vez");
  params.Post();
  // The view is already open, so it takes an Execute to send the edited row.
  view_.Execute();
  EXPECT_EQ(view_.FieldByName("NOME").AsString(), "Outra vez");
}

}  // namespace
}  // namespace kuv
