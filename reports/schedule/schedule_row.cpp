/*
 * Turns the current row of a recordset into a TSchedule, raising a Portuguese message at the first
 * field it cannot accept. ReadSchedule pulls the fields through small readers: RequiredValue
 * refuses absent values, while Text and Boolean fall back to "" and false. Recipients and
 * Attachments walk nested recordsets with the same readers. The caller positions the outer row
 * first, since the code here calls no First or Next on it.
 */
#include "reports/schedule/schedule_row.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// Being noreturn lets Integer and Boolean end on this call without a return value. With "GUID" and
// "ausente" the text is "Campo GUID ausente no agendamento".
[[noreturn]] void RaiseField(const std::string& field, const std::string& what) {
  throw Exception("Campo " + field + " " + what + " no agendamento");
}

// The value of a field; empty when the row has no such field.
Variant FieldValue(TkuvRecordset& row, const std::string& field) {
  const int32_t index = row.FieldIndex(field);
  return index < 0 ? Variant() : row.GetValueByIndex(index);
}

// A column the row lacks and a null in an existing column give the same "ausente" error.
Variant RequiredValue(TkuvRecordset& row, const std::string& field) {
  Variant value = FieldValue(row, field);
  if (value.IsEmpty() || value.IsNull()) RaiseField(field, "ausente");
  return value;
}

std::string Text(TkuvRecordset& row, const std::string& field) {
  const Variant value = FieldValue(row, field);
  if (value.IsInterface() || value.IsArray()) RaiseField(field, std::string("inválido"_w));
  return value.ToString();
}

// The whole text must be consumed: "3" gives 3, but "1.5" stops at the point and fails, as do "",
// " 3" and numbers beyond int32_t.
bool ParseInteger(std::string_view text, int32_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// Whole numbers, and texts that hold one, are integers; nothing else is.
int32_t Integer(const Variant& value, const std::string& field) {
  int32_t number = 0;
  // The range is tested before the cast, so 2147483648 is refused instead of wrapping.
  if (value.IsOrdinal() && value.RawInt() >= INT32_MIN && value.RawInt() <= INT32_MAX)
    return static_cast<int32_t>(value.RawInt());
  // 3.0 passes and 3.5 does not; NaN fails the equality and infinity the bound.
  if (value.IsFloat() && value.VarType() != varCurrency && std::trunc(value.RawDouble()) == value.RawDouble() &&
      std::fabs(value.RawDouble()) <= INT32_MAX)
    return static_cast<int32_t>(value.RawDouble());
  if (value.IsText() && ParseInteger(value.RawText(), number)) return number;
  RaiseField(field, std::string("inválido"_w));
}

bool Boolean(TkuvRecordset& row, const std::string& field) {
  const Variant value = FieldValue(row, field);
  if (value.IsEmpty() || value.IsNull()) return false;
  try {
    return value.ToBool();
  } catch (const Exception&) {
    // Replaces the conversion's own error with one that names the field.
    RaiseField(field, std::string("inválido"_w));
  }
}

// The rows of a nested field, none when the row has no such field.
std::unique_ptr<TkuvRecordset> NestedRows(TkuvRecordset& row, const std::string& field) {
  return row.FieldIndex(field) < 0 ? nullptr : row.GetNestedRecordset(field);
}

std::vector<TRecipient> Recipients(TkuvRecordset& row) {
  std::vector<TRecipient> recipients;
  std::unique_ptr<TkuvRecordset> rows = NestedRows(row, "usuarios");
  if (!rows) return recipients;
  for (rows->First(); !rows->Eof(); rows->Next())
    recipients.push_back({Integer(RequiredValue(*rows, "tipo_gu"), "tipo_gu"), Text(*rows, "grupo_usuario")});
  return recipients;
}

// A file name of its own: no folder part, not "." or "..".
void CheckAttachmentName(const std::string& name) {
  // An absent or null DESCRICAO arrives here as "" and is refused too.
  if (name.empty()) throw Exception(std::string("Anexo sem nome no agendamento"));
  // The colon also catches drive forms such as "C:x".
  if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..")
    throw Exception(std::string("Nome de anexo inválido no agendamento: "_w) + name);
}

std::vector<TMailAttachment> Attachments(TkuvRecordset& row) {
  std::vector<TMailAttachment> attachments;
  std::unique_ptr<TkuvRecordset> rows = NestedRows(row, "ANEXOS");
  if (!rows) return attachments;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TMailAttachment attachment{Text(*rows, "DESCRICAO"), Text(*rows, "CONTEUDO")};
    // Checked before the push, so one bad name refuses the whole schedule, not just that
    // attachment.
    CheckAttachmentName(attachment.Name);
    attachments.push_back(std::move(attachment));
  }
  return attachments;
}

}  // namespace

// Separate from ReadSchedule so that a row whose other fields are bad can still be identified by
// its key.
Variant ScheduleKey(TkuvRecordset& row) { return RequiredValue(row, "relatorios_agenda"); }

TSchedule ReadSchedule(TkuvRecordset& row) {
  TSchedule schedule;
  schedule.Key = ScheduleKey(row);
  schedule.Guid = RequiredValue(row, "GUID").ToString();
  // The value is not held to the three named kinds: 9, for instance, is kept as it is.
  schedule.Delivery = Integer(RequiredValue(row, "ENTREGA"), "ENTREGA");
  schedule.PerRecipientHtml = Text(row, "TIPO_RELATORIO") == "2";
  schedule.Parameters = Text(row, "PARAMETROS");
  schedule.Filters = Text(row, "filtros");
  schedule.Receiver = Text(row, "EXPRESSION_RECEIVER");
  schedule.Recipients = Recipients(row);
  schedule.Attachments = Attachments(row);
  schedule.BodyText = Text(row, "BODYTEXT");
  schedule.Description = Text(row, "DESCRICAO");
  schedule.Message = Text(row, "MENSAGEM");
  schedule.Initiator = Text(row, "USUARIO_INICIADOR");
  schedule.Immediate = Boolean(row, "IMEDIATO");
  return schedule;
}

}  // namespace kuv::Reports
