#pragma once
// The end-to-end corpus of multidimensional queries over the sample universe:
// each case asks one question twice, as a query (with its prompt values as
// kuvhost call arguments) and as hand-written SQL on the sample database.
#include <ostream>
#include <string>
#include <vector>

namespace kuv {

// A word for the shell, whatever it holds.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct TCorpusCase {
  const char* Name;
  std::string Query;
  std::string Prompts;
  std::string Sql;
  const char* Skip = nullptr;  // the compiler fault that keeps the case from passing
  bool MayBeEmpty = false;     // the question has no answer in the sample (periods of today)
};

// Test reports name a case by its query.
inline void PrintTo(const TCorpusCase& c, std::ostream* out) { *out << c.Query; }

// An average as the compiler computes it: over doubles, never cut to the
// argument's integer or scale.
inline std::string Mean(const std::string& argument) { return "avg(cast(" + argument + " as double precision))"; }

inline const char* const kSold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE join PRODUTO p on p.PRODUTO = v.PRODUTO"
                          " where v.SITUACAO <> 'Cancelada'";

inline std::vector<TCorpusCase> CorpusCases() {
  const std::string sold = kSold;
  std::vector<TCorpusCase> cases = {
      {"WorkedExample", "select venda.situacao, sum(venda.valor)", "",
       "select v.SITUACAO, sum(v.VALOR) from VENDA v where v.SITUACAO <> 'Cancelada' group by v.SITUACAO"},
      {"DimensionOnly", "select distinct cliente.uf", "", "select distinct UF from CLIENTE"},
      {"DimensionOnlyTwoAttributes", "select cliente.codigo, cliente.nome where cliente.uf = 'SP'", "",
       "select CLIENTE, NOME from CLIENTE where UF = 'SP'"},
      {"TwoDimensions", "select cliente.uf, produto.categoria, sum(venda.valor)", "",
       "select c.UF, p.CATEGORIA, sum(v.VALOR)" + sold + " group by c.UF, p.CATEGORIA"},
      {"WhereAndHaving",
       "select produto.categoria, count(venda.venda) where venda.situacao = 'Faturada' and count(venda.venda) > 10", "",
       "select p.CATEGORIA, count(v.VENDA)" + sold + " and v.SITUACAO = 'Faturada' group by p.CATEGORIA "
       "having count(v.VENDA) > 10"},
      {"Distinct", "select distinct produto.categoria where exists venda", "",
       "select distinct p.CATEGORIA" + sold},
      {"TopShare", "select produto.categoria, sum(venda.valor), sum(venda.valor){l: _top}", "",
       "select p.CATEGORIA, sum(v.VALOR) as VALOR, (select sum(VALOR) from VENDA where SITUACAO <> 'Cancelada') as TOPO" +
           sold + " group by p.CATEGORIA"},
      // A measure level names a level by any of its attributes and groups by that
      // level's key: "cliente.cidade" is in the level of "cliente.codigo", so the
      // measure is the client's own total.
      {"LevelOfTheQuerysOwnDimension", "select cliente.nome, cliente.cidade, sum(venda.valor){l: cliente.cidade}", "",
       "select c.NOME, c.CIDADE, sum(v.VALOR)" + sold + " group by c.NOME, c.CIDADE"},
      // The state is a level of its own above the client: every client row
      // shows its state's total, the level read once per row.
      {"LevelAboveTheQuerysOwnDimension", "select cliente.nome, cliente.uf, sum(venda.valor){l: cliente.uf}", "",
       "select c.NOME, c.UF, (select sum(v2.VALOR) from VENDA v2 join CLIENTE c2 on c2.CLIENTE = v2.CLIENTE where "
       "v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF)" + sold + " group by c.NOME, c.UF"},
      // Carteira's state is a level of its own above the client: the measure
      // level groups by the state, and every client row shows its state's total.
      {"CoarserLevel", "select carteira.nome, carteira.uf, sum(venda.valor), sum(venda.valor){l: carteira.uf}", "",
       "select c.NOME, c.UF, sum(v.VALOR) as VALOR, (select sum(v2.VALOR) from VENDA v2 join CLIENTE c2 on c2.CLIENTE = "
       "v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF) as ESTADO" + sold + " group by c.NOME, c.UF"},
      // The inner sum is taken at the level key of the query's dimension (per
      // client), the outer maximum over those per city.
      {"NestedAggregate", "select cliente.cidade, max(sum(venda.valor))", "",
       "select t.CIDADE, max(t.TOTAL) from (select c.CLIENTE, c.CIDADE, sum(v.VALOR) as TOTAL" + sold +
           " group by c.CLIENTE, c.CIDADE) t group by t.CIDADE"},
      // An attribute computed from two others: they lend their columns, they
      // do not split the groups.
      {"AttributeOfAttributes", "select cliente.uf, sum(venda.liquido)", "",
       "select c.UF, sum(v.VALOR - v.QUANTIDADE)" + sold + " group by c.UF"},
      {"NestedAverage", "select cliente.cidade, max(avg(venda.valor))", "",
       "select t.CIDADE, max(t.MEDIA) from (select c.CLIENTE, c.CIDADE, " + Mean("v.VALOR") + " as MEDIA" + sold +
           " group by c.CLIENTE, c.CIDADE) t group by t.CIDADE"},
      // The state is its level's key: an inner sum grouped by the state would
      // make every outer aggregate the state's total, so the inner one goes
      // one level finer (per client) and the outer one groups by the state.
      {"NestedAggregatesOverTheNextFinerLevel", "select cliente.uf, max(sum(venda.valor)), min(sum(venda.valor)), "
       "avg(sum(venda.valor)), count(sum(venda.valor)), sum(sum(venda.valor))", "",
       "select t.UF, max(t.TOTAL), min(t.TOTAL), " + Mean("t.TOTAL") + ", count(t.TOTAL), sum(t.TOTAL) from (select c.CLIENTE, "
       "c.UF, sum(v.VALOR) as TOTAL" + sold + " group by c.CLIENTE, c.UF) t group by t.UF"},
      {"NestedAggregateOfACategory", "select produto.categoria, avg(sum(venda.valor))", "",
       "select t.CATEGORIA, " + Mean("t.TOTAL") + " from (select p.PRODUTO, p.CATEGORIA, sum(v.VALOR) as TOTAL" + sold +
           " group by p.PRODUTO, p.CATEGORIA) t group by t.CATEGORIA"},
      {"NestedAggregateByTwoLevelKeys", "select cliente.uf, produto.categoria, max(sum(venda.valor))", "",
       "select t.UF, t.CATEGORIA, max(t.TOTAL) from (select c.CLIENTE, c.UF, p.PRODUTO, p.CATEGORIA, sum(v.VALOR) as "
       "TOTAL" + sold + " group by c.CLIENTE, c.UF, p.PRODUTO, p.CATEGORIA) t group by t.UF, t.CATEGORIA"},
      // An explicit level on the inner aggregate keeps its meaning: the
      // client's level over all clients, the state's own level per state.
      {"NestedAggregateOverAnExplicitLevel", "select max(sum(venda.valor){l: cliente.codigo})", "",
       "select max(t.TOTAL) from (select c.CLIENTE, sum(v.VALOR) as TOTAL" + sold + " group by c.CLIENTE) t"},
      {"NestedAggregateAtTheQuerysOwnLevel", "select cliente.uf, max(sum(venda.valor){l: cliente.uf})", "",
       "select c.UF, sum(v.VALOR)" + sold + " group by c.UF"},
      // A blank before a measure's level block changes nothing: the measure
      // is the client's total, added up over all clients or per state.
      {"FinerLevelAfterABlank", "select sum(venda.valor) {l: cliente.codigo}", "",
       "select sum(t.TOTAL) from (select v.CLIENTE, sum(v.VALOR) as TOTAL from VENDA v where v.SITUACAO <> 'Cancelada' "
       "group by v.CLIENTE) t"},
      {"FinerLevelAfterABlankByState", "select cliente.uf, sum(venda.valor) {l: cliente.codigo}", "",
       "select t.UF, sum(t.TOTAL) from (select c.CLIENTE, c.UF, sum(v.VALOR) as TOTAL" + sold +
           " group by c.CLIENTE, c.UF) t group by t.UF"},
      {"MeasureFilter", "select cliente.uf, sum(venda.valor){f: venda.situacao = 'Aberta'}", "",
       "select c.UF, sum(v.VALOR)" + sold + " and v.SITUACAO = 'Aberta' group by c.UF"},
      // The parts of a union keep their rows apart, each answered per state.
      {"Union", "select cliente.uf, union(sum(venda.valor), sum(venda.quantidade))", "",
       "select c.UF, sum(v.VALOR)" + sold + " group by c.UF union all select c.UF, sum(v.QUANTIDADE)" + sold +
           " group by c.UF"},
      // Averages, distinct counts and lists beside a grand total: a level
      // computing them below the query cannot combine partial results again.
      {"AverageBesideTopTotal", "select produto.categoria, avg(venda.valor), avg(venda.valor){l: _top}", "",
       "select p.CATEGORIA, " + Mean("v.VALOR") + " as MEDIA, (select " + Mean("VALOR") + " from VENDA where SITUACAO <> 'Cancelada') as TOPO" +
           sold + " group by p.CATEGORIA"},
      {"DistinctCountBesideTopTotal",
       "select cliente.uf, countd(venda.produto), countd(venda.produto){l: _top}, sum(venda.valor)", "",
       "select c.UF, count(distinct v.PRODUTO) as PRODUTOS, (select count(distinct PRODUTO) from VENDA where SITUACAO "
       "<> 'Cancelada') as TOPO, sum(v.VALOR) as VALOR" + sold + " group by c.UF"},
      {"ListBesideTopTotal", "select cliente.uf, list(venda.situacao), count(venda.venda){l: _top}", "",
       "select c.UF, cast(list(distinct v.SITUACAO) as varchar(100)) as SITUACOES, (select count(*) from VENDA where "
       "SITUACAO <> 'Cancelada') as TOPO" + sold + " group by c.UF"},
      // A list is text whatever it lists: its work-table column holds the joined values.
      {"ListOfDatesBesideTopTotal", "select cliente.uf, list(venda.data), count(venda.venda){l: _top}", "",
       "select c.UF, cast(list(distinct v.DATA) as varchar(8000)) as DATAS, (select count(*) from VENDA where "
       "SITUACAO <> 'Cancelada') as TOPO" + sold + " group by c.UF"},
      {"ListOfNumbersBesideTopTotal", "select cliente.uf, list(venda.quantidade), count(venda.venda){l: _top}", "",
       "select c.UF, cast(list(distinct v.QUANTIDADE) as varchar(8000)) as QUANTIDADES, (select count(*) from VENDA "
       "where SITUACAO <> 'Cancelada') as TOPO" + sold + " group by c.UF"},
      {"SinglePrompt", "select cliente.nome, sum(venda.quantidade) where cliente.uf = prompt(':uf')", "uf=SP",
       "select c.NOME, sum(v.QUANTIDADE)" + sold + " and c.UF = 'SP' group by c.NOME"},
      {"LikePrompt", "select cliente.nome, sum(venda.quantidade) where cliente.nome = prompt(':nome')", "nome=A%",
       "select c.NOME, sum(v.QUANTIDADE)" + sold + " and c.NOME like 'A%' group by c.NOME"},
      {"DateRangePrompt", "select produto.categoria, sum(venda.valor) where venda.data between prompt(':periodo')",
       "periodo_start=2023-03-01 periodo_end=2023-03-31",
       "select p.CATEGORIA, sum(v.VALOR)" + sold + " and v.DATA between '2023-03-01' and '2023-03-31' "
       "group by p.CATEGORIA"},
      {"DateTimeRangeSelectorZero",
       "select produto.categoria, sum(venda.valor) where venda.momento between prompt(':periodo')",
       "periodo_interval=0 periodo_start=2023-03-01 periodo_end=2023-03-31",
       "select p.CATEGORIA, sum(v.VALOR)" + sold + " and v.DATA between '2023-03-01' and '2023-03-31' "
       "group by p.CATEGORIA"},
      {"Exists", "select cliente.nome, cliente.codigo where exists venda", "",
       "select c.NOME, c.CLIENTE from CLIENTE c where exists (select 1 from VENDA v where v.CLIENTE = c.CLIENTE "
       "and v.SITUACAO <> 'Cancelada')"},
      {"MaterializedTable", "select catalogo.categoria, sum(venda.quantidade)", "",
       "select p.CATEGORIA, sum(v.QUANTIDADE)" + sold + " group by p.CATEGORIA"},
      {"OrderingAttribute", "select catalogo.nome, sum(venda.quantidade) where catalogo.categoria = 'Limpeza'", "",
       "select lpad(p.PRODUTO, 11, '0') || p.NOME, sum(v.QUANTIDADE)" + sold +
           " and p.CATEGORIA = 'Limpeza' group by p.PRODUTO, p.NOME"},
      {"TransactionBoundObject", "select clientelista.uf, count(venda.venda)", "",
       "select c.UF, count(v.VENDA)" + sold + " group by c.UF"},
      {"ContractOfTwoObjects", "select cadastro.codigo, cadastro.nome", "",
       "select CLIENTE, NOME from CLIENTE union select PRODUTO, NOME from PRODUTO"},
      // Nested rowsets print as "(rowset)": the outer rows are compared.
      {"CollectionMember", "select cliente.codigo, cliente.nome, collection(venda.data, venda.valor)", "",
       "select c.CLIENTE, c.NOME, '(rowset)' from CLIENTE c where exists (select 1 from VENDA v "
       "where v.CLIENTE = c.CLIENTE and v.SITUACAO <> 'Cancelada')"},
      // A grouping filter counts, per group, the facts at the group's largest
      // (">") or smallest ("<") value of the measure.
      {"GroupingFilterCount", "select cliente.uf, count(venda.venda){l: >venda.valor}", "",
       "select c.UF, count(v.VENDA)" + sold + " and v.VALOR = (select max(v2.VALOR) from VENDA v2 join CLIENTE c2 on "
       "c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF) group by c.UF"},
      {"GroupingFilterSmallest", "select cliente.uf, sum(venda.quantidade){l: <venda.valor}", "",
       "select c.UF, sum(v.QUANTIDADE)" + sold + " and v.VALOR = (select min(v2.VALOR) from VENDA v2 join CLIENTE c2 on "
       "c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF) group by c.UF"},
      {"GroupingFilterOnADimensionAttribute", "select cliente.uf, count(venda.venda){l: >produto.codigo}", "",
       "select c.UF, count(v.VENDA)" + sold + " and v.PRODUTO = (select max(v2.PRODUTO) from VENDA v2 join CLIENTE c2 on "
       "c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF) group by c.UF"},
      {"TwoGroupingFiltersSideBySide",
       "select cliente.uf, count(venda.venda){l: >venda.valor}, count(venda.venda){l: <venda.valor}", "",
       "select c.UF, sum(iif(v.VALOR = (select max(v2.VALOR) from VENDA v2 join CLIENTE c2 on c2.CLIENTE = v2.CLIENTE "
       "where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF), 1, 0)) as MAIORES, sum(iif(v.VALOR = (select min(v2.VALOR) from VENDA "
       "v2 join CLIENTE c2 on c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF), 1, 0)) as MENORES" +
           sold + " group by c.UF"},
      // The filter is the measure's own: a plain measure beside it reads every sale.
      {"GroupingFilterBesideAPlainMeasure", "select cliente.uf, sum(venda.valor), count(venda.venda){l: >venda.valor}", "",
       "select c.UF, sum(v.VALOR) as VALOR, sum(iif(v.VALOR = (select max(v2.VALOR) from VENDA v2 join CLIENTE c2 on "
       "c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF), 1, 0)) as MAIORES" + sold +
           " group by c.UF"},
      {"GroupingFilterWithTheQuerysGrouping", "select cliente.uf, count(venda.venda){l: ~, >venda.valor}", "",
       "select c.UF, count(v.VENDA)" + sold + " and v.VALOR = (select max(v2.VALOR) from VENDA v2 join CLIENTE c2 on "
       "c2.CLIENTE = v2.CLIENTE where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF) group by c.UF"},
      // The group is the row's: both dimensions.
      {"GroupingFilterOfAnAverageByTwoDimensions",
       "select cliente.uf, produto.categoria, avg(venda.quantidade){l: >venda.valor}", "",
       "select c.UF, p.CATEGORIA, " + Mean("v.QUANTIDADE") + sold + " and v.VALOR = (select max(v2.VALOR) from VENDA v2 join "
       "CLIENTE c2 on c2.CLIENTE = v2.CLIENTE join PRODUTO p2 on p2.PRODUTO = v2.PRODUTO where v2.SITUACAO <> 'Cancelada' "
       "and c2.UF = c.UF and p2.CATEGORIA = p.CATEGORIA) group by c.UF, p.CATEGORIA"},
      {"Lookup", "select cliente.nome, sum(venda.valor) where cliente.codigo in collection(cliente.uf = 'SP')", "",
       "select c.NOME, sum(v.VALOR)" + sold + " and c.UF = 'SP' group by c.NOME"},
  };
  // The selectors of the current period: day, week, month, quarter, half year, year.
  const std::vector<std::string> periods = {
      "v.DATA = current_date",
      "v.DATA between current_date - extract(weekday from current_date) and "
      "current_date - extract(weekday from current_date) + 6",
      "extract(year from v.DATA) = extract(year from current_date) and "
      "extract(month from v.DATA) = extract(month from current_date)",
      "extract(year from v.DATA) = extract(year from current_date) and "
      "(extract(month from v.DATA) - 1) / 3 = (extract(month from current_date) - 1) / 3",
      "extract(year from v.DATA) = extract(year from current_date) and "
      "(extract(month from v.DATA) - 1) / 6 = (extract(month from current_date) - 1) / 6",
      "extract(year from v.DATA) = extract(year from current_date)"};
  for (size_t k = 1; k <= periods.size(); ++k) {
    static const char* const kNames[] = {"", "Day", "Week", "Month", "Quarter", "HalfYear", "Year"};
    cases.push_back({kNames[k], "select produto.categoria, sum(venda.valor) where venda.momento between prompt(':periodo')",
                     "periodo_interval=" + std::to_string(k),
                     "select p.CATEGORIA, sum(v.VALOR)" + sold + " and " + periods[k - 1] + " group by p.CATEGORIA"});
    cases.back().MayBeEmpty = true;
  }
  return cases;
}

