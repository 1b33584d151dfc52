// The function catalogue and the universe's analysis of expressions: kinds,
// types and widths, the name walks and their rewrites, measure expansion.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dimmod/md_functions.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/fuzz_texts.h"

namespace kuv::MDModel {
namespace {

constexpr int kNoType = -99;  // the case raises instead

// Sales with customers (one relation) and targets with people (two relations).
class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMDO& vendas = u.AddObject("vendas", "vendas", mtFact);
    Typed(vendas, "valor", 6, 0);
    Typed(vendas, "cliente", 3, 0);
    Typed(vendas, "data", 9, 0);
    Typed(vendas, "nome", 1, 40);
    TMDO& clientes = u.AddObject("clientes", "clientes", mtDim);
    Typed(clientes, "id", 3, 0);
    TMDOAttribute& nome = Typed(clientes, "nome", 1, 60);
    nome.Caption = "Nome do cliente";
    nome.DataHint = "h";
    nome.DisplayFormat = "@!";
    nome.Ordering = "main.id";
    TMDOLevel& level = clientes.Levels->Item(0);
    level.Caption = "Cliente";
    level.KeyAttribute = "main.id";
    level.DisplayAttribute = "main.nome";
    u.AddObject("metas", "metas", mtFact, {"vendedor", "gerente"});
    u.AddObject("pessoas", "pessoas", mtDim, {"id"});
    Relate("vendas$vendas.cliente", "clientes$clientes.id");
    Relate("metas$metas.vendedor", "pessoas$pessoas.id");
    Relate("metas$metas.gerente", "pessoas$pessoas.id");
    Measure("total", "sum(vendas.valor)", "Total");
    Measure("dobro", "total * 2", "Dobro");
    Measure("quantos", "count(vendas.cliente)", "Quantos").DataType = 3;
  }

  static TMDOAttribute& Typed(TMDO& object, const std::string& name, uint8_t type, int32_t size) {
    TMDOAttribute& attribute = object.Attributes->AddAttribute("main", name, true);
    attribute.DataType = type;
    attribute.DataSize = size;
    return attribute;
  }
  void Relate(const std::string& left, const std::string& right) {
    TMDORelation& relation = u.Relations->AddRelation();
    relation.LeftEnd().Name = left;
    relation.RightEnd().Name = right;
    u.RegisterRelation(relation);
  }
  TMDOAttribute& Measure(const std::string& name, const std::string& expression, const std::string& caption) {
    TMDOAttribute& measure = u.Measures->AddAttribute("", name, true);
    measure.Expression = expression;
    measure.Caption = caption;
    return measure;
  }
  std::string Expanded(const std::string& text, bool translate = false) {
    std::string caption;
    std::string result;
    u.ExpandMeasures(text, caption, result, translate);
    return result;
  }

  TTestUniverse u;
};

TEST_F(AnalysisTest, CatalogueHoldsItsSixteenEntriesInOrder) {
  const char* names[] = {"sum",   "min",   "max",  "avg",  "count",   "countd",   "rank",     "drank",
                         "rsum",  "drsum", "none", "union", "list",   "literal",  "relation", "prompt"};
  const TMDFunctionList& functions = *u.Functions;
  ASSERT_EQ(functions.Count(), 16);
  for (int i = 0; i < 16; ++i) {
    const TMDFunction& function = functions.Item(i);
    EXPECT_EQ(function.Name, names[i]);
    EXPECT_EQ(function.AltName, names[i]);
    EXPECT_EQ(function.Kind, i < 12 ? 0 : 1) << names[i];
    EXPECT_FALSE(function.CheckArity);
    EXPECT_EQ(function.ResultSize, 0);
  }
  EXPECT_EQ(functions.FindFunction("COUNTD", true)->ResultType, 3);
  EXPECT_EQ(functions.FindFunction("avg", true)->ResultType, 6);
  EXPECT_EQ(functions.FindFunction("prompt", true)->ResultType, 0);
  const TMDFunction& avg = *functions.FindFunction("avg", true);
  EXPECT_EQ(avg.Category, "Agregadas");
  EXPECT_EQ(avg.Description, "retorna a média simples de um grupo de registros"_w);
  EXPECT_EQ(avg.ResultText, "número"_w);
  EXPECT_EQ(avg.Params, TStringList{std::string("valor=numero|variável numérica|expressão numérica"_w)});
  EXPECT_EQ(functions.FindFunction("union", true)->Params.size(), 2u);
  EXPECT_EQ(functions.FindFunction("prompt", true)->Params,
            TStringList{"nome=texto,tamanho=texto,tipo_dados=texto"});
  const TMDFunction& relation = *functions.FindFunction("relation", true);
  EXPECT_EQ(relation.Category, "Acesso direto");
  EXPECT_EQ(relation.ResultText, "atributo");
  EXPECT_EQ(relation.Params, (TStringList{"nome do fato=texto", std::string("nome da dimensão=texto"_w)}));
  EXPECT_EQ(functions.FindFunction("drsum", true)->Description,
            "Retorna a soma acumulada decrescente do valor no grupo");
  u.Clear();
  EXPECT_EQ(u.Functions->Count(), 16);
}

