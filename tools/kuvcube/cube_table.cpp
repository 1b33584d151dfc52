#include "tools/kuvcube/cube_table.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "reports/dashboards/cube/view.h"

namespace kuv {
namespace {

// Numbers without a display format of their own: grouped thousands, at most
// two decimals, as money and counts read best.
constexpr const char* kDefaultMask = "#,##0.##";

std::vector<std::string> Dimensions(TkuvCube& cube) {
  std::vector<std::string> names;
  for (int i = 0; i < cube.Schema().Count(); ++i) {
    const std::string& name = cube.Schema().GetItem(i).Name();
    if (!cube.IsFact(name) && !IsHiddenColumn(name)) names.push_back(name);
  }
  return names;
}

// The cube's own spelling of a name given in any case, else the error.
std::string Known(const std::vector<std::string>& names, const std::string& utf8, const char* what) {
  const std::string wanted = Utf8ToCp1252(utf8);
  for (const std::string& name : names)
    if (AnsiSameText(name, wanted)) return name;
  throw Exception(std::string("unknown ") + what + ": " + wanted);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Cp1252ToUtf8(name);
  return text;
}

// Characters a UTF-8 text shows: every byte that does not continue a sequence.
size_t Width(const std::string& utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

using TTable = std::vector<std::vector<std::string>>;

// The first column left-aligned, the others (numbers) right-aligned, two
// spaces apart.
std::string Aligned(const TTable& table) {
  std::vector<size_t> widths;
  for (const auto& line : table)
    for (size_t c = 0; c < line.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], Width(line[c]));
    }
  std::string out;
  for (const auto& line : table) {
    for (size_t c = 0; c < line.size(); ++c) {
      const std::string pad(widths[c] - Width(line[c]), ' ');
      out += c == 0 ? line[c] + pad : "  " + pad + line[c];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

class TCellText {
 public:
  TCellText(TkuvCube& cube, TNumberSeparators separators) : cube_(cube), separators_(separators) {}

  std::string Value(const std::string& fact, const Variant& value) const {
    if (value.IsNull() || value.IsEmpty()) return "";
    if (!value.IsNumeric()) return Cp1252ToUtf8(value.ToString());
    const std::string& mask = cube_.Schema().SymbolByName(fact).Mask;
    return ShownNumber(mask.empty() || mask == "*" ? kDefaultMask : mask, value.ToDouble(), separators_);
  }

  // A member's caption: its value, or "Total" for the grand total.
  static std::string Member(TkuvSection& section) {
    return section.LevelCount() > 0 ? Cp1252ToUtf8(section.DisplayValue(0)) : "Total";
  }

 private:
  TkuvCube& cube_;
  TNumberSeparators separators_;
};

}  // namespace

std::string DescribeCube(TkuvCube& cube) {
  return "dimensions: " + Joined(Dimensions(cube)) + "\nfacts: " + Joined(cube.FactNames()) + "\n";
}

std::string CubeTable(TkuvCube& cube, const TCubeTableRequest& request) {
  const std::vector<std::string> dimensions = Dimensions(cube);
  const std::string rows = Known(dimensions, request.Rows, "dimension");
  const std::string columns = request.Columns.empty() ? "" : Known(dimensions, request.Columns, "dimension");
  std::vector<std::string> facts;
  for (const std::string& fact : request.Facts) facts.push_back(Known(cube.FactNames(), fact, "fact"));
  if (request.Facts.empty()) facts = cube.FactNames();
  // A cell's values follow the cube's fact list.
  std::vector<int32_t> positions;
  for (const std::string& fact : facts)
    positions.push_back(static_cast<int32_t>(
        std::find(cube.FactNames().begin(), cube.FactNames().end(), fact) - cube.FactNames().begin()));

  TkuvView& view = cube.CreateView();
  view.BeginUpdate();
  view.RowAxis().SetFieldNames({rows});
  if (!columns.empty()) view.ColumnAxis().SetFieldNames({columns});
  view.EndUpdate();
  TkuvAxis& rowAxis = view.RowAxis();
  TkuvAxis& columnAxis = view.ColumnAxis();
  const TCellText text(cube, request.Separators);

  TTable table(1);
  table[0].push_back(Cp1252ToUtf8(rows) + (columns.empty() ? "" : " \\ " + Cp1252ToUtf8(columns)));
  for (int32_t column = 0; column < columnAxis.MemberCount(); ++column) {
    const std::string member = columns.empty() ? "" : TCellText::Member(columnAxis.Section(column));
    for (const std::string& fact : facts) {
      const std::string name = Cp1252ToUtf8(fact);
      table[0].push_back(member.empty() ? name : facts.size() == 1 ? member : member + " " + name);
    }
  }
  for (int32_t row = 0; row < rowAxis.MemberCount(); ++row) {
    std::vector<std::string> line{TCellText::Member(rowAxis.Section(row))};
    for (int32_t column = 0; column < columnAxis.MemberCount(); ++column) {
      const TkuvCell& cell = view.Cell(column, row);
      for (size_t f = 0; f < facts.size(); ++f)
        line.push_back(cell.Found ? text.Value(facts[f], cell.Value(positions[f])) : "");
    }
    table.push_back(std::move(line));
  }
  return Aligned(table);
}

}  // namespace kuv
