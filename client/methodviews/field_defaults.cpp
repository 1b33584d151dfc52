/*
 * Works out the default expression of a field and puts the result into a method view's parameters
 * or its current result row. ApplyDefaults walks the definitions of a recordset and, for each
 * expression that is not blank, has EvaluateDefault produce a Variant and AssignDefault store it.
 * EvaluateDefault splits the expression into tokens once and offers them to the rule functions in
 * turn. A rule returns false to pass the expression on and true once it has settled it, even if
 * the value stays empty; a malformed expression throws. The order of the rules matters, because
 * the later ones accept almost any text.
 */
#include "client/methodviews/field_defaults.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <algorithm>
#include <vector>

#include "client/methodviews/interface_known.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/server_time.h"
#include "platform/config/reg_ini_file.h"
#include "platform/config/registry.h"
#include "platform/core/stream.h"
#include "platform/data/application_exceptions.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "server/common/expr/expr_text.h"
#include "server/common/expr/scanner.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

namespace {
constexpr uint32_t kDefaultsWarningBox = 0x30;

[[noreturn]] void ExpressionError() { throw Exception(std::string("Erro na expressão"_w)); }

// The tokens of a default expression: their texts (quotes removed) and kinds.
struct TDefaultTokens {
  // Texts and Kinds run in parallel: index i in both is the same token.
  std::vector<std::string> Texts;
  std::vector<uint8_t> Kinds;

