/*
 * Runs the row providers on scripted answers in place of real business calls and compares the
 * items they make with one-line texts. The fixture's Fill injects the fake call, starts the
 * counter at 10 and checks the fields that are the same for the whole list; the tests then compare
 * the returned shapes, the recorded calls and the counter. Further tests cover the phase call made
 * for a cycle, the event type taken from the launch text, and a business call that throws.
 */
#include <gtest/gtest.h>

#include "platform/text/cp1252.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/sp_fakes_for_tests.h"
#include "plugins/stdplugin/transaction_providers.h"

namespace kuv {
namespace {

using sp_test::Row;

// Caption, key, action, kind, flag, granted, target class, number.
std::string RowShape(const TAccessRec& r) {
  // The four numbers run together without a separator, so "3002" reads as Kind 3, Marked 0,
  // Granted 0, KeyKind 2. This stays readable only while each of them has one digit.
  return r.Caption + "|" + r.Key + "|" + r.Action + "|" + std::to_string(r.Kind) + std::to_string(r.Marked) +
         std::to_string(r.Granted) + std::to_string(r.KeyKind) + "|" + std::to_string(r.Number);
}

// The answers are keyed by the name of the business call. The items are written in UTF-8 and must
// be converted before they are compared.
struct ProviderCase {
  const char* name;
  TBasicSecurityProvider* (*make)();
  std::map<std::string, TSPRows> answers;
  std::vector<std::string> items;
};

// Gives the providers one common function type, so the case table can hold plain pointers and an
// object is created only when its case runs.
template <class T>
TBasicSecurityProvider* Make() {
  return NewCOMObject<T>();
}

class TransactionProviders : public ::testing::Test {
 protected:
  // Fills the provider's list from Counter 10 and answers the shapes.
  std::vector<std::string> Fill(TBasicSecurityProvider* made, std::map<std::string, TSPRows> answers) {
    // The interface pointer holds the object until Fill returns, which keeps the raw pointer
    // usable for the lines below.
    IntfPtr<ISecurityProvider> provider(made);
    // Replaces the rows of an earlier Fill, so a second call in the same test sees only its own
    // answers.
    calls_.Answers = std::move(answers);
    made->SetBusinessCall(calls_.Routine());
    counter_ = 10;
    IntfPtr<IAccessList> list;
    provider->FillAccessList(context_.get(), "ignored&x=1", counter_, nullptr, "pai", list.Receive());
    std::vector<std::string> shapes;
    for (const TAccessRec& r : sp_test::Records(*list)) {
      EXPECT_EQ(r.ParentKey, "pai");
      EXPECT_EQ(r.KeyPrefix, "cad");
      // Joining the three fields checks their texts and order in one comparison, but not where one
      // field ends and the next begins.
      EXPECT_EQ(r.Condition + r.Text3 + r.Option, "umdois");  // context texts 1 and 2 only
      shapes.push_back(RowShape(r));
    }
    return shapes;
  }

