// The function catalogue of the base universe: the aggregates, the prompt
// and list functions and the direct-access functions, in the order users
// see them. The server-bound universe appends its own entries after these.
#include <array>

#include "dimmod/md_functions.h"
#include "dimmod/md_universe.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/field_type.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

// Stored in TMDFunction::Kind. It is separate from IsAggregateFunction, which goes by
// kAggregateNames and does not look at the kind.
constexpr uint8_t kAggregateKind = 0;
constexpr uint8_t kPlainKind = 1;
constexpr uint8_t kFloatResult = static_cast<uint8_t>(TFieldType::ftFloat);
constexpr uint8_t kIntegerResult = static_cast<uint8_t>(TFieldType::ftInteger);
// For functions whose entry cannot fix a result type, because it depends on what is passed to
// them.
constexpr uint8_t kAnyResult = static_cast<uint8_t>(TFieldType::ftUnknown);

// One row of the catalogue. The views point at string literals, which lets the table be constexpr;
// BuildFunctionCatalogue copies them into the strings of the function records.
struct TCatalogueEntry {
  std::string_view Category;
  std::string_view Name;
  std::string_view Description;
  std::string_view ResultText;
  std::array<std::string_view, 2> Params;  // empty: no further parameter
  uint8_t Kind;
  uint8_t ResultType;
};

// A descriptor is the parameter's name, "=", and the accepted kinds separated by "|". Texts with
// accented letters carry _w, plain ASCII ones do without it; keep to this when adding entries.
constexpr std::string_view kValue = "valor=numero|variável numérica|expressão numérica"_w;
// Two numbered descriptors for union, which takes two measures, so that its parameters have
// different names.
constexpr std::string_view kValue1 = "valor1=numero|variável numérica|expressão numérica"_w;
constexpr std::string_view kValue2 = "valor2=numero|variável numérica|expressão numérica"_w;
constexpr std::string_view kAggregatesCategory = "Agregadas";
constexpr std::string_view kPromptCategory = "Prompt";
constexpr std::string_view kDirectCategory = "Acesso direto";
constexpr std::string_view kNumber = "número"_w;

// The row order becomes the order of the function list. Counts and rankings give integers, the
// other aggregates floats. An entry has room for two descriptors; prompt packs its name, size and
// data type into a single one, separated by commas.
constexpr TCatalogueEntry kCatalogue[] = {
    {kAggregatesCategory, "sum", "retorna a soma em um grupo de registros", kNumber, {kValue, {}}, kAggregateKind, kFloatResult},
    {kAggregatesCategory, "min", "retorna o menor valor em um grupo de registros", kNumber, {kValue, {}}, kAggregateKind,
     kFloatResult},
    {kAggregatesCategory, "max", "retorna o maior valor em um grupo de registros", kNumber, {kValue, {}}, kAggregateKind,
     kFloatResult},
    {kAggregatesCategory, "avg", "retorna a média simples de um grupo de registros"_w, kNumber, {kValue, {}},
     kAggregateKind, kFloatResult},
    {kAggregatesCategory, "count", "retorna a contagem de um grupo de registros", kNumber, {kValue, {}}, kAggregateKind,
     kIntegerResult},
    {kAggregatesCategory, "countd", "retorna a contagem distinta (sem duplicados) de um grupo de registros", kNumber,
     {kValue, {}}, kAggregateKind, kIntegerResult},
    {kAggregatesCategory, "rank", "retorna o ranking do valor no grupo", kNumber, {kValue, {}}, kAggregateKind, kIntegerResult},
    {kAggregatesCategory, "drank", "retorna o ranking decrescente do valor no grupo", kNumber, {kValue, {}}, kAggregateKind,
     kIntegerResult},
    {kAggregatesCategory, "rsum", "retorna a soma acumulada do valor no grupo", kNumber, {kValue, {}}, kAggregateKind,
     kFloatResult},
    {kAggregatesCategory, "drsum", "Retorna a soma acumulada decrescente do valor no grupo", kNumber, {kValue, {}},
     kAggregateKind, kFloatResult},
    {kAggregatesCategory, "none", "força o uso da medida sem agregação"_w, kNumber, {kValue, {}}, kAggregateKind, kFloatResult},
    {kAggregatesCategory, "union", "retorna a uniao dos membros da medida", kNumber, {kValue1, kValue2}, kAggregateKind,
     kFloatResult},
    {kPromptCategory, "list", "retorna uma lista", "valor", {"nome=expressão"_w, {}}, kPlainKind, kAnyResult},
    {kDirectCategory, "literal", "passa a expressão diretamente para o interpretador de scripts"_w, "valor",
     {"valor=texto", {}}, kPlainKind, kAnyResult},
    {kDirectCategory, "relation", "busca o atributo de ligação entre uma dimensão e um fato"_w, "atributo",
     {"nome do fato=texto", "nome da dimensão=texto"_w}, kPlainKind, kAnyResult},
    {kPromptCategory, "prompt", "retorna um valor alimentado pelo usuário"_w, "valor",
     {"nome=texto,tamanho=texto,tipo_dados=texto", {}}, kPlainKind, kAnyResult},
};

