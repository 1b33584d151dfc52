/*
 * Checks a row in two passes before it is posted. CheckBeforePost first walks the view's fields
 * for the unique, not-negative and required-record rules; the unique rule moves the recordset's
 * cursor, which is put back on success and on an exception alike. Constraints are validated only
 * after that, with the cursor in its old place. The first failing check raises, so later fields
 * are not looked at. The value under test comes from the field, and the rows it is compared with
 * come from the recordset.
 */
#include "client/methodviews/before_post_checks.h"

#include <string>
#include <vector>

#include "client/methodviews/custom_method_view.h"
#include "client/methodviews/validation_module.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"
#include "server/common/expr/scanner.h"

namespace kuv {

namespace {
void CheckUnique(TkuvRecordset& rs, TField& field, int32_t index, int32_t activeRow) {
  const std::string text = field.AsString();
  for (int32_t row = 0; row < rs.RecordCount(); ++row) {
    // The edited row is left out by its index, not by its value. With -1 for a new row nothing is
    // left out.
    if (row == activeRow) continue;
    rs.GoTo(row);
    // A null in another row compares as empty text.
    const std::string other = rs.IsNull(index) ? std::string() : rs.GetValueByIndex(index).ToString();
    if (other == text)
      DatabaseError("O valor do campo " + field.DisplayLabel() +
                    std::string(" já está cadastrado.Não são permitidos valores duplicados."_w));
  }
}

void CheckRequiredRecord(TField& field, const TKUVSymbolDef& def) {
  TkuvRecordset record;
  record.SetDefinitionName(def.TypeName());
  // The field's text is loaded into a temporary recordset of the field's record type only so that
  // its rows can be counted.
  record.SetAsString(field.AsString());
  if (record.RecordCount() == 0) RequiredFieldError(field.DisplayLabel());
}

void CheckField(TkuvCustomMethodView& view, TkuvRecordset& rs, TField& field, int32_t activeRow) {
  // FieldNo is one-based, so a field numbered 0 gives -1 and is skipped, as is one beyond the
  // result's columns.
  const int32_t index = field.FieldNo() - 1;
  if (field.FieldKind() != TFieldKind::fkData || index < 0 || index >= rs.FieldCount()) return;
  const TKUVSymbolDef& def = view.ResultSymbolDef(index);
  if ((def.Flags & kDefUnique) && field.DataType() != TFieldType::ftBoolean) CheckUnique(rs, field, index, activeRow);
  if ((def.Flags & kDefNotNegative) && field.IsNumeric() && !field.IsNull() && field.AsFloat() < 0)
    DatabaseError("O valor do campo " + field.DisplayLabel() + std::string(" não pode ser negativo."_w));
  if (def.DataType() == 'R' && field.Required && field.Visible) CheckRequiredRecord(field, def);
}

// The argument names of a constraint: the token after every "(" and ",".
std::vector<std::string> ArgumentNames(const std::string& constraint) {
  TScanner scanner;
  scanner.SetCharSet("._");
  scanner.SetDelimiters("()");
  scanner.SetText(constraint);
  scanner.Reset();
  const TTokenList& tokens = scanner.Tokens();
  std::vector<std::string> names;
  for (int i = 0; i + 1 < tokens.Count(); ++i) {
    const std::string text = scanner.TokenText(*tokens.Items(i));
    const TToken& next = *tokens.Items(i + 1);
    // For "f(NOME, PEDIDO)" the token after "(" gives NOME and the one after "," gives PEDIDO; a
    // constraint without either sign gives no names.
    if ((text == "(" || text == ",") && next.Kind != tkEnd) names.push_back(scanner.TokenText(next));
  }
  return names;
}
}  // namespace

void CheckBeforePost(TkuvCustomMethodView& view, int32_t activeRow) {
  TkuvRecordset* rs = view.GetRecordset();
  if (!rs) return;
  const int32_t remembered = rs->Current();
  try {
    for (int32_t f = 0; f < view.FieldCount(); ++f) CheckField(view, *rs, view.Fields(f), activeRow);
  } catch (...) {
    rs->GoTo(remembered);
    throw;
  }
  rs->GoTo(remembered);
  for (int32_t f = 0; f < view.FieldCount(); ++f) ValidateField(view, view.Fields(f));
}

void ValidateField(TkuvCustomMethodView& view, TField& field) {
  const int32_t index = field.FieldNo() - 1;
  if (index < 0 || index >= view.ResultFieldCount()) return;
  const TKUVSymbolDef& def = view.ResultSymbolDef(index);
  const std::string constraint(TrimBlanks(def.Constraint));
  if (constraint.empty()) return;
  const TValidationFieldInfo info = MakeValidationFieldInfo(def.Name(), def.Size(), def.DataType());
  const std::vector<std::string> names = ArgumentNames(constraint);
  // Without argument names the whole constraint is the function's name, and it receives the
  // field's own value.
  if (names.empty()) {
    CallValidationModule(constraint, info, field.AsString());
    return;
  }
  std::string arguments;
  for (const std::string& name : names) {
    TField* argument = view.FindField(name);
    // An unknown name raises here, before the validation function is called.
    if (!argument) throw Exception("Validation Parameter not Found " + name);
    if (!arguments.empty()) arguments += ",";
    // With NOME "A" and PEDIDO 1 the arguments become NOME="A",PEDIDO="1".
    arguments += name + "=\"" + argument->AsString() + "\"";
  }
  CallValidationModule(std::string(TrimBlanks(constraint.substr(0, constraint.find('(')))), info, arguments);
}

}  // namespace kuv