  IntfPtr<sp_test::TFakeContext> context_{new sp_test::TFakeContext};
  sp_test::TFakeCalls calls_;
  int32_t counter_ = 0;
};

TEST_F(TransactionProviders, EachProviderMakesItsItems) {
  // Taken from the settings instead of written out, so the expected action follows the configured
  // value.
  const std::string runner = PluginSettings().EventRunner;
  const std::vector<ProviderCase> cases = {
      {"eventos", &Make<TEventosSP>,
       {{"quillomar.eventos.ListaEventosPorTipo",
         {Row({{"evento", 7}, {"codigo", "E7"}, {"descricao", "Visita"}}),
          Row({{"evento", 8}, {"codigo", "E8"}, {"descricao", "Ligacao"}})}}},
       {"Cadastros\\E7 - Visita|cad.7|_blank," + runner + "&EVENT=\"7\"|3000|10",
        "Cadastros\\E8 - Ligacao|cad.8|_blank," + runner + "&EVENT=\"8\"|3000|11"}},
      {"limites", &Make<TLimDescSP>,
       {{"quillomar.limites_desconto.Lista", {Row({{"limite_desconto", 2}, {"descricao", "Gerente"}, {"limite", "15"}})}}},
       {"Cadastros\\Gerente - 15%|cad.2||3002|10"}},
      {"tipos", &Make<TTipoPedido>,
       {{"quillomar.TIPOS_PEDIDO.Lista", {Row({{"tipo_pedido", 4}, {"descricao", "Venda"}})}}},
       {"Cadastros\\Venda|cad.4||3002|10"}},
      {"quitar", &Make<TPedidoVendaQuitar>,
       {{"quillomar.TIPOS_PEDIDO.Lista", {Row({{"tipo_pedido", 4}, {"descricao", "Venda"}})}}},
       {"Cadastros\\Venda|cad.4||0012|10"}},
      {"filiais", &Make<TFiliaisRecebimentoEntrada>,
       {{"QUILLOMAR.FILIAIS.LISTA_SIMPLES", {Row({{"filial", 3}, {"cod_filial", "F3"}, {"nome", "Centro"}})}}},
       {"Cadastros\\F3 - Centro|cad.3||3002|10"}},
      {"regras", &Make<TRegraSP>,
       {{"QUILLOMAR.REGRAS_WMS.LISTAR", {Row({{"REGRA_WMS", 12}, {"COD_REGRA_WMS", "R1"}, {"DESCRICAO", "RUA DA PAZ"}})}}},
       {"Cadastros\\R1 - Rua da Paz|cad.12|12|0102|10"}},
      {"produto", &Make<THProdutoSP>,
       {},
       {"Cadastros\\Detalhes|cad.0||0002|10", "Cadastros\\Pedidos|cad.1||0002|11", "Cadastros\\Estoque|cad.2||0002|12",
        "Cadastros\\Fornecedores|cad.3||0002|13", "Cadastros\\Preços|cad.4||0002|14", "Cadastros\\Custos|cad.5||0002|15"}},
  };
  for (const ProviderCase& c : cases) {
    std::vector<std::string> expected;
    // Record texts are in code page 1252: the "ç" of "Preços" is two bytes in this source and one
    // byte in the item.
    for (const std::string& item : c.items) expected.push_back(Utf8ToCp1252(item));
    std::map<std::string, TSPRows> answers = c.answers;
    EXPECT_EQ(Fill(c.make(), answers), expected) << c.name;
    // The counter moves by one per item: two events take 10 and 11 and leave 12, the six product
    // pages leave 16.
    EXPECT_EQ(counter_, 10 + static_cast<int32_t>(c.items.size())) << c.name;
  }
}

TEST_F(TransactionProviders, ProductionWalksThePhasesOfEveryCycle) {
  const std::vector<std::string> items =
      Fill(NewCOMObject<TAndamentoSP>(),
           {{"quillomar.ciclos.Lista", {Row({{"ciclo", 1}, {"cod_ciclo", "C1"}, {"descricao", "Malha"}})}},
            {"quillomar.fases.lista", {Row({{"fase", 2}, {"cod_fase", "F2"}, {"descricao", "Corte"}})}}});
  // One item stands for a cycle and phase pair, so its caption nests both names and its key
  // carries both numbers, 1 and 2.
  EXPECT_EQ(items, (std::vector<std::string>{"Cadastros\\C1 - Malha\\F2 - Corte|cad.1.2||0002|10"}));
  // The order matters: the phase call takes the cycle number that the first call returned.
  EXPECT_EQ(calls_.Calls, (std::vector<std::string>{"quillomar.ciclos.Lista(0)",
                                                    "quillomar.fases.lista(ciclo=1,ordem=0,finalizar=False)"}));
  // A cycle without phases gives nothing.
  EXPECT_TRUE(Fill(NewCOMObject<TAndamentoSP>(),
                   {{"quillomar.ciclos.Lista", {Row({{"ciclo", 1}, {"cod_ciclo", "C1"}, {"descricao", "M"}})}}})
                  .empty());
  // The counter keeps its starting value, since a cycle alone uses up no number.
  EXPECT_EQ(counter_, 10);
}

TEST_F(TransactionProviders, EventTypeFromTheLaunchParameters) {
  // MOSTRAR wins when both names are present. With only the opening quote after "=", there is no
  // second character to read, so the type is empty.
  struct {
    const char* parameters;
    const char* type;
  } cases[] = {
      {"MOSTRAR=\"V\"", "V"}, {"X=1;TIPO_EVENTO=\"C\"", "C"}, {"MOSTRAR=\"V\";TIPO_EVENTO=\"C\"", "V"},
      {"", ""},               {"MOSTRAR=", ""},               {"MOSTRAR=\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EventTypeOf(c.parameters), c.type) << c.parameters;
  context_->Texts.Parameters = "MOSTRAR=\"V\"";
  // No rows are answered because only the recorded call matters: the V of the context's parameters
  // must arrive as TIPO=V.
  Fill(NewCOMObject<TEventosSP>(), {});
  EXPECT_EQ(calls_.Calls, (std::vector<std::string>{"quillomar.eventos.ListaEventosPorTipo(TIPO=V)"}));
}

TEST_F(TransactionProviders, AFailedCallLeavesNoList) {
  TRegraSP* made = NewCOMObject<TRegraSP>();
  IntfPtr<ISecurityProvider> provider(made);
  made->SetBusinessCall([](const std::string&, const std::vector<std::string>&, const std::vector<Variant>&) -> TSPRows {
    throw Exception("falhou");
  });
  IntfPtr<IAccessList> list;
  int32_t counter = 0;
  // The provider must let the exception through, and the out parameter must stay null so that a
  // caller never receives a partly filled list.
  EXPECT_THROW(provider->FillAccessList(context_.get(), "", counter, nullptr, "", list.Receive()), Exception);
  EXPECT_FALSE(list);
}

}  // namespace
}  // namespace kuv