  explicit TDefaultTokens(const std::string& expression) {
    TScanner scanner;
    scanner.SetCharSet("._");
    // Delimiters are tokens too, and the rules count on it. In "regvalue(k, s, n, d)" the
    // arguments stand at 2, 4, 6 and 8, and the whole makes ten tokens.
    scanner.SetDelimiters(",[]()");
    scanner.SetText(expression);
    scanner.Reset();
    const TTokenList& tokens = scanner.Tokens();
    for (int i = 0; i < tokens.Count(); ++i) {
      const TToken& token = *tokens.Items(i);
      // The end marker is left out so that Count covers just what was written; the rules compare
      // it with exact numbers.
      if (token.Kind == tkEnd) continue;
      Texts.push_back(scanner.TokenText(token));
      Kinds.push_back(token.Kind);
    }
  }
  size_t Count() const { return Texts.size(); }
  // False past the end, so callers may ask about a token that might not exist without checking
  // Count first.
  bool Is(size_t i, std::string_view word) const { return i < Count() && SameTextAscii(Texts[i], word); }
};

// The "+ n" or "- n" days or units after a word of rules 1 and 2.
int32_t DefaultOffset(const TDefaultTokens& tokens) {
  // Anything but word, sign and number means no offset.
  if (tokens.Count() != 3) return 0;
  if (tokens.Is(1, "+")) return StrToInt(tokens.Texts[2]);
  if (tokens.Is(1, "-")) return -StrToInt(tokens.Texts[2]);
  return 0;
}

// A type other than D, H or T passes on, so "today" on a sized text field ends up as the literal
// word.
bool TodayRule(const TDefaultTokens& tokens, char type, const std::string& server, Variant& value) {
  if (tokens.Count() > 3 || (type != 'D' && type != 'H' && type != 'T') || !tokens.Is(0, "today")) return false;
  // The offset is in days for all three types. With the server at 2026-01-15 11:00, D starts from
  // midnight of that day, H from the full moment and T from the time of day alone.
  TDateTime base = type == 'D' ? ServerToday(server) : type == 'H' ? ServerNow(server) : ServerTime(server);
  value = Variant::FromDate(base + DefaultOffset(tokens));
  return true;
}

bool DatePartRule(const TDefaultTokens& tokens, char type, Variant& value) {
  if (tokens.Count() > 3 || type != 'N') return false;
  int year = 0, month = 0, day = 0;
  // The first call fetches the replaceable clock routine, the second runs it.
  DecodeDate(LocalClockRoutine()(), year, month, day);
  int part;
  if (tokens.Is(0, "day"))
    part = day;
  else if (tokens.Is(0, "month"))
    part = month;
  else if (tokens.Is(0, "year"))
    part = year;
  else
    return false;
  // Plain integer arithmetic: on the 15th "day + 2" gives 17, and in January "month - 1" gives 0.
  value = Variant(part + DefaultOffset(tokens));
  return true;
}

bool IsTrueText(const std::string& text) { return SameTextAscii(text, "TRUE") || SameTextAscii(text, "T") || text == "1"; }

bool RegistryRule(const TDefaultTokens& tokens, char type, Variant& value) {
  // Only the count and the first word are checked. From here on the rule returns true, so an
  // expression that matches never reaches the later rules, even when nothing could be read.
  if (tokens.Count() != 10 || !tokens.Is(0, "regvalue")) return false;
  const std::string& key = tokens.Texts[2];
  const std::string& section = tokens.Texts[4];
  const std::string& name = tokens.Texts[6];
  const std::string& fallback = tokens.Texts[8];
  switch (type) {
    case 'A': value = Variant(TRegIniFile::ReadOnly(key).ReadString(section, name, fallback)); break;
    case 'B': value = Variant(TRegIniFile::ReadOnly(key).ReadBool(section, name, IsTrueText(fallback))); break;
    // A default that is no integer counts as 0.
    case 'N': value = Variant(TRegIniFile::ReadOnly(key).ReadInteger(section, name, StrToIntDef(fallback, 0))); break;
    case 'D':
    case 'H':
    case 'T':
    case 'M': {
      // The value named by the section token, read from the key itself.
      TRegistry registry;
      // Without the key the value stays empty, which AssignDefault stores in a result field as
      // null. The name and default tokens are not consulted for these types, though they must be
      // there to make up the ten tokens.
      if (!registry.OpenKeyReadOnly(key)) break;
      double stored = registry.ReadFloat(section);
      value = type == 'M' ? Variant::FromCurrency(stored) : Variant::FromDate(stored);
      break;
    }
    default: break;
  }
  return true;
}

Variant CallArgument(const TDefaultTokens& tokens, size_t i) {
  const std::string& text = tokens.Texts[i];
  switch (tokens.Kinds[i]) {
    // Refused, as there is nothing to look a bare name up in; a text argument needs quotes.
    case tkIdentifier:
    case tkKeyword: throw Exception(std::string("Uso de variáveis não suportado"_w));
    case tkInteger: return Variant(StrToInt64(text));
    case tkReal: {
      // StrToFloat reads the local separator, while a real in an expression has a point: with ","
      // in force, 1.5 becomes "1,5" first. A comma typed in the list would split the number into
      // two items.
      std::string local = text;
      std::replace(local.begin(), local.end(), '.', DecimalSeparator());
      return Variant(StrToFloat(local));
    }
    default: return Variant(text);
  }
}

// transaction([item, ...], field, word): one parameter row from the items
// (name = value by name, a bare value by its position among the items),
// then the call's first row's field.
Variant CallRule(const TDefaultTokens& tokens, const std::string& server) {
  const std::string& transaction = tokens.Texts[0];
  TkuvRecordset params;
  params.SetDefinitionName(transaction);
  params.Append();
  // Tokens 0 to 2 are the transaction, "(" and "[", so the items start at 3.
  size_t i = 3;
  // position advances for named items as well, so in [A = 1, 2] the bare 2 goes to the second
  // field. The loop also stops when the tokens run out; the check after it then rejects the
  // missing "]".
  for (int32_t position = 0; i < tokens.Count() && !tokens.Is(i, "]"); ++position) {
    if (tokens.Is(i + 1, "=") && tokens.Kinds[i] == tkIdentifier) {
      if (i + 2 >= tokens.Count()) ExpressionError();
      params.SetValue(tokens.Texts[i], CallArgument(tokens, i + 2));
      i += 3;
    } else {
      // With two fields, [1, 2, 3] fails at the 3, where position is 2.
      if (position >= params.FieldCount()) ExpressionError();
      params.SetValueByIndex(position, CallArgument(tokens, i));
      i += 1;
    }
    if (tokens.Is(i, ",")) ++i;
  }
  // i is at "]", and exactly five tokens must follow: comma, field, comma, word and ")". In
  // "teste.Item([2], QUANTIDADE, x, y)" i is 4 and there are 12 tokens instead of 10, so it fails
  // here, before the server is called.
  if (i + 6 != tokens.Count() || !tokens.Is(i + 1, ",") || !tokens.Is(i + 3, ",") || !tokens.Is(i + 5, ")"))
    ExpressionError();
  params.PostNew();
  std::unique_ptr<TkuvClientRecordset> result = KuvCallWith(transaction, params, server);
  result->First();
  return result->GetValue(tokens.Texts[i + 2]);
}

bool CallOrRecordRule(const TDefaultTokens& tokens, const TKUVSymbolDef& def, const std::string& expression,
                      const std::string& server, Variant& value) {
  const char type = def.DataType();
  // The shortest call, "t([], f, w)", has nine tokens, so eight or fewer cannot be one.
  if (tokens.Count() <= 8 && type != 'R') return false;
  if (tokens.Count() > 2 && tokens.Is(1, "(") && tokens.Is(2, "[") && InterfaceKnown(tokens.Texts[0])) {
    value = CallRule(tokens, server);
    return true;
  }
  if (type == 'R') {
    std::string text;
    // Decodes the raw expression and not the tokens, since the scanner may cut base64 text apart.
    DecodeRecordDefault(def.TypeName(), expression, text);
    value = Variant(text);
    return true;
  }
  return false;
}

void LiteralRule(const TDefaultTokens& tokens, char type, const std::string& expression, Variant& value) {
  const size_t n = tokens.Count();
  // "01/02/2026" has five tokens and "1,5" has three. "1 2" has two and fits no form unless the
  // type is A.
  const bool literal = n == 1 || (type == 'D' && n == 5) || (n == 3 && expression.find(',') != std::string::npos) ||
                       type == 'A';
  if (!literal) ExpressionError();
  // A single token is taken without its quotes, anything longer exactly as typed. The value
  // remains a text whatever the type, so a word on a number field passes here and fails only when
  // it is assigned.
  value = Variant(n == 1 ? tokens.Texts[0] : expression);
}

// Rules 3, 4, 5 and 7: the value as written or read, before the Boolean reading.
void ValueAsWritten(const TDefaultTokens& tokens, const TKUVSymbolDef& def, const std::string& expression,
                    Variant& value) {
  const char type = def.DataType();
  if (RegistryRule(tokens, type, value)) return;
  if (type == 'A' && tokens.Is(0, "(")) {
    if (!tokens.Is(tokens.Count() - 1, ")")) ExpressionError();
    value = Variant(expression);
    return;
  }
  // Comes before LiteralRule so that a memo keeps its text whole, quotes included.
  if (type == 'A' && def.Size() == 0) {
    value = Variant(expression);
    return;
  }
  LiteralRule(tokens, type, expression, value);
}

void AssignDefault(TkuvCustomMethodView& view, bool params, const TKUVSymbolDef& def, const Variant& value) {
  if (params) {
    TkuvRecordset* recordset = view.GetParamsRecordset();
    const int32_t index = recordset ? recordset->FieldIndex(def.Name()) : -1;
    // A parameter that is not found, or a view that is no TkuvMethodView, is passed over without
    // an error.
    if (dynamic_cast<TkuvMethodView*>(&view) && index >= 0) view.SetParamValue(index, value);
    return;
  }
  if (TField* field = view.FindField(def.Name()))
    field->SetAsVariant(value.IsEmpty() || value.IsNull() ? Variant::Null() : value);
}
}  // namespace