TEST_F(AnalysisTest, AggregateNamesAndTextHeads) {
  for (const char* name : {"sum", "collection", "list", "none", "union", "countd"})
    EXPECT_TRUE(TMDUniverse::IsAggregateFunction(name)) << name;
  for (const char* name : {"SUM", "prompt", "literal", "", "summ"})
    EXPECT_FALSE(TMDUniverse::IsAggregateFunction(name)) << name;
  EXPECT_TRUE(TMDUniverse::StartsWithAggregate("  Sum (x)"));
  EXPECT_FALSE(TMDUniverse::StartsWithAggregate("sum"));
  EXPECT_FALSE(TMDUniverse::StartsWithAggregate("x + sum(y)"));
  EXPECT_TRUE(TMDUniverse::StartsWithPrompt("PROMPT('a')"));
  EXPECT_FALSE(TMDUniverse::StartsWithPrompt("prompt"));
  EXPECT_TRUE(TMDUniverse::StartsWithLiteral(" literal ('x')"));
  EXPECT_FALSE(TMDUniverse::StartsWithLiteral("literals('x')"));
}

// The universe remembers what an expression's text holds, not what its names
// are: an object or a measure added later changes the kind.
TEST_F(AnalysisTest, KindsFollowTheObjectsAndMeasuresOfTheMoment) {
  EXPECT_EQ(u.ClassifyExpression("publicado"), 1);
  EXPECT_EQ(u.ClassifyExpression("upper(publicado)"), 1);
  EXPECT_EQ(u.ClassifyExpression("publicado + 1"), 8);
  u.AddObject("publicado", "publicado", mtFact, {"valor"});
  EXPECT_EQ(u.ClassifyExpression("publicado"), 9);
  EXPECT_EQ(u.ClassifyExpression("upper(publicado)"), 9);
  Measure("publicado", "sum(vendas.valor)", "Publicado");
  EXPECT_EQ(u.ClassifyExpression("publicado + 1"), 7);
}

