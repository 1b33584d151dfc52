/*
 * Builds the System, SysUtils and Dialogs units. A routine is declared by its Pascal heading
 * together with a lambda that reads the arguments from args by position and returns a Variant,
 * empty for a procedure. StandardUnits builds the list once and hands out the same objects
 * afterwards, so pointers into them stay good. The exception functions at the end depend on the
 * order of that list, taking SysUtils at index 1, and on the exception's instance being a
 * std::string, which the Message property reads through self.
 */
#include "client/methodviews/script/script_standard_units.h"

#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "server/common/objects/message_boxes.h"

namespace kuv::script {

namespace {

std::string Text(TScriptCall& c, size_t i) { return c.args[i].ToStringStrict(); }

// Both bounds are inclusive: 0 to 2 gives 3, and an empty array with bounds 0 and -1 gives 0.
int32_t ArrayLength(const Variant& v) { return v.ArrayHighBound() - v.ArrayLowBound() + 1; }

std::string Trimmed(const std::string& s) {
  // Cuts control characters as well as spaces. The cast to unsigned char matters for bytes above
  // 127, which would be negative as signed char and be cut too. A text of blanks ends with b equal
  // to e and gives an empty one.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Copy(S, Index, Count): an index below 1 counts from 1; the count is cut to the text.
std::string CopyText(const std::string& s, int32_t index, int32_t count) {
  // Copy('Hello', 2, 3) starts at offset 1 and gives 'ell'. The test below must come before
  // substr, which throws for a start beyond the end, and a negative count would turn into a huge
  // size_t.
  int64_t from = std::max<int64_t>(index, 1) - 1;
  if (count <= 0 || from >= static_cast<int64_t>(s.size())) return {};
  return s.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

std::unique_ptr<TScriptUnit> MakeSystem() {
  auto unit = std::make_unique<TScriptUnit>("System");
  // As constants rather than routines, True and False can be used in CONST sections and CASE
  // labels.
  unit->DeclareConstant("True", Variant(true));
  unit->DeclareConstant("False", Variant(false));
  unit->Declare("", "function Low(const A: Variant): Integer;", [](TScriptCall& c) {
    // Texts count from 1 and High gives their length in bytes, so for an empty text High is 0,
    // below Low.
    return c.args[0].IsText() ? Variant(int32_t{1}) : Variant(c.args[0].ArrayLowBound());
  });
  unit->Declare("", "function High(const A: Variant): Integer;", [](TScriptCall& c) {
    return c.args[0].IsText() ? Variant(static_cast<int32_t>(c.args[0].ToString().size())) : Variant(c.args[0].ArrayHighBound());
  });
  return unit;
}

void DeclareConversions(TScriptUnit& u) {
  u.Declare("", "function IntToStr(Value: Int64): string;", [](TScriptCall& c) { return Variant(IntToStr(c.args[0].ToInt64())); });
  u.Declare("", "function StrToInt(const S: string): Integer;", [](TScriptCall& c) { return Variant(StrToInt(Text(c, 0))); });
  u.Declare("", "function StrToIntDef(const S: string; Default: Integer): Integer;", [](TScriptCall& c) {
    int32_t v = 0;
    return TryStrToInt(Text(c, 0), v) ? Variant(v) : Variant(c.args[1].ToInt());
  });
  u.Declare("", "function FloatToStr(Value: Extended): string;", [](TScriptCall& c) { return Variant(FloatToStr(c.args[0].ToDouble())); });
  u.Declare("", "function StrToFloat(const S: string): Extended;", [](TScriptCall& c) { return Variant(StrToFloat(Text(c, 0))); });
  u.Declare("", "function FormatFloat(const Format: string; Value: Extended): string;", [](TScriptCall& c) {
    return Variant(FormatFloat(Text(c, 0), c.args[1].ToDouble()));
  });
  u.Declare("", "function VarIsNull(const V: Variant): Boolean;", [](TScriptCall& c) { return Variant(c.args[0].IsNull()); });
}

void DeclareTexts(TScriptUnit& u) {
  u.Declare("", "function Trim(const S: string): string;", [](TScriptCall& c) { return Variant(Trimmed(Text(c, 0))); });
  u.Declare("", "function UpperCase(const S: string): string;", [](TScriptCall& c) { return Variant(UpperCaseAscii(Text(c, 0))); });
  u.Declare("", "function LowerCase(const S: string): string;", [](TScriptCall& c) { return Variant(LowerAscii(Text(c, 0))); });
  u.Declare("", "function Copy(const S: string; Index, Count: Integer): string;", [](TScriptCall& c) {
    return Variant(CopyText(Text(c, 0), c.args[1].ToInt(), c.args[2].ToInt()));
  });
  u.Declare("", "function Pos(const Substr, S: string): Integer;", [](TScriptCall& c) {
    const std::string& sub = Text(c, 0);
    // find would report an empty substring at offset 0, so it is turned into a miss here. Results
    // count from 1: Pos('lo', 'Hello') finds offset 3 and returns 4, and a miss returns 0.
    size_t at = sub.empty() ? std::string::npos : Text(c, 1).find(sub);
    return Variant(at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1);
  });
  u.Declare("", "function Length(const S: Variant): Integer;", [](TScriptCall& c) {
    const Variant& v = c.args[0];
    return Variant(v.IsArray() ? ArrayLength(v) : static_cast<int32_t>(v.ToString().size()));
  });
}

void DeclareDates(TScriptUnit& u) {
  u.Declare("", "function Date: TDateTime;", [](TScriptCall&) { return Variant::FromDate(Date()); });
  u.Declare("", "function Now: TDateTime;", [](TScriptCall&) { return Variant::FromDate(Now()); });
  u.Declare("", "function DateToStr(const DateTime: TDateTime): string;", [](TScriptCall& c) {
    return Variant(DateToStr(c.args[0].ToDate()));
  });
  u.Declare("", "function FormatDateTime(const Format: string; DateTime: TDateTime): string;", [](TScriptCall& c) {
    return Variant(FormatDateTime(Text(c, 0), c.args[1].ToDate()));
  });
}

std::unique_ptr<TScriptUnit> MakeSysUtils() {
  auto unit = std::make_unique<TScriptUnit>("SysUtils");
  DeclareConversions(*unit);
  DeclareTexts(*unit);
  DeclareDates(*unit);
  unit->AddRootClass("Exception");
  unit->Declare("Exception", "function Exception_GetMessage: string;",
                [](TScriptCall& c) { return Variant(*static_cast<std::string*>(c.self)); });
  unit->Declare("Exception", "property Message: string read Exception_GetMessage;");
  return unit;
}

// A set of buttons ("[mbYes, mbNo]") as the dialog's bits.
uint32_t ButtonBits(const Variant& buttons) {
  // A value that is not an array is taken as a finished bit mask. For an array each element is a
  // bit number: [mbYes, mbCancel] holds 0 and 3 and gives 1 + 8 = 9, and an empty array gives 0.
  if (!buttons.IsArray()) return static_cast<uint32_t>(buttons.ToInt());
  uint32_t bits = 0;
  for (int32_t i = buttons.ArrayLowBound(); i <= buttons.ArrayHighBound(); ++i) {
    int32_t b = buttons.GetElement(i).ToInt();
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so the range is
    // checked first.
    if (b < 0 || b > 31) throw Exception("Invalid dialog button: " + std::to_string(b));
    bits |= 1u << b;
  }
  return bits;
}

std::unique_ptr<TScriptUnit> MakeDialogs() {
  auto unit = std::make_unique<TScriptUnit>("Dialogs");
  const char* kinds[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"};
  // The value is the place in the list, so the order must match TMsgDlgType, to which MessageDlg
  // casts it below. Button places serve as bit numbers in ButtonBits.
  for (int32_t i = 0; i < 5; ++i) unit->DeclareConstant(kinds[i], Variant(i));
  const char* buttons[] = {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry",
                           "mbIgnore", "mbAll", "mbNoToAll", "mbYesToAll", "mbHelp"};
  for (int32_t i = 0; i < 11; ++i) unit->DeclareConstant(buttons[i], Variant(i));
  const char* results[] = {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore",
                           "mrYes", "mrNo", "mrAll", "mrNoToAll", "mrYesToAll"};
  for (int32_t i = 0; i < 11; ++i) unit->DeclareConstant(results[i], Variant(i));
  unit->Declare("", "procedure ShowMessage(const Msg: string);", [](TScriptCall& c) {
    MessageDlg(Text(c, 0), mtCustom, mbOK);
    return Variant();
  });
  unit->Declare("", "function MessageDlg(const Msg: string; DlgType: Integer; Buttons: Variant; HelpCtx: Integer): Integer;",
                [](TScriptCall& c) {
                  int32_t kind = c.args[1].ToInt();
                  if (kind < mtWarning || kind > mtCustom) throw Exception("Invalid dialog type: " + std::to_string(kind));
                  return Variant(MessageDlg(Text(c, 0), static_cast<TMsgDlgType>(kind), ButtonBits(c.args[2]), c.args[3].ToInt()));
                });
  return unit;
}

}  // namespace

const std::vector<std::unique_ptr<TScriptUnit>>& StandardUnits() {
  static const std::vector<std::unique_ptr<TScriptUnit>> units = [] {
    std::vector<std::unique_ptr<TScriptUnit>> v;
    // ScriptExceptionClass takes SysUtils by its index, so a unit added here must not move it from
    // second place.
    v.push_back(MakeSystem());
    v.push_back(MakeSysUtils());
    v.push_back(MakeDialogs());
    return v;
  }();
  return units;
}

const TScriptHostClass& ScriptExceptionClass() {
  static const TScriptHostClass& cls = *StandardUnits()[1]->FindClass("EXCEPTION");
  return cls;
}

Variant MakeScriptException(std::string message) {
  // The raw pointer becomes the instance and the shared_ptr goes along as its owner, since the
  // local one ends with this function.
  auto text = std::make_shared<std::string>(std::move(message));
  return MakeScriptObject(ScriptExceptionClass(), text.get(), text);
}

std::string ScriptExceptionMessage(const Variant& raised) {
  IntfPtr<IScriptObject> object = ScriptObjectOf(raised);
  // The class is compared by address before the cast, because the instance of another class need
  // not be a std::string. Other raised values, such as a plain text, are turned into their string
  // form.
  if (object && &object->Class() == &ScriptExceptionClass()) return *static_cast<std::string*>(object->Instance());
  return raised.ToString();
}

}  // namespace kuv::script
