/*
 * Parses the mail message in the request value DADOS and answers it as nested rowsets. The result
 * has one row whose EMAIL column holds a one-row rowset; there the addresses and attachments are
 * rowsets in turn. Two request flags decide whether body and attachments are filled in, but the
 * columns are present either way.
 */
#include "host/email_rowset.h"

#include "host/script/script_rows.h"
#include "platform/values/stored_value.h"
#include "platform/mail/mime_message.h"

namespace kuv {

namespace {

TScriptRows AddressRows(const std::vector<TMailAddress>& addresses) {
  TScriptRows rows = NewScriptRows({{"NAME", kuvftString, 255}, {"EMAIL", kuvftString, 255}});
  for (const TMailAddress& a : addresses) rows->Recordset().AppendValues(std::vector<Variant>{Variant(a.Name), Variant(a.Email)});
  return rows;
}

// A flag that is missing, null, empty or not convertible to a boolean counts as false, so a bad
// value leaves data out instead of failing the request.
bool Flag(THostRequest& request, const char* name) {
  std::optional<Variant> value = request.Value(name);
  if (!value || value->IsNull() || value->IsEmpty()) return false;
  try {
    return value->ToBool();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

IntfPtr<THostOutput> EmailToRowset(THostRequest& request) {
  std::optional<Variant> data = request.Value("DADOS");
  // Without DADOS an empty text is parsed.
  TMailMessage message = ReadMimeMessage(data ? ValueText(*data) : std::string());
  TScriptRows attachments = NewScriptRows({{"NAME", kuvftString, 255}, {"STREAM", kuvftBlob, 0}});
  if (Flag(request, "CARREGAR_ANEXOS"))
    for (const TMailAttachment& a : message.Attachments)
      attachments->Recordset().AppendValues(std::vector<Variant>{Variant(a.Name), Variant(a.Bytes)});
  Variant body = Variant::Null();
  // The HTML body is preferred; plain text serves only when there is no HTML. Unrequested, the
  // body stays null.
  if (Flag(request, "CARREGAR_CORPO")) body = Variant(message.Html.empty() ? message.PlainText : message.Html);
  TScriptRows email = NewScriptRows({{"FROM", kNestedRowsType, 0},
                                     {"TO", kNestedRowsType, 0},
                                     {"CC", kNestedRowsType, 0},
                                     {"SUBJECT", kuvftString, 255},
                                     {"DATE", kuvftDateTime, 0},
                                     {"BODY", kuvftMemo, 0},
                                     {"ATTACHMENTS", kNestedRowsType, 0}});
  // Values go in by position and must follow the column order above. The single sender is wrapped
  // in a list, so FROM has one row. A date of 0 becomes null.
  email->Recordset().AppendValues(std::vector<Variant>{RowsValue(AddressRows({message.From})), RowsValue(AddressRows(message.To)),
                                   RowsValue(AddressRows(message.Cc)), Variant(message.Subject),
                                   message.Date == 0 ? Variant::Null() : Variant::FromDate(message.Date), body,
                                   RowsValue(attachments)});
  TScriptRows result = NewScriptRows({{"EMAIL", kNestedRowsType, 0}});
  result->Recordset().AppendValues(std::vector<Variant>{RowsValue(email)});
  IntfPtr<THostOutput> output(new THostOutput);
  output->SetResult(result.get());
  return output;
}

}  // namespace kuv