// The edge cases of the analysis: the kinds, types and widths of
// expressions, then the texts LowestLevelOf and ExpandMeasures give.
TEST_F(AnalysisTest, EdgeCasesOfTheAnalysis) {
  struct Case {
    const char* text;
    int kind;
    int type;  // kNoType: ExprType raises "Tipos incompatíveis"
    int width;
  } cases[] = {
      {"", 0, 0, 0},
      {"sum(x)", 2, 0, 0},  // an unknown attribute has no type
      {"sum(vendas.valor)", 2, 6, 0},
      {"sum(x) + 1", 7, 3, 1},
      {"total + 1", 7, 3, 1},  // the measure's name is no attribute
      {"vendas.valor + 1", 8, 6, 1},
      {"1 + vendas.valor", 1, 6, 1},  // a constant takes the kind of what follows
      {"total + vendas.valor", 8, 6, 0},
      {"2 * 3", 3, 3, 2},
      {"1.5 * 2", 3, 6, 4},
      {"prompt('p')", 4, 3, 0},
      {"prompt('Cliente', 20, 'String')", 4, 1, 20},
      {"prompt('Data', 0, 'Nada')", 4, -1, 0},
      {"1 + prompt('p')", 4, 3, 1},
      {"total", 2, 0, 0},
      {"vendas", 9, 0, 0},
      {"vendas.valor", 1, 6, 0},
      {"upper(vendas.nome)", 1, 0, 0},  // not in the catalogue: untyped
      {"f()", 0, 0, 0},
      {"collection(vendas.valor)", 6, 0, 0},
      {"'abc' + 1", 3, 1, 500},
      {"vendas.nome + 'x'", 8, 1, 500},
      {"vendas.data + 'ab'", 8, 1, 277},  // the long date format's length, then a string's
      {"vendas.data + 1", 8, 9, 1},
      {"vendas.data - vendas.data", 8, 3, 0},
      {"count(x) + 1", 7, 3, 1},
      {"1 + count(x)", 2, kNoType, 0},
      {"true + 1", 3, kNoType, 0},
      {"if(x, 'abc', 'de')", 8, 1, 5},
      {"if(x, 1, 2.50)", 8, 6, 4},
      {"(vendas.valor * 2) + sum(vendas.cliente)", 8, 6, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(u.ClassifyExpression(c.text), c.kind) << c.text;
    int32_t type = 0;
    int32_t width = 0;
    if (c.type == kNoType) {
      EXPECT_EQ(ErrorOf([&] { u.ExprType(c.text, type, width); }), "Tipos incompatíveis"_w) << c.text;
      continue;
    }
    u.ExprType(c.text, type, width);
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
  }

  const auto complex = [](const std::string& text) {
    return std::string("Não é possível achar o menor nível de "_w) + text +
           std::string(" pois é uma expressão complexa"_w);
  };
  const std::string no_relation =
      std::string("A função relation() falhou. Não existe conexão determinística entre "_w) + "metas e pessoas";
  struct Result {
    bool lowest;  // LowestLevelOf, else ExpandMeasures
    std::string text;
    std::string expected;  // the result, or the message it raises
  } results[] = {
      {true, "sum(a.b)", "a.b"},
      {true, "max(x)", "x"},
      {true, " SUM ( a.b ) ", "a.b"},
      {true, "sum(f(x))", "f(x)"},
      {true, "x", "x"},  // one character without "("
      {true, "xy", complex("xy")},
      {true, "sum(a.b) * 2", complex("sum(a.b) * 2")},
      {true, "abs(x)", complex("abs(x)")},
      {true, "sum(x", complex("sum(x")},
      {true, "(sum(x))", complex("(sum(x))")},
      {true, ")sum(x)", complex(")sum(x)")},
      {false, " dobro / 2 ", "(sum(vendas.valor) * 2) / 2"},  // a measure over a measure
      {false, "count(relation(clientes, vendas))", "count(vendas.cliente)"},
      {false, "relation(metas, pessoas)", no_relation},  // two relations join them
  };
  for (const Result& r : results) {
    std::string got;
    const std::string error = ErrorOf([&] { got = r.lowest ? TMDUniverse::LowestLevelOf(r.text) : Expanded(r.text); });
    EXPECT_EQ(error == "(no error)" ? got : error, r.expected) << r.text;
  }
}

TEST_F(AnalysisTest, CombiningTypes) {
  const int kRaises = -1;
  struct Case {
    int a, c, result;
  } cases[] = {
      {3, 9, 9},  {9, 3, 9},  {9, 9, 3},  {1, 11, 6}, {11, 1, 6},   {3, 11, 11}, {11, 11, 6},
      {8, 3, 6},  {3, 3, 3},  {1, 6, 1},  {6, 9, 6},  {9, 2, 3},    {5, 3, kRaises},
      {3, 0, kRaises}, {0, 0, kRaises}, {2, 3, kRaises},
  };
  for (const Case& c : cases) {
    if (c.result == kRaises)
      EXPECT_EQ(ErrorOf([&] { TMDUniverse::CombineTypes(c.a, c.c); }), "Tipos incompatíveis"_w) << c.a << "," << c.c;
    else
      EXPECT_EQ(TMDUniverse::CombineTypes(c.a, c.c), c.result) << c.a << "," << c.c;
  }
}

TEST_F(AnalysisTest, CheckExpressionDescribesEachKind) {
  TExprInfo info;
  u.CheckExpression("clientes.nome{l:x}", info);
  EXPECT_TRUE(info.Computed);
  EXPECT_EQ(info.Kind, 1);
  EXPECT_EQ(info.Caption, "Cliente");  // the level's display attribute shows the level's caption
  EXPECT_EQ(info.DataType, 1);
  EXPECT_EQ(info.Size, 60);
  EXPECT_EQ(info.DataHint, "h");
  EXPECT_EQ(info.DisplayFormat, "@!");
  EXPECT_TRUE(info.HasOrdering);
  u.Objects->ByAlias("clientes").Levels->Item(0).Caption.clear();
  u.CheckExpression("clientes.nome", info);
  EXPECT_EQ(info.Caption, "Nome do cliente");
  u.CheckExpression("vendas.valor", info);
  EXPECT_FALSE(info.HasOrdering);
  EXPECT_EQ(ErrorOf([&] { u.CheckExpression("vendas.preco", info); }),
            std::string("O atributo vendas.preco não foi encontrado"_w));

  u.CheckExpression("dobro", info);  // untyped measure: the type of its expansion
  EXPECT_EQ(info.Kind, 2);
  EXPECT_EQ(info.Caption, "Dobro");
  EXPECT_EQ(info.DataType, 6);
  EXPECT_EQ(info.Size, 1);
  u.CheckExpression("quantos", info);
  EXPECT_EQ(info.DataType, 3);
  u.CheckExpression("sum(total)", info);  // an aggregate call: the caption of what it expands
  EXPECT_EQ(info.Kind, 2);
  EXPECT_EQ(info.Caption, "Total");
  u.CheckExpression("total * 2", info);
  EXPECT_EQ(info.Kind, 7);
  EXPECT_EQ(info.DataType, 6);
  EXPECT_EQ(info.Caption, "");

  u.CheckExpression("vendas.valor + prompt('Valor', 12, 'Float', 'extra')", info);
  EXPECT_EQ(info.Kind, 8);
  EXPECT_EQ(info.DataType, 0);
  u.CheckExpression("1 + prompt('Valor', 12, 'Float', 'extra')", info);
  EXPECT_EQ(info.Kind, 4);
  EXPECT_EQ(info.Caption, "Valor");
  EXPECT_EQ(info.Size, 12);
  EXPECT_EQ(info.DataType, 6);
  EXPECT_EQ(info.PromptExtra, "extra");
  EXPECT_THROW(u.CheckExpression("prompt('a', 'x')", info), Exception);  // the size is no integer
  u.CheckExpression("vendas", info);
  EXPECT_EQ(info.Kind, 9);
  EXPECT_EQ(info.DataType, 28);
}

TEST_F(AnalysisTest, CollectedNamesComeBackInTheSameOrder) {
  const std::string text = "vendas.valor * 2 + sum(vendas.valor) - upper(vendas.nome)";
  TStringList names;
  u.CollectNames(text, names, true, true, false);
  EXPECT_EQ(names, (TStringList{"vendas.valor", "2", "sum(vendas.valor)", "vendas.nome"}));
  std::string same = text;
  u.SubstituteNames(same, names, true, false, true);
  EXPECT_EQ(same, text);
  std::string renamed = text;
  u.SubstituteNames(renamed, {"A", "B", "C", "D"}, true, false, true);
  EXPECT_EQ(renamed, "A * B + C - upper(D)");
  renamed = text;
  u.SubstituteNames(renamed, {"A", "D"}, false, false, false);  // aggregates are not entered either way
  EXPECT_EQ(renamed, "A * 2 + sum(vendas.valor) - upper(D)");
  EXPECT_EQ(ErrorOf([&] { u.SubstituteNames(renamed, {"A"}, false, false, false); }), "List index out of bounds (1)");

  u.CollectNames(text, names, false, false, true);
  EXPECT_EQ(names, (TStringList{"vendas.valor", "vendas.valor", "vendas.nome"}));
  // Answers are remembered by text and flags together.
  u.CollectNames(text, names, true, true, false);
  EXPECT_EQ(names, (TStringList{"vendas.valor", "2", "sum(vendas.valor)", "vendas.nome"}));
  u.CollectNames("upper(vendas.nome){t:x} + prompt('p'){t:y} + literal(z)", names, true, false, false);
  EXPECT_EQ(names, (TStringList{"vendas.nome{t:x}", "prompt('p'){t:y}", "literal(z)"}));
}

TEST_F(AnalysisTest, AggregatesByDepthAndTheirRewrite) {
  const std::string text = "sum(a) + avg(sum(b)){t:k} + prompt('p')";
  TStringList found;
  u.CollectAggregates(text, found, 0, true);
  EXPECT_EQ(found, (TStringList{"sum(a)", "avg(sum(b)){t:k}", "prompt('p')"}));
  u.CollectAggregates(text, found, 1, false);
  EXPECT_EQ(found, (TStringList{"sum(b)"}));
  u.CollectAggregates("(sum(a) + b){t:k} + avg(c)", found, 0, false);  // a group's annotation follows its aggregates
  EXPECT_EQ(found, (TStringList{"sum(a){t:k}", "avg(c)"}));
  u.CollectAggregates("PROMPT('p') + Sum(x)", found, 0, true);  // prompts by their exact name
  EXPECT_EQ(found, (TStringList{"Sum(x)"}));

  std::string rewritten = text;
  u.RewriteAggregates(rewritten, {"X", "Y"}, 0, false, false, false, false);
  EXPECT_EQ(rewritten, "X + Y + prompt('p')");
  rewritten = text;
  u.RewriteAggregates(rewritten, {"Z", "P"}, 1, false, true, true, false);
  EXPECT_EQ(rewritten, "(a) + (Z){t:k} + ('p')");
  rewritten = "sum(a){l:x} + b{t:y} + (c * d){f:z}";
  u.RewriteAggregates(rewritten, {"X"}, 0, true, false, false, false);
  EXPECT_EQ(rewritten, "X + b + (c * d)");
  rewritten = "sum(a) + sum(b)";
  EXPECT_EQ(ErrorOf([&] { u.RewriteAggregates(rewritten, {"X"}, 0, false, false, false, false); }),
            "List index out of bounds (1)");
}

TEST_F(AnalysisTest, NestedAggregatesAndVariables) {
  TStringList variables;
  bool nested = true;
  bool aggregate = false;
  u.FindNestedAggregates("sum(avg(a)) + b", variables, nested, aggregate);
  EXPECT_TRUE(nested);
  EXPECT_TRUE(aggregate);
  EXPECT_EQ(variables, TStringList{"b"});
  u.FindNestedAggregates("upper(c) + sum(a)", variables, nested, aggregate);
  EXPECT_FALSE(nested);
  EXPECT_TRUE(aggregate);  // only ever set
  EXPECT_EQ(variables, (TStringList{"c", "a"}));
  u.ListVariables("x * (y + 1)", variables);
  EXPECT_EQ(variables, (TStringList{"x", "y"}));
}

TEST_F(AnalysisTest, CatalogueTranslations) {
  u.Functions->AddFunction("media", "mean").Kind = 1;
  u.Functions->AddFunction("hoje", "current_date").Kind = 2;
  u.Functions->AddFunction("sem", "");
  EXPECT_EQ(u.TranslateFunctions("media(x) + hoje() + sem(y)"), "mean(x) + current_date + sem(y)");
  EXPECT_EQ(u.TranslateFunctions("sum( x ) + sem(y)"), "sum( x ) + sem(y)");  // nothing to change: as written
  EXPECT_EQ(u.TranslateFunctions("upper(media(x))"), "upper(mean(x))");
  std::string text = "media(a) + hoje()";
  u.SubstituteNames(text, {"B"}, false, true, false);
  EXPECT_EQ(text, "mean(B) + current_date");
  text = "sum(media(a)) + hoje()";
  u.RewriteAggregates(text, {}, 1, false, false, true, true);
  EXPECT_EQ(text, "(mean(a)) + current_date");
  EXPECT_EQ(Expanded("media(total)", true), "mean(sum(vendas.valor))");
  EXPECT_EQ(Expanded("media(total)", false), "media(sum(vendas.valor))");
}

TEST_F(AnalysisTest, ExpandingMeasures) {
  std::string caption;
  std::string result;
  u.ExpandMeasures(" dobro / 2 ", caption, result, false);
  EXPECT_EQ(result, "(sum(vendas.valor) * 2) / 2");
  EXPECT_EQ(caption, "Total");  // the last measure expanded
  u.ExpandMeasures(" vendas.valor ", caption, result, false);
  EXPECT_EQ(result, "vendas.valor");
  EXPECT_EQ(caption, "");
  EXPECT_EQ(Expanded("leaf(total) + 1"), "(vendas.valor) + 1");
  EXPECT_EQ(ErrorOf([&] { Expanded("leaf(dobro)"); }),
            std::string("Não é possível achar o menor nível de total * 2 pois é uma expressão complexa"_w));
  EXPECT_EQ(ErrorOf([&] { Expanded("leaf(nada)"); }), "Measure nada not found");
  // The comments of a group go to the aggregate calls inside it.
  EXPECT_EQ(Expanded("(sum(a){l:x} + avg(b)){l:x}"), "((sum(a){l:x} + avg(b){l:x}){l:x})");
  EXPECT_EQ(Expanded("(total + 1){l:ano}"), "((sum(vendas.valor){l:ano} + 1){l:ano})");
}

TEST_F(AnalysisTest, RelationCallsNameTheFactsJoiningAttribute) {
  const std::string failed = std::string("A função relation() falhou. Não existe conexão determinística entre "_w);
  EXPECT_EQ(Expanded("relation(vendas, clientes)"), "vendas.cliente");  // the fact named second or first
  EXPECT_EQ(ErrorOf([&] { Expanded("relation(vendas, pessoas)"); }),
            failed + "vendas e pessoas");
  EXPECT_EQ(ErrorOf([&] { Expanded("relation(vendas, nada)"); }), "MDO Alias nada not found");
}

TEST_F(AnalysisTest, AMeasureThatReachesItselfIsRefused) {
  Measure("ciclo", "sum(vendas.valor) + eco", "");
  Measure("eco", "ciclo * 2", "");
  for (const char* text : {"ciclo", "eco + 1", "sum(eco)"})
    EXPECT_TRUE(ErrorOf([&] { Expanded(text); }).starts_with("Referência circular na medida "_w)) << text;
  EXPECT_EQ(Expanded("dobro + total"), "(sum(vendas.valor) * 2) + sum(vendas.valor)");  // shared, not circular
}

// Random and mutated expressions through every routine: each fails with one
// of the system's exceptions or answers; nothing crashes under the sanitizers.
TEST_F(AnalysisTest, FuzzedExpressionsFailCleanly) {
  const TStringList replacements(8, "r");
  int answered = 0;
  for (const std::string& text : FuzzTexts(7, 1000)) {
    const std::function<void()> routines[] = {
        [&] { u.ClassifyExpression(text); },
        [&] {
          TExprInfo info;
          u.CheckExpression(text, info);
        },
        [&] {
          int32_t type, width;
          u.ExprType(text, type, width);
        },
        [&] {
          TStringList names;
          u.CollectNames(text, names, true, true, false);
          std::string rewritten = text;
          u.SubstituteNames(rewritten, names, true, true, true);
        },
        [&] {
          TStringList found;
          u.CollectAggregates(text, found, 1, true);
          std::string rewritten = text;
          u.RewriteAggregates(rewritten, replacements, 1, true, true, true, true);
        },
        [&] {
          TStringList variables;
          bool nested = false, aggregate = false;
          u.FindNestedAggregates(text, variables, nested, aggregate);
        },
        [&] { u.TranslateFunctions(text); },
        [&] { Expanded(text, true); },
        [&] { TMDUniverse::LowestLevelOf(text); },
    };
    for (const auto& routine : routines) {
      try {
        routine();
        ++answered;
      } catch (const Exception&) {
      } catch (const std::exception& e) {
        ADD_FAILURE() << "foreign exception " << e.what() << " for: " << text;
      }
    }
  }
  EXPECT_GT(answered, 1000);
}

}  // namespace
}  // namespace kuv::MDModel
