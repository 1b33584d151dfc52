// Sessions: expression names translated into safe, unique column names; the
// bracket of builds with its purge; destroy notifiers; the validating parser.
#include <gtest/gtest.h>

#include "dimmod/md_destroy_notifier.h"
#include "dimmod/md_functions.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_session.h"
#include "dimmod/md_translate.h"
#include "dimmod/md_validating_parser.h"
#include "platform/text/cp1252.h"
#include "server/common/hash/crc32.h"

namespace kuv::MDModel {
namespace {

bool IsIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 31 || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

TEST(MDTranslateTest, NamesOfTheExpressions) {
  TMDSession session(nullptr, false);
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"Cliente.Nome", "CLIENTE_NOME"},
      {"cliente.nome", "CLIENTE_NOME"},
      {"sum(Venda.Valor)", "SUM_VENDA_VALOR_"},
      {"SUM(VENDA/VALOR)", "SUM_VENDA_VALOR__0"},
      {"sum(venda.valor)", "SUM_VENDA_VALOR_"},
      {"sum( Venda - Valor)", "SUM_VENDA_VALOR__1"},
      {"1st", "F_1ST"},
      {"a b", "AB"},
      {"_x", "F__X"},
      {"a.b||c.d", "A_B__C_D"},
      {"x;drop", "X_DROP"},
      {"'a\"b'\t~", "F__A_B___"},
  };
  for (const auto& c : cases) EXPECT_EQ(Translate(session, c.text), c.name) << c.text;
  EXPECT_EQ(Translate(session, "ação"_w), "A__O");
  EXPECT_EQ(TranslateIfPercent(session, "a.b"), "a.b");
  EXPECT_EQ(TranslateIfPercent(session, "10%"), "F_10_");
}

TEST(MDTranslateTest, LongNamesBecomeTheirCrc) {
  TMDSession session(nullptr, false);
  const std::string long_text = "Venda.ValorTotal / Venda.Quantidade";
  // The CRC covers the key's characters that are not dropped, as they were.
  const std::string crc = std::to_string(CRC32String("VENDA.VALORTOTAL/VENDA.QUANTIDADE"));
  EXPECT_EQ(Translate(session, long_text), "F_" + crc);
  // Thirty characters are kept; with "F_" in front a name may reach 31.
  EXPECT_EQ(Translate(session, std::string(30, 'A')), std::string(30, 'A'));
  EXPECT_EQ(Translate(session, "1" + std::string(28, 'B')), "F_1" + std::string(28, 'B'));
  const std::string thirty_digits = "2" + std::string(29, 'C');
  EXPECT_EQ(Translate(session, thirty_digits), "F_" + std::to_string(CRC32String(thirty_digits)));
  // A suffix that would pass 31 characters turns the name into its CRC first.
  const std::string again = std::string(29, 'A') + " A";
  EXPECT_EQ(Translate(session, again), "F_" + std::to_string(CRC32String(std::string(30, 'A'))));
  for (const char* text : {"a.b||c.d", "x = ';' || chr(0)", "\x01\x7f\xff"})
    EXPECT_TRUE(IsIdentifier(Translate(session, text))) << text;
}

class TTestProcessor : public TMDSessionProcessor {
 public:
  void ResetPlan() override { ++Resets; }
  void SetSession(TMDSession* session) override {
    if (session_) session_->RemoveProcessor(this);
    session_ = session;
    if (session_) session_->AddProcessor(this);
  }
  int Resets = 0;

 private:
  TMDSession* session_ = nullptr;
};

TEST(MDSessionTest, TheOutermostEndResetsPurgesAndForgets) {
  TTestUniverse universe;
  TMDO& kept = universe.AddObject("kept", "kept", mtDim);
  universe.AddObject("temp", "temp", mtDim).Temporary = true;
  TMDORelation& declared = universe.Relations->AddRelation();
  declared.LeftEnd().ObjectKey = "kept$kept";
  kept.Relations->Append(&declared);
  TMDORelation& transient = universe.Relations->AddRelation();
  transient.Transient = true;
  transient.LeftEnd().ObjectKey = "kept$kept";
  kept.Relations->Append(&transient);

  TTestProcessor processor;
  {
    TMDSession session(&universe, true);
    processor.SetSession(&session);
    session.BeginBuild();
    EXPECT_EQ(session.NextNumber(), 0);
    EXPECT_EQ(session.NextNumber(), 1);
    EXPECT_TRUE(session.ReserveName("x"));
    EXPECT_FALSE(session.ReserveName("x"));
    Translate(session, "a");
    session.BeginBuild();
    session.EndBuild();
    EXPECT_EQ(processor.Resets, 0);
    EXPECT_EQ(universe.Objects->Count(), 2);
    session.EndBuild();
    EXPECT_FALSE(session.Busy());
    EXPECT_EQ(processor.Resets, 1);
    EXPECT_EQ(universe.Objects->Count(), 1);
    EXPECT_EQ(universe.Relations->Count(), 1);
    EXPECT_EQ(kept.Relations->Count(), 1);
    EXPECT_EQ(session.Translations.Count(), 0);
    EXPECT_TRUE(session.ReserveName("x"));
    // An end without a build does nothing, and the next build still ends.
    session.EndBuild();
    EXPECT_EQ(session.BusyCount, 0);
    session.BeginBuild();
    EXPECT_EQ(session.NextNumber(), 0);
    session.EndBuild();
    EXPECT_EQ(processor.Resets, 2);
  }
  // The session detached its processor as it went.
  TMDSession other(&universe, false);
  processor.SetSession(&other);
  EXPECT_EQ(other.Processors.size(), 1u);
  other.BeginBuild();
  Translate(other, "a");
  other.EndBuild();
  EXPECT_EQ(other.Translations.Count(), 1);
}