void EvaluateDefault(TkuvCustomMethodView&, const TKUVSymbolDef& def, const std::string& expression, Variant& value,
                     const std::string& server) {
  // Clears what the caller passed in, since a rule may settle the expression without setting a
  // value.
  value = Variant();
  const TDefaultTokens tokens(expression);
  const char type = def.DataType();
  if (TodayRule(tokens, type, server, value) || DatePartRule(tokens, type, value) ||
      CallOrRecordRule(tokens, def, expression, server, value))
    return;
  ValueAsWritten(tokens, def, expression, value);
  // Goes by number alone: "1" is true, while "sim" is no integer and so false. A registry Boolean
  // already has its type and is left alone.
  if (type == 'B' && value.VarType() != varBoolean)
    value = Variant(StrToIntDef(value.IsEmpty() || value.IsNull() ? std::string() : value.ToString(), 0) != 0);
}

void ApplyDefaults(TkuvCustomMethodView& view, bool params, const std::string& server) {
  TkuvRecordset* recordset = params ? view.GetParamsRecordset() : view.GetResultRecordset();
  if (!recordset) return;
  for (int32_t i = 0; i < recordset->FieldCount(); ++i) {
    const TKUVSymbolDef& def = recordset->FieldDef(i);
    const std::string expression(TrimBlanks(def.DefaultExpression));
    if (expression.empty()) continue;
    Variant value;
    // Evaluation and assignment are caught separately, so one bad default costs just its own
    // field. A failed expression goes to the application's handler; a failed assignment names the
    // field in a message box.
    try {
      EvaluateDefault(view, def, expression, value, server);
    } catch (const std::exception&) {
      ApplicationHandleException(std::current_exception());
      continue;
    }
    try {
      AssignDefault(view, params, def, value);
    } catch (const std::exception& error) {
      MessageBox("Erro atribuindo default ao campo " + def.Name() + " (" + error.what() + ")", "",
                 kDefaultsWarningBox);
    }
  }
}

void ApplyParamDefaults(TkuvCustomMethodView& view) {
  auto* methodView = dynamic_cast<TkuvMethodView*>(&view);
  ApplyDefaults(view, true, methodView ? methodView->Server : std::string());
}

void DecodeRecordDefault(const std::string& recordType, const std::string& encoded, std::string& text) {
  std::string cleaned;
  // Drops blanks, line breaks and other control characters, so the encoded text may be wrapped
  // over lines.
  for (char c : encoded)
    if (static_cast<unsigned char>(c) >= '!') cleaned += c;
  std::string bytes;
  // The true makes the source pump everything at once, so bytes is complete after this statement.
  // Each filter owns the one attached to it, which is why the bare new needs no delete.
  CryptoPP::StringSource decoding(cleaned, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(bytes)));
  TMemoryStream stream(bytes);
  TkuvRecordset decoded;
  decoded.LoadFromStream(stream, true, TkuvRecordset::TStreamOrigin::Outside);
  TkuvRecordset record;
  record.SetDefinitionName(recordType);
  for (int32_t row = 0; row < decoded.RecordCount(); ++row) {
    decoded.GoTo(row);
    record.Append();
    // Goes by the target's fields: one that is missing or null in the saved row is not set, and
    // saved fields unknown to the record type are dropped.
    for (int32_t i = 0; i < record.FieldCount(); ++i) {
      const int32_t from = decoded.FieldIndex(record.FieldDef(i).Name());
      if (from >= 0 && !decoded.IsNull(from)) record.SetFieldFromVariant(i, decoded.GetValueByIndex(from));
    }
    record.PostNew();
  }
  text = record.GetAsString();
}

}  // namespace kuv
