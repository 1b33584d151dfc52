#include "host/result_printer.h"

#include <algorithm>

#include "platform/text/cp1252.h"
#include "platform/values/variant.h"

namespace kuv {
namespace {

using Table = std::vector<std::vector<std::string>>;  // first row: the titles

// The text of a value in a cell; nested rowsets and streams are named, not expanded.
std::string CellText(const Variant& v) {
  if (v.IsNull()) return "NULL";
  if (v.IsInterface()) {
    if (v.Query<IkuvData>()) return "(rowset)";
    if (auto s = v.Query<IStream>()) return "(stream, " + std::to_string(s->GetSize()) + " bytes)";
    return "(interface)";
  }
  return Cp1252ToUtf8(v.ToString());
}

size_t DisplayWidth(const std::string& utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void PrintTable(const Table& t, std::ostream& out) {
  std::vector<size_t> widths;
  for (const auto& row : t)
    for (size_t c = 0; c < row.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
  for (size_t r = 0; r < t.size(); ++r) {
    for (size_t c = 0; c < t[r].size(); ++c)
      out << (c ? " | " : "") << t[r][c] << std::string(widths[c] - DisplayWidth(t[r][c]), ' ');
    out << "\n";
    if (r == 0) {
      for (size_t c = 0; c < widths.size(); ++c) out << (c ? "-+-" : "") << std::string(widths[c], '-');
      out << "\n";
    }
  }
}

// Named values of every row: the columns are the names in the order they first appear.
Table ValuesTable(const std::vector<THostValues>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows)
    for (const auto& [n, v] : row)
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  Table t;
  t.emplace_back();
  for (const auto& n : names) t[0].push_back(Cp1252ToUtf8(n));
  for (const auto& row : rows) {
    std::vector<std::string> cells(names.size());
    for (const auto& [n, v] : row)
      cells[std::find(names.begin(), names.end(), n) - names.begin()] = CellText(v);
    t.push_back(std::move(cells));
  }
  return t;
}

}  // namespace

void PrintRowset(IkuvData& rows, std::ostream& out) {
  Table t(1);
  int32_t fields = rows.FieldCount();
  for (int32_t f = 0; f < fields; ++f) t[0].push_back(Cp1252ToUtf8(rows.FieldName(f)));
  for (rows.First(); !rows.Eof(); rows.Next()) {
    std::vector<std::string> cells;
    for (int32_t f = 0; f < fields; ++f) cells.push_back(CellText(rows.ValueByIndex(f)));
    t.push_back(std::move(cells));
  }
  PrintTable(t, out);
  out << "(" << t.size() - 1 << " rows)\n";
}

void PrintOutput(THostOutput& output, std::ostream& out) {
  for (const auto& m : output.Messages()) out << "message: " << Cp1252ToUtf8(m) << "\n";
  const std::vector<THostValues> answer = output.Rows();
  if (!answer.empty()) PrintTable(ValuesTable(answer), out);
  if (auto* rows = output.Result()) PrintRowset(*rows, out);
  for (const auto& row : answer)
    for (const auto& [n, v] : row)
      if (auto nested = v.IsInterface() ? v.Query<IkuvData>() : nullptr) {
        out << Cp1252ToUtf8(n) << ":\n";
        PrintRowset(*nested, out);
      }
}

}  // namespace kuv
