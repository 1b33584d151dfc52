#pragma once
// Tests only: report pages over a few sales, and a runner that answers each
// query of a page dataset as its script would, grouped by hand, so that
// tests check names, merges, totals and rendered pages against known values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/text/ansi_case.h"
#include "reports/query/md_page_sub_dataset.h"

namespace kuv::Reports::Testing {

struct TSale {
  const char* Uf;
  int32_t Codigo;
  const char* Nome;
  double Valor;
};
inline const TSale kSales[] = {{"SP", 1, "Ana", 10}, {"SP", 1, "Ana", 5}, {"SP", 2, "Bia", 7}, {"RJ", 3, "Caio", 20}};

// The value of a dimension member for a sale.
inline Variant DimensionValue(const std::string& expression, const TSale& sale) {
  if (SameTextAscii(expression, "carteira.uf")) return Variant(std::string(sale.Uf));
  if (SameTextAscii(expression, "carteira.codigo")) return Variant(sale.Codigo);
  if (SameTextAscii(expression, "carteira.nome")) return Variant(std::string(sale.Nome));
  throw Exception("no column for " + expression);
}

// Answers a query as its script would: the sales grouped by its dimension
// members, every measure the sum of the values.
inline void AnswerQuery(TMDPageSubDataSet& dataSet, std::span<const TSale> sales = kSales) {
  MDModel::TMDProcessor& query = *dataSet.MDQuery();
  std::map<std::vector<std::string>, std::pair<std::vector<Variant>, double>> groups;
  for (const TSale& sale : sales) {
    std::vector<Variant> key;
    std::vector<std::string> text;
    for (MDModel::TMDQueryMember* member : query.Members)
      if (!member->IsFact() && member->RunningKind == 0) {
        key.push_back(DimensionValue(member->RawExpression, sale));
        text.push_back(key.back().ToString());
      }
    auto& group = groups[text];
    group.first = key;
    group.second += sale.Valor;
  }
  TkuvRecordset& rows = *dataSet.GetResultRecordset();
  for (const auto& [text, group] : groups) {
    rows.Append();
    size_t dim = 0;
    for (MDModel::TMDQueryMember* member : query.Members) {
      if (member->RunningKind != 0 || rows.FieldIndex(member->ColumnName) < 0) continue;
      rows.SetValue(member->ColumnName, member->IsFact() ? Variant(group.second) : group.first[dim]);
      dim += member->IsFact() ? 0 : 1;
    }
    rows.PostNew();
  }
}

inline std::string NameOf(int32_t row) {
  char text[16];
  std::snprintf(text, sizeof text, "Nome %03d", row);
  return text;
}

// Answers every query with rows rows (one when it has no dimension): the
// dimension members "Nome 000", "Nome 001" ..., the measures the row number.
inline void AnswerRows(TMDPageSubDataSet& dataSet, int32_t rows) {
  MDModel::TMDProcessor& query = *dataSet.MDQuery();
  bool dimensions = false;
  for (MDModel::TMDQueryMember* member : query.Members) dimensions |= !member->IsFact();
  TkuvRecordset& result = *dataSet.GetResultRecordset();
  for (int32_t r = 0; r < (dimensions ? rows : 1); ++r) {
    result.Append();
    for (MDModel::TMDQueryMember* member : query.Members) {
      const int32_t field = member->RunningKind == 0 ? result.FieldIndex(member->ColumnName) : -1;
      if (field < 0) continue;
      const bool text = result.FieldDef(field).DataType() == 'A';
      result.SetValueByIndex(field, text ? Variant(NameOf(r)) : Variant(double(r)));
    }
    result.PostNew();
  }
}

inline std::string Item(const std::string& expression, int type, const std::string& extra = "") {
  return "<item expression=\"" + expression + "\" exprtype=\"" + std::to_string(type) + "\" " + extra + "/>";
}
inline std::string Dim(const std::string& expression, const std::string& extra = "") { return Item(expression, 0, extra); }
inline const std::string kFaturamento = Item("faturamento", 1);
inline std::string Conditions(const std::string& text) { return "<conditions>" + text + "</conditions>"; }
inline const std::string kOnlySP =
    Conditions("<condition leftmember=\"carteira.uf\" compop=\"=\" rightmember=\"'SP'\"/>");

inline std::string Table(const std::string& cols, const std::string& data, const std::string& breaks = "",
                  const std::string& rows = "", const std::string& conditions = "") {
  return "<table><breaks>" + breaks + "</breaks><cols>" + cols + "</cols><rows>" + rows + "</rows><data>" + data +
         "</data>" + conditions + "</table>";
}
inline std::string Break(const std::string& items) { return "<break><items>" + items + "</items></break>"; }
inline std::string Header(const std::string& items) { return "<header><items>" + items + "</items></header>"; }

inline std::string Report(const std::vector<std::string>& cells, const std::string& headers = "") {
  std::string body;
  for (const std::string& cell : cells) body += "<td width=\"100\">" + cell + "</td>";
  return "<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers>" + headers +
         "</headers><bodytable><tr height=\"100\">" + body + "</tr></bodytable></page></report></definition>";
}
// The interface library beside kuvhost holds the pass-through's parameters,
// which a page dataset's start from; set before the dataset is made.
struct TProgramBesideHost {
  TProgramBesideHost() { setenv("KUV_PROGRAM_PATH", PROGRAMS_FOLDER "/program", 1); }
  ~TProgramBesideHost() { unsetenv("KUV_PROGRAM_PATH"); }
};

}  // namespace kuv::Reports::Testing
