/*
 * Turns a table's breaks into one lookup parameter and applies the value chosen for it. A break's
 * index in the table is its key in both directions, so the table must hold the same breaks in the
 * same order when the value comes back.
 */
#include "reports/rendering/md_break_choices.h"

#include <algorithm>
#include <vector>

#include "platform/text/cp1252.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/rendering/md_quoted_list.h"

namespace kuv::Reports {

std::string BreakChoiceLabel(TMDTableBreak& tableBreak) {
  TMDLayoutList& items = tableBreak.Items();
  const int32_t count = items.Count();
  std::string label;
  for (int32_t i = 0; i < count; ++i) {
    // Three captions give "A, B e C", two give "A e B".
    if (i > 0) label += i == count - 1 ? " e " : ", ";
    label += items.Item(i)->GetCaption();
  }
  return label;
}

TKUVSymbolDef* AddBreakChoiceField(TKUVCustomSymbolDefs& defs, TMDTableLayout& table, TBreakFieldPosition position) {
  if (table.GetBreakCount() == 0) return nullptr;
  const int before = defs.Count();
  TKUVSymbolDef& def = defs.AddSymbol(table.GetName() + kBreaksSuffix);
  def.SetDataType('A');
  def.SetSize(1024);
  def.SetCaption("Quebrar por:");
  def.Flags = 1;
  def.SetGroupName("Quebras");
  // With three fields already in defs, the order is 3 or 4.
  def.Order = static_cast<uint16_t>(position == TBreakFieldPosition::FieldsBefore ? before : before + 1);
  def.EditorKind = 6;
  def.LookupSource = "list:";
  // Two breaks give list:'0','A';'1','B e C';
  for (int32_t b = 0; b < table.GetBreakCount(); ++b)
    def.LookupSource += "'" + std::to_string(b) + "','" + BreakChoiceLabel(table.GetBreak(b)) + "';";
  return &def;
}

void ApplyBreakChoices(TMDTableLayout& table, std::string_view value) {
  // A value such as ('1') leaves '1'; one shorter than two characters leaves an empty list.
  const std::string_view inner = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string_view();
  const std::vector<std::string> chosen = ParseSingleQuotedList(inner);
  for (int32_t b = 0; b < table.GetBreakCount(); ++b) {
    const bool on = chosen.empty() || std::find(chosen.begin(), chosen.end(), std::to_string(b)) != chosen.end();
    table.GetBreak(b).SetInForce(on);
  }
}

}  // namespace kuv::Reports