void CountDestroyed(void* data, void* destroyed) {
  auto* seen = static_cast<std::vector<void*>*>(data);
  seen->push_back(destroyed);
}

TEST(MDDestroyNotifierTest, AnObjectTellsItsNotifiersWhenDestroyed) {
  TMDUniverse universe;
  std::vector<void*> first, second;
  auto* object = new TMDO(&universe, "", "o", "");
  object->DestroyNotifiers->AddDestroyNotifier(&CountDestroyed, &first);
  object->DestroyNotifiers->AddDestroyNotifier(&CountDestroyed, &second);
  object->DestroyNotifiers->AddDestroyNotifier(&CountDestroyed, &second);
  object->DestroyNotifiers->RemoveDestroyNotifier(&CountDestroyed, &second);
  EXPECT_EQ(object->DestroyNotifiers->Count(), 2);
  delete object;
  EXPECT_EQ(first, std::vector<void*>{object});
  EXPECT_EQ(second, std::vector<void*>{object});
}

class MDValidatingParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    universe_.AddObject("Venda", "Venda", mtFact, {"Valor"});
    TMDFunction& strict = universe_.Functions->AddFunction("pair", "");
    strict.CheckArity = true;
    strict.Params = {"a=number", "b"};
    universe_.Measures->AddAttribute("", "lucro", true);
  }
  std::string ErrorOf(std::string_view text, std::string_view prefix = "") {
    TMDExprParser parser(&universe_, prefix);
    parser.Validate = true;
    try {
      parser.Parse(text);
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no error)";
  }
  TTestUniverse universe_;
};

TEST_F(MDValidatingParserTest, NamesThatDoNotExistFailWithTheirName) {
  EXPECT_EQ(ErrorOf("sum(Venda.Valor) + lucro"), "(no error)");
  EXPECT_EQ(ErrorOf("sum(Valor)", "Venda"), "(no error)");
  EXPECT_EQ(ErrorOf("sum(Xyz.Valor)"), std::string("O attributo \"Xyz.Valor\" não existe"_w));
  EXPECT_EQ(ErrorOf("soma(Venda.Valor)"), std::string("Função \"soma\" não existe"_w));
  EXPECT_EQ(ErrorOf("pair(1)"), std::string("A função \"pair\" deve possuir 2 parâmetro(s): a,b"_w));
  EXPECT_EQ(ErrorOf("sum(Venda.Valor){l:Xyz}"),
            std::string("Erro na expressão de nível: O objeto \"Xyz\" não existe"_w));
  EXPECT_EQ(ErrorOf("sum(Venda.Valor){l:Venda.Preco}"),
            std::string("Erro na expressão de nível: O atributo \"Preco\" do objeto Venda não existe"_w));
  EXPECT_EQ(ErrorOf("sum(Venda.Valor){l:Venda, _top}"), "(no error)");
  EXPECT_EQ(ErrorOf("Venda.Valor{b:Venda}"),
            std::string("Erro na expressão de quebra: O atributo \"\" do objeto Venda não existe"_w));
  // Relation items stand for the breaks when there are any.
  EXPECT_EQ(ErrorOf("Venda.Valor{b:Venda.Valor}{r:Venda.Preco}"),
            std::string("Erro na expressão de quebra: O atributo \"Preco\" do objeto Venda não existe"_w));
  EXPECT_EQ(ErrorOf("sum(Venda.Valor){p:Venda.x=1}"),
            std::string("Erro nos parâmetros da medida: O objeto \"Venda\" não existe"_w));
  TMDExprParser lenient(&universe_, "");
  EXPECT_NO_THROW(lenient.Parse("sum(Xyz.Valor){l:Xyz}"));
}

}  // namespace
}  // namespace kuv::MDModel