// Must be lower case, since HeadIs lower-cases the text before the test. The table cannot be
// derived from kCatalogue: "list" is an aggregate here but has kPlainKind there, and "collection"
// has no row there.
constexpr std::string_view kAggregateNames[] = {"sum",   "min",    "max",        "avg",  "rank",
                                                "drank", "rsum",   "drsum",      "count", "countd",
                                                "collection", "list", "union", "none"};

// The text before the first "(", trimmed and lower-cased; nothing without "(".
bool HeadIs(std::string_view text, bool (*test)(std::string_view)) {
  // Only the first parenthesis counts: " Sum (x)" gives "sum" and matches, while "1+sum(x)" gives
  // "1+sum" and does not, so an aggregate further inside an expression is not noticed.
  const auto open = text.find('(');
  return open != std::string_view::npos && test(LowerCaseAscii(TrimBlanks(text.substr(0, open))));
}

}  // namespace

// Each name is also registered as the alternative name, so both lookups of the list find these
// functions. Entries are appended without a check for existing ones, so a second call would add
// them all again.
void TMDUniverse::BuildFunctionCatalogue() {
  for (const TCatalogueEntry& entry : kCatalogue) {
    TMDFunction& function = Functions->AddFunction(entry.Name, entry.Name);
    function.Kind = entry.Kind;
    function.Category = std::string(entry.Category);
    function.ResultText = std::string(entry.ResultText);
    function.Description = std::string(entry.Description);
    function.ResultType = entry.ResultType;
    // An empty slot means no further parameter: sum ends up with one descriptor, union with two.
    for (std::string_view param : entry.Params)
      if (!param.empty()) function.Params.emplace_back(param);
  }
}

// The comparison is exact, so "SUM" is not recognised; callers pass the name in lower case, as
// HeadIs does.
bool TMDUniverse::IsAggregateFunction(std::string_view name) {
  for (std::string_view aggregate : kAggregateNames)
    if (aggregate == name) return true;
  return false;
}

// Tests the form of a call, not just the name: "SUM(x)" is true, "sum" alone is false.
bool TMDUniverse::StartsWithAggregate(std::string_view text) { return HeadIs(text, IsAggregateFunction); }

// The lambda captures nothing and so converts to the plain function pointer that HeadIs takes.
bool TMDUniverse::StartsWithPrompt(std::string_view text) {
  return HeadIs(text, [](std::string_view head) { return head == "prompt"; });
}

bool TMDUniverse::StartsWithLiteral(std::string_view text) {
  return HeadIs(text, [](std::string_view head) { return head == "literal"; });
}

}  // namespace kuv::MDModel
