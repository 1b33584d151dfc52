// The base functions of the query language that a server-bound universe
// offers besides the aggregates: the compiler rewrites the calls of those
// with a server expression; the others are left to the expression function
// modules. No entry checks its argument count.
#include <array>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_functions.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

// Result types as data-dictionary codes.
constexpr uint8_t kBaseText = 1, kBaseInteger = 3, kBaseFloat = 6, kBaseDate = 9;

constexpr std::string_view kBaseNumberParam = "numero|variável numérica|expressão numérica"_w;

// One row of the catalogue. The views point at string literals, which live as long as the program;
// RegisterBaseFunctions copies them into the list's own strings.
struct TBaseFunction {
  std::string_view Category;
  std::string_view Name;
  std::string_view ServerExpression;
  uint8_t Kind;
  uint8_t DataType;
  int32_t Size;
  std::string_view ResultLabel;
  std::array<std::string_view, 4> Params;  // empty: no further parameter
  std::string_view Description;
};

constexpr std::string_view kMath = "Matemáticas"_w;
constexpr std::string_view kText = "Texto";
constexpr std::string_view kDate = "Data";
constexpr std::string_view kNumberLabel = "número"_w;
// A parameter text has the argument's name before "=" and the accepted forms after it, separated
// by "|".
constexpr std::string_view kValueParam = "valor=numero|variável numérica|expressão numérica"_w;
constexpr std::string_view kValue1Param = "valor1=numero|variável numérica|expressão numérica"_w;
constexpr std::string_view kValue2Param = "valor2=numero|variável numérica|expressão numérica"_w;
// The slots left out are empty views, which the registration skips, so this set gives one
// parameter and not four.
constexpr std::array<std::string_view, 4> kParamsA{kValueParam};
constexpr std::array<std::string_view, 4> kParamsB{"numerador=numero|variável numérica|expressão numérica"_w,
                                                   "denominador=numero|variável numérica|expressão numérica"_w};
// Shared by max_num, min_num and pow: a change to these texts shows in all three.
constexpr std::array<std::string_view, 4> kParamsC{kValue1Param, kValue2Param};
// In the order of the arguments: the condition, the value when it holds, the value when it does
// not.
constexpr std::array<std::string_view, 4> kParamsD{"condição=expressão boleana"_w,
                                                   "valor verdadeiro=numero|variável numérica|expressão numérica"_w,
                                                   "valor falso=numero|variável numérica|expressão numérica"_w};
constexpr std::array<std::string_view, 4> kParamsE{"valor=numero"};
constexpr std::array<std::string_view, 4> kParamsF{"valor=string|variável string|expressão string"_w};
// Fills all four slots. A function with a fifth parameter needs a larger array here, in the other
// sets and in TBaseFunction::Params.
constexpr std::array<std::string_view, 4> kParamsG{"valor1=numero", "valor2=numero", "valor3=numero", "valor4=numero"};
constexpr std::array<std::string_view, 4> kParamsH{"valor=data"};

// Year and month are written as text with fixed widths, joined and cast back: March 2024 gives
// "2024" and "03", so 202403. Without the two-digit month it would be 20243, and the values would
// no longer sort by time. The #year, #month and #date inside are the server expressions of other
// rows of the catalogue.
constexpr std::string_view kYearMonthExpression =
    "cast(floattostr(#year(#date()),\"%.4d\")||floattostr(#month(#date()),\"%.2d\") as integer)";

