/*
 * Checks the parameters built from prompts over a sample universe. Each test queues prompts, runs
 * AddPromptParams and reads the definitions back by name. Between them the tests cover grouped
 * date ranges, lookups and types by prompt kind, and what happens to a parameter that is already
 * defined or a prompt that has no type.
 */
#include "reports/query/md_prompt_params.h"

#include <gtest/gtest.h>

#include "dimmod/md_prompt.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::MDModel {
namespace {

// Google Test builds a new fixture for each test, so prompts and definitions start empty but
// accumulate over several calls within one test.
class PromptParamsTest : public ::testing::Test {
 protected:
  // Returns the queued prompt so that a test can set further fields, such as Caption, before the
  // parameters are built.
  TMDPrompt& Prompt(uint8_t kind, const std::string& name, const std::string& attribute, const std::string& group = "") {
    TMDPrompt& prompt = prompts_.AddPrompt();
    prompt.Kind = kind;
    prompt.Name = name;
    prompt.AttributeName = attribute;
    prompt.GroupName = group;
    return prompt;
  }
  // A missing name is reported without ending the test, and item 0 stands in so that a reference
  // can still be returned; this needs at least one definition.
  const TKUVSymbolDef& Def(const std::string& name) {
    const int at = defs_.IndexOf(name);
    EXPECT_GE(at, 0) << name;
    return defs_.GetItem(at < 0 ? 0 : at);
  }

  TSampleUniverse universe_;
  TMDPromptList prompts_;
  TKUVSymbolDefs defs_;
};

TEST_F(PromptParamsTest, TwoDateRangesOfAGroupShareOneChoice) {
  Prompt(3, "emissao", "data.data", "Periodo").Caption = "Emissao";
  Prompt(3, "entrega", "data.data", "Periodo").Caption = "Entrega";
  AddPromptParams(universe_, prompts_, defs_);
  // 1 group parameter plus 2 prompts of 3 parameters each makes 7.
  ASSERT_EQ(defs_.Count(), 7);  // the group, then per prompt its interval, start and end
  EXPECT_EQ(Def("grp_Periodo").LookupSource, "list:'emissao','Emissao';'entrega','Entrega';");
  EXPECT_EQ(Def("grp_Periodo").DataType(), 'A');
  EXPECT_EQ(Def("grp_Periodo").Size(), 200);
  EXPECT_EQ(Def("emissao_interval").LookupSource, std::string(kIntervalList));
  EXPECT_EQ(Def("emissao_interval").EnabledExpression, "grp_Periodo='emissao'");
  EXPECT_EQ(Def("entrega_start").EnabledExpression, "(entrega_interval=0) and (grp_Periodo='entrega')");
  EXPECT_EQ(Def("entrega_end").EnabledExpression, "(entrega_interval=0) and (grp_Periodo='entrega')");
  EXPECT_EQ(Def("emissao_start").DataType(), 'D');
  // Positions count from 1 in the order added: group 1, emissao_interval 2, emissao_start 3,
  // emissao_end 4.
  EXPECT_EQ(Def("emissao_end").Order, 4);
  EXPECT_EQ(Def("emissao_start").OriginName, "data.data");
}

TEST_F(PromptParamsTest, NamesCaptionsLookupsAndTypes) {
  Prompt(0, "cliente", "cliente.codigo");
  Prompt(1, "ufs", "carteira.uf");
  Prompt(0, "", "venda.situacao");
  Prompt(2, "valor", "venda.valor");
  AddPromptParams(universe_, prompts_, defs_);
  // A one-value prompt on a level key looks its values up by the level's description.
  const TKUVSymbolDef& cliente = Def("cliente");
  EXPECT_EQ(cliente.LookupSource, "md!quillomar");
  EXPECT_EQ(cliente.LookupKey, "cliente.codigo");
  EXPECT_EQ(cliente.LookupDisplay, "cliente.nome");
  // A code attribute that is absent, or is the numeric key itself, leaves this field empty for a
  // one-value prompt.
  EXPECT_EQ(cliente.LookupCode, "");
  EXPECT_EQ(cliente.EditorKind, 5);
  EXPECT_EQ(cliente.DataType(), 'N');
  // A list prompt on a text key: the key is its own description.
  const TKUVSymbolDef& ufs = Def("ufs");
  EXPECT_EQ(ufs.LookupDisplay, "carteira.uf");
  // A list prompt with a lookup gets editor 6 and the long text size, where the one-value prompt
  // above gets editor 5.
  EXPECT_EQ(ufs.EditorKind, 6);
  EXPECT_EQ(ufs.Size(), 8192);
  // No name: "prompt_" and its position; no caption: the attribute's.
  EXPECT_EQ(Def("prompt_2").GetCaption(), std::string("Situação"_w));
  // Only an attribute that is a level's key receives a lookup source.
  EXPECT_EQ(Def("prompt_2").LookupSource, "");
  // Kind 2 yields a start and an end whose names derive from the prompt's.
  EXPECT_EQ(Def("valor_start").GetCaption(), "Valor total da venda");
  EXPECT_EQ(Def("valor_end").DataType(), 'N');
  EXPECT_EQ(Def("valor_end").Decimals(), 7);
}

TEST_F(PromptParamsTest, AnExistingParameterIsKeptAndAnUntypedPromptFails) {
  defs_.AddSymbol("cliente").SetDataType('A');
  Prompt(0, "cliente", "cliente.codigo");
  AddPromptParams(universe_, prompts_, defs_);
  // The existing definition has exactly the prompt's name, so nothing is added and its type stays
  // 'A', not the 'N' this attribute gives in the test above.
  EXPECT_EQ(defs_.Count(), 1);
  EXPECT_EQ(Def("cliente").DataType(), 'A');
  // The second call walks both prompts: cliente is skipped again, then x, which names no attribute
  // to take a type from, raises the error.
  Prompt(0, "x", "");
  EXPECT_EQ(ErrorOf([&] { AddPromptParams(universe_, prompts_, defs_); }).rfind("Tipo do atributo não definido:"_w, 0), 0u);
}

}  // namespace
}  // namespace kuv::MDModel