// Questions over the default sample (2,000 sales): expressions over
// measures, the calendar, coarser levels beside attributes of the finer
// one, conditions on measure expressions, exists and not exists. An
// expression over measures gives the columns of its operands, then its own
// (in floating point); the measures a condition names are columns too.
inline std::vector<TCorpusCase> DefaultSampleCases() {
  const std::string sold = kSold;
  const std::string ratio = "sum(v.VALOR) / cast(count(v.VENDA) as double precision)";
  const std::string with_ratio = "sum(v.VALOR) as VALOR, count(v.VENDA) as VENDAS, " + ratio + " as RAZAO";
  // The states' totals with the state of each row (correlated on c.UF).
  const std::string state_total = "(select sum(v2.VALOR) from VENDA v2 join CLIENTE c2 on c2.CLIENTE = v2.CLIENTE "
                                  "where v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF)";
  const std::string dated = " from VENDA v join DATA_CALENDARIO d on d.DATA = v.DATA join PRODUTO p on p.PRODUTO = "
                            "v.PRODUTO where v.SITUACAO <> 'Cancelada'";
  std::vector<TCorpusCase> cases = {
      {"RatioOfMeasures", "select produto.categoria, sum(venda.valor) / count(venda.venda)", "",
       "select p.CATEGORIA, " + with_ratio + sold + " group by p.CATEGORIA"},
      {"RatioByTwoDimensions", "select cliente.uf, produto.categoria, sum(venda.valor) / count(venda.venda)", "",
       "select c.UF, p.CATEGORIA, " + with_ratio + sold + " group by c.UF, p.CATEGORIA"},
      {"RatioWithoutDimensions", "select sum(venda.valor) / count(venda.venda)", "", "select " + with_ratio + sold},
      {"MeasureOverAConstant", "select produto.categoria, sum(venda.valor) / 2", "",
       "select p.CATEGORIA, sum(v.VALOR) as VALOR, sum(v.VALOR) / 2e0 as METADE" + sold + " group by p.CATEGORIA"},
      {"DifferenceOfMeasures", "select produto.categoria, sum(venda.valor) - sum(venda.quantidade)", "",
       "select p.CATEGORIA, sum(v.VALOR) as VALOR, sum(v.QUANTIDADE) as QUANTIDADE, sum(v.VALOR) - sum(v.QUANTIDADE) "
       "as DIFERENCA" + sold + " group by p.CATEGORIA"},
      {"NamedMeasuresInAnExpression", "select produto.categoria, faturamento / vendas", "",
       "select p.CATEGORIA, " + with_ratio + sold + " group by p.CATEGORIA"},
      {"ShareOfTheTopTotal", "select cliente.uf, sum(venda.valor) / sum(venda.valor){l: _top}", "",
       "select c.UF, sum(v.VALOR) as VALOR, (select sum(VALOR) from VENDA where SITUACAO <> 'Cancelada') as TOPO, "
       "sum(v.VALOR) / cast((select sum(VALOR) from VENDA where SITUACAO <> 'Cancelada') as double precision) as PARCELA" + sold +
           " group by c.UF"},
      // The category is a level of its own in Produto: the catalogue's
      // category lies in the product's level, so the inner sum is per product.
      {"AverageOfSums", "select catalogo.categoria, avg(sum(venda.valor))", "",
       "select t.CATEGORIA, " + Mean("t.TOTAL") + " from (select p.PRODUTO, p.CATEGORIA, sum(v.VALOR) as TOTAL" +
           sold + " group by p.PRODUTO, p.CATEGORIA) t group by t.CATEGORIA"},
      {"SumOverAnAverage", "select produto.categoria, sum(venda.valor) / avg(venda.valor)", "",
       "select p.CATEGORIA, sum(v.VALOR) as VALOR, " + Mean("v.VALOR") + " as MEDIA, sum(v.VALOR) / " + Mean("v.VALOR") + " as RAZAO" + sold +
           " group by p.CATEGORIA"},
      {"DistinctCountInAnExpression", "select produto.categoria, count(venda.venda) / countd(venda.cliente)", "",
       "select p.CATEGORIA, count(v.VENDA) as VENDAS, count(distinct v.CLIENTE) as CLIENTES, count(v.VENDA) / "
       "cast(count(distinct v.CLIENTE) as double precision) as RAZAO" + sold +
           " group by p.CATEGORIA"},
      {"MaximumOfSumsStays", "select catalogo.categoria, max(sum(venda.valor))", "",
       "select t.CATEGORIA, max(t.TOTAL) from (select p.PRODUTO, p.CATEGORIA, sum(v.VALOR) as TOTAL" + sold +
           " group by p.PRODUTO, p.CATEGORIA) t group by t.CATEGORIA"},
      {"SalesByYear", "select data.ano, sum(venda.valor)", "",
       "select extract(year from v.DATA), sum(v.VALOR) from VENDA v where v.SITUACAO <> 'Cancelada' "
       "group by 1"},
      {"SalesByMonth", "select data.mes, count(venda.venda)", "",
       "select extract(month from v.DATA), count(v.VENDA) from VENDA v where v.SITUACAO <> 'Cancelada' group by 1"},
      {"SalesByYearAndCategory", "select data.ano, produto.categoria, sum(venda.quantidade)", "",
       "select extract(year from d.DATA), p.CATEGORIA, sum(v.QUANTIDADE)" + dated + " group by 1, 2"},
      {"YearsOfTheCalendar", "select distinct data.ano", "",
       "select distinct extract(year from DATA) from DATA_CALENDARIO"},
      {"CoarserLevelBesideANonKeyAttribute",
       "select carteira.cidade, sum(venda.valor), sum(venda.valor){l: carteira.uf}", "",
       "select c.CIDADE, sum(v.VALOR) as VALOR, " + state_total + " as ESTADO" + sold + " group by c.CIDADE, c.UF"},
      {"CoarserLevelBesideTheKey", "select carteira.codigo, sum(venda.valor), sum(venda.valor){l: carteira.uf}", "",
       "select c.CLIENTE, sum(v.VALOR) as VALOR, " + state_total + " as ESTADO" + sold + " group by c.CLIENTE, c.UF"},
      {"CoarserLevelBesideAGroupingEntry",
       "select carteira.nome, carteira.uf, sum(venda.valor){l: carteira.uf}, count(venda.venda){l: >venda.valor}", "",
       "select c.NOME, c.UF, " + state_total + " as ESTADO, sum(iif(v.VALOR = (select max(v3.VALOR) from VENDA v3 join CLIENTE c3 "
       "on c3.CLIENTE = v3.CLIENTE where v3.SITUACAO <> 'Cancelada' and c3.NOME = c.NOME and c3.UF = c.UF), 1, 0))" +
           sold + " group by c.NOME, c.UF"},
      {"UnionPartWithAGroupingEntry", "select cliente.uf, union(sum(venda.valor), count(venda.venda){l: >venda.valor})",
       "",
       "select c.UF, sum(v.VALOR)" + sold + " group by c.UF union all select c.UF, count(v.VENDA)" + sold +
           " and v.VALOR = (select max(v2.VALOR) from VENDA v2 join CLIENTE c2 on c2.CLIENTE = v2.CLIENTE where "
           "v2.SITUACAO <> 'Cancelada' and c2.UF = c.UF) group by c.UF"},
      {"HavingOnARatio", "select produto.categoria, sum(venda.valor) where sum(venda.valor) / count(venda.venda) > 55",
       "", "select p.CATEGORIA, sum(v.VALOR) as VALOR, count(v.VENDA) as VENDAS" + sold + " group by p.CATEGORIA having " + ratio + " > 55"},
      {"HavingOnTwoMeasuresJoinedByOr",
       "select cliente.uf, sum(venda.valor) where sum(venda.valor) > 10000 or count(venda.venda) < 100", "",
       "select c.UF, sum(v.VALOR) as VALOR, count(v.VENDA) as VENDAS" + sold +
           " group by c.UF having sum(v.VALOR) > 10000 or count(v.VENDA) < 100"},
      {"ExistsWithADimensionFilter", "select data.data where exists venda and data.ano = 2024", "",
       "select d.DATA from DATA_CALENDARIO d where extract(year from d.DATA) = 2024 and exists (select 1 from VENDA v "
       "where v.DATA = d.DATA and v.SITUACAO <> 'Cancelada')"},
      {"NotExists", "select data.data where not exists venda", "",
       "select d.DATA from DATA_CALENDARIO d where not exists (select 1 from VENDA v where v.DATA = d.DATA and "
       "v.SITUACAO <> 'Cancelada')"},
      {"NotExistsWithADimensionFilter", "select data.data where not exists venda and data.mes = 3", "",
       "select d.DATA from DATA_CALENDARIO d where extract(month from d.DATA) = 3 and not exists (select 1 from VENDA "
       "v where v.DATA = d.DATA and v.SITUACAO <> 'Cancelada')"},
      // Averages are taken over doubles, whatever they average.
      {"AverageOfWholeNumbers", "select cliente.uf, avg(venda.quantidade)", "",
       "select c.UF, " + Mean("v.QUANTIDADE") + sold + " group by c.UF"},
      {"AverageOfCounts", "select cliente.uf, avg(count(venda.venda))", "",
       "select t.UF, " + Mean("t.VENDAS") + " from (select c.CLIENTE, c.UF, count(v.VENDA) as VENDAS" + sold +
           " group by c.CLIENTE, c.UF) t group by t.UF"},
      {"AverageOfSumsOfWholeNumbers", "select produto.categoria, avg(sum(venda.quantidade))", "",
       "select t.CATEGORIA, " + Mean("t.TOTAL") + " from (select p.PRODUTO, p.CATEGORIA, sum(v.QUANTIDADE) as TOTAL" +
           sold + " group by p.PRODUTO, p.CATEGORIA) t group by t.CATEGORIA"},
      // A nested aggregate inside an expression goes one level finer too: the
      // largest client's share of its state.
      {"NestedAggregateInsideAnExpression", "select cliente.uf, max(sum(venda.valor)) / sum(venda.valor)", "",
       "select t.UF, max(t.TOTAL), sum(t.TOTAL), max(t.TOTAL) / cast(sum(t.TOTAL) as double precision) from (select "
       "c.CLIENTE, c.UF, sum(v.VALOR) as TOTAL" + sold + " group by c.CLIENTE, c.UF) t group by t.UF"},
      // The inner aggregate groups by state and product of its own: the
      // outer one takes the largest of those, not of client and product.
      {"NestedAggregateWithAFinerGroupingOfItsOwn", "select cliente.uf, max(sum(venda.valor){l: ~, produto.codigo})", "",
       "select t.UF, max(t.TOTAL) from (select c.UF, v.PRODUTO, sum(v.VALOR) as TOTAL" + sold +
           " group by c.UF, v.PRODUTO) t group by t.UF"},
      // Under a filter that leaves a state without sales, every outer
      // aggregate answers the states the inner one has.
      {"NestedAggregatesUnderAFilter",
       "select cliente.uf, sum(sum(venda.valor)), count(sum(venda.valor)), max(sum(venda.valor)), "
       "avg(sum(venda.valor)) where venda.data between '2024-02-01' and '2024-02-29'", "",
       "select t.UF, sum(t.TOTAL), count(t.TOTAL), max(t.TOTAL), " + Mean("t.TOTAL") + " from (select c.CLIENTE, c.UF, "
       "sum(v.VALOR) as TOTAL" + sold + " and v.DATA between '2024-02-01' and '2024-02-29' group by c.CLIENTE, c.UF) t "
       "group by t.UF"},
      // The date object has one level, the day: under the year, an inner
      // aggregate is per day.
      {"NestedAggregateByYearIsPerDay", "select data.ano, max(sum(venda.valor))", "",
       "select extract(year from t.DATA), max(t.TOTAL) from (select v.DATA, sum(v.VALOR) as TOTAL from VENDA v where "
       "v.SITUACAO <> 'Cancelada' group by v.DATA) t group by 1"},
      // A measure's name stands for its expression in a condition.
      {"NamedMeasureInACondition", "select cliente.uf, sum(venda.valor) where faturamento > 8000", "",
       "select c.UF, sum(v.VALOR)" + sold + " group by c.UF having sum(v.VALOR) > 8000"},
      {"NamedMeasuresInAConditionsExpression",
       "select cliente.uf, sum(venda.valor) where faturamento / vendas > 60", "",
       "select c.UF, sum(v.VALOR) as VALOR, count(v.VENDA) as VENDAS" + sold + " group by c.UF having " + ratio + " > 60"},
      // A condition on a measure beside an expression computed over levels
      // of their own filters the grouped rows, not a level below them.
      {"ConditionOnAMeasureBesideAnExpressionOfLevels",
       "select cliente.uf, faturamento, 100 * sum(venda.liquido) / sum(venda.valor) where sum(venda.valor) > 8000", "",
       "select c.UF, sum(v.VALOR - v.QUANTIDADE), sum(v.VALOR), 100 * sum(v.VALOR - v.QUANTIDADE) / cast(sum(v.VALOR) "
       "as double precision)" + sold + " group by c.UF having sum(v.VALOR) > 8000"},
      // Monthly targets beside the KPI's sales, which count only in periods
      // that have a target: each month's targets once, not once per day.
      {"MonthlyTargetsBesideTheirKPIsSales", "select data.mes, faturamento.target, faturamento.value", "",
       "select t.DATA_MES, t.META, coalesce(s.VALOR, 0) from (select DATA_MES, sum(FATURAMENTO_TARGET) as META from "
       "KPIGROUP_VENDAS_TARGET group by DATA_MES) t left join (select extract(month from v.DATA) as MES, sum(v.VALOR) "
       "as VALOR from VENDA v where v.SITUACAO <> 'Cancelada' and exists (select 1 from KPIGROUP_VENDAS_TARGET k "
       "where k.DATA_ANO = extract(year from v.DATA) and k.DATA_MES = extract(month from v.DATA)) group by 1) s "
       "on s.MES = t.DATA_MES"},
  };
  return cases;
}

}  // namespace kuv