// The order of the rows is the order of registration, and the universe's test compares both the
// names and their number, so a new row must be entered there too. The rows with an empty server
// expression are the ones that answer text, and only these carry a size, the greatest length of
// the result; the numeric and date rows leave it at 0. An empty pair of braces in the parameter
// column stands for a call without arguments.
constexpr TBaseFunction kBaseFunctions[] = {
    {kMath, "abs", "#abs", 1, kBaseFloat, 0, kNumberLabel, kParamsA, "retorna o valor absoluto"},
    {kMath, "ceil", "#ceil", 1, kBaseInteger, 0, kNumberLabel, kParamsA, "retorna o arredondamento para cima (ex: 1.4=2)"},
    {kMath, "div", "#div", 1, kBaseInteger, 0, kNumberLabel, kParamsB, "retorna a divisão inteira"_w},
    {kMath, "floor", "#floor", 1, kBaseInteger, 0, kNumberLabel, kParamsA,
     "retorna o arredontamento para baixo (ex: 1.4=1)"},
    {kMath, "max_num", "#max_num", 1, kBaseFloat, 0, kNumberLabel, kParamsC, "retorna o máximo de dois valores"_w},
    {kMath, "min_num", "#min_num", 1, kBaseFloat, 0, kNumberLabel, kParamsC, "retorna o mínimo de dois valores"_w},
    {kMath, "mod", "#mod", 1, kBaseInteger, 0, kNumberLabel, kParamsB, "retorna o resto de uma divisão"_w},
    {kMath, "round", "#round", 1, kBaseInteger, 0, kNumberLabel, kParamsA,
     "retorna o arredondamento de um número decimal"_w},
    {kMath, "sign", "#sign", 1, kBaseInteger, 0, kNumberLabel, kParamsA,
     "retorna 0,1 ou -1 dependendo do sinal do valor de entrada"},
    {kMath, "sqrt", "#sqrt", 1, kBaseInteger, 0, kNumberLabel, kParamsA, "retorna a raiz quadrada de um número"_w},
    {kMath, "pow", "#pow", 1, kBaseFloat, 0, kNumberLabel, kParamsC, "Faz a exponenciação de uma número base"_w},
    {"Desvio", "if", "#if", 1, kBaseFloat, 0, kNumberLabel, kParamsD, "retorna um valor dependendo de uma condição"_w},
    {kText, "extenso", "", 1, kBaseText, 250, "string", kParamsE, "retorna um valor por extenso de um número"},
    {kText, "codean", "", 1, kBaseText, 13, "string", kParamsE, "retorna um código EAN com dígito"_w},
    {kText, "calculadigitobarra", "", 1, kBaseText, 20, "string", kParamsF,
     "retorna o código de barras com o dígito verificador"_w},
    {kText, "FormatCardNumber", "", 1, kBaseText, 20, "string", kParamsF,
     "Retorna o número do cartão formatado(******9999)"_w},
    {"Acesso direto", "cbarrainterno", "", 1, kBaseText, 250, "string", kParamsG,
     "retorna o código de barra montando por produto, cor, estampa, tamanho"_w},
    {"Conversão"_w, "null_to_z", "#null_to_z", 1, kBaseFloat, 0, kBaseNumberParam, kParamsE,
     "retorna o valor ou zero, no caso de valor nulo"},
    {kDate, "year", "#year", 1, kBaseInteger, 0, "integer", kParamsH, "retorna o ano de uma data"},
    {kDate, "month", "#month", 1, kBaseInteger, 0, "integer", kParamsH, "retorna o mês de uma data"_w},
    {kDate, "day", "#day", 1, kBaseInteger, 0, "integer", kParamsH, "retorna o dia de uma data"},
    {kDate, "date", "#date", 1, kBaseDate, 0, "date", {}, "retorna a data atual"},
    {kDate, "yearmonth", kYearMonthExpression, 2, kBaseInteger, 0, "integer", {},
     "retorna o mês e ano correntes no formato yyyymm"_w},
};

}  // namespace

// Copies the catalogue row by row into functions, behind whatever the list already holds. Nothing
// here looks for an existing name, so calling it twice on one list asks for every function twice.
// TkuvMDUniverse calls it once, in its constructor.
void RegisterBaseFunctions(TMDFunctionList& functions) {
  for (const TBaseFunction& entry : kBaseFunctions) {
    // The entry is already in the list when it is filled in through this reference, which is used
    // only until the next row is added. Members not set below keep what AddFunction gave them.
    TMDFunction& function = functions.AddFunction(entry.Name, entry.ServerExpression);
    function.Category = std::string(entry.Category);
    function.Kind = entry.Kind;
    function.ResultType = entry.DataType;
    function.ResultSize = entry.Size;
    function.ResultText = std::string(entry.ResultLabel);
    function.Description = std::string(entry.Description);
    // Keeps the order of the filled slots: pow, with two of its four filled, ends up with two
    // parameters.
    for (std::string_view param : entry.Params)
      if (!param.empty()) function.Params.emplace_back(param);
    // Applies to date and yearmonth. Params therefore has at least one element for every base
    // function, and its size alone does not tell a call without arguments from one with a single
    // argument.
    if (function.Params.empty()) function.Params.emplace_back();  // no parameter: one empty description
  }
}

}  // namespace kuv::MDModel
