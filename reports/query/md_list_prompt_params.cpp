/*
 * Recognizes key lists by their parentheses and rebuilds a parameter record with chosen lists as
 * nested rows. ParamsWithListRows changes a copy of the definitions, converts the named values
 * through KeyRows and appends them as the only record, leaving the source's fields and values as
 * they were.
 */
#include "reports/query/md_list_prompt_params.h"

#include <algorithm>

#include "client/checklists/check_list_values.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

namespace {

std::unique_ptr<TkuvRecordset> KeyRows(const std::string& list) {
  const std::vector<std::string> keys = SplitKeyList(list);
  // Starting at 1 gives an empty list a field of width 1 too; SP, RJ and MG give 2.
  size_t size = 1;
  for (const std::string& key : keys) size = std::max(size, key.size());
  auto defs = std::make_unique<TKUVSymbolDefs>();
  TKUVSymbolDef& value = defs->AddSymbol("VALUE");
  value.SetDataType('A');
  // Capped at 65535 because the size is held in 16 bits and would wrap.
  value.SetSize(static_cast<uint16_t>(std::min<size_t>(size, UINT16_MAX)));
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  for (const std::string& key : keys) rows->AppendValues(std::vector<Variant>{Variant(key)});
  return rows;
}

}  // namespace

bool IsKeyList(const Variant& value) {
  if (!value.IsText()) return false;
  const std::string text = value.ToString();
  // The size is tested first because front and back need a text that is not empty.
  return text.size() >= 2 && text.front() == '(' && text.back() == ')';
}

std::unique_ptr<TkuvRecordset> ParamsWithListRows(TkuvRecordset& params, const std::vector<std::string>& listFields) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  defs->Assign(*params.Schema());
  for (const std::string& name : listFields) {
    // Each listed name must be a field of params, spelled exactly as there, since the comparison
    // below is exact.
    TKUVSymbolDef& def = defs->GetItem(defs->IndexOf(name));
    def.SetDataType('R');
    def.SetSize(0);
  }
  std::vector<Variant> values;
  for (int32_t i = 0; i < params.FieldCount(); ++i) {
    const Variant value = params.IsNull(i) ? Variant::Null() : params.GetValueByIndex(i);
    const bool listed =
        std::find(listFields.begin(), listFields.end(), params.FieldDef(i).Name()) != listFields.end();
    values.push_back(listed ? Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(KeyRows(value.ToString())))) : value);
  }
  auto sent = std::make_unique<TkuvRecordset>();
  sent->SetFieldDefs(std::move(defs));
  sent->AppendValues(values);
  sent->First();
  params.Tags().ForEach([&](const std::string& tag, const std::string& text) { sent->Tags().SetTag(tag, text); });
  return sent;
}

}  // namespace kuv
