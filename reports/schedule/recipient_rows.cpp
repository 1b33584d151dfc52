/*
 * Converts recipient and user lists to recordset text and recipients back again. Writing starts
 * from an empty recordset given its fields from a constant table, then appends one row per entry
 * and saves. Reading finds its fields by name, so it does not depend on their order in the text.
 */
#include "reports/schedule/recipient_rows.h"

#include <memory>

#include "platform/core/exception.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

struct TFieldColumn {
  const char* Name;
  char Type;
  int32_t Size;
};

constexpr TFieldColumn kRecipientFields[] = {{"tipo_gu", kTypeNumber, 10}, {"grupo_usuario", kTypeText, 0}};
constexpr TFieldColumn kUserFields[] = {{"usuario", kTypeText, 0}};

// N is deduced from the field table, so a table can gain a field without a separate count to keep
// in step.
template <size_t N>
std::unique_ptr<TkuvRecordset> RowsOf(const TFieldColumn (&fields)[N]) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TFieldColumn& field : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Type);
    def.SetSize(field.Size);
  }
  std::unique_ptr<TkuvRecordset> rows = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  rows->SetFieldDefs(std::move(defs));
  return rows;
}

}  // namespace

std::string RecipientRowsText(const std::vector<TRecipient>& recipients) {
  std::unique_ptr<TkuvRecordset> rows = RowsOf(kRecipientFields);
  // Values go in by position and must follow the order of kRecipientFields: kind, then text.
  for (const TRecipient& recipient : recipients)
    rows->AppendValues(std::vector<Variant>{Variant(recipient.Kind), Variant(recipient.Text)});
  return rows->SaveToString();
}

std::vector<TRecipient> RecipientsOfRowsText(const std::string& text) {
  std::unique_ptr<TkuvRecordset> rows = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  rows->SetAsString(text);
  rows->First();
  const int32_t kind = rows->FieldIndex("tipo_gu"), path = rows->FieldIndex("grupo_usuario");
  // The fields are required only when there are rows: an empty text has neither and gives an empty
  // list. With rows, an index of -1 must not reach the loop below.
  if (rows->RecordCount() > 0 && (kind < 0 || path < 0)) throw Exception("Destinatários inválidos");
  std::vector<TRecipient> recipients;
  for (; !rows->Eof(); rows->Next())
    recipients.push_back({rows->GetValueByIndex(kind).ToInt(), rows->GetValueByIndex(path).ToString()});
  return recipients;
}

std::string UserRowsText(const std::vector<std::string>& users) {
  std::unique_ptr<TkuvRecordset> rows = RowsOf(kUserFields);
  for (const std::string& user : users) rows->AppendValues(std::vector<Variant>{Variant(user)});
  return rows->SaveToString();
}

}  // namespace kuv::Reports
