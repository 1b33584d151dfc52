/*
 * Gives extension modules access to one field through two separate stores: the data-set field for
 * values and a private copy of the field information for everything else. A value written is in
 * the data set at once, while a changed member stays in the copy until the frame reads it through
 * Info(). Text crosses the interface as UTF-16 and is kept in code page 1252. Apart from
 * SetVisible and SetVisibleExpression, the member setters store what they get without checks or
 * effects on other members.
 */
#pragma once
// TFieldAdapter: one field of a method frame as extension modules see it
// (IMFEField). It holds a copy of the field's information and the data-set
// field (none when the data set lacks the field): the value methods work on
// the data-set field and raise to the module without one; the member
// methods read and write the copy, which the frame takes back only after
// HandleFieldInfo.
#include "client/methodframe/extensions/mfe_interfaces.h"
#include "client/methodframe/field_info.h"

namespace kuv {

// A forward declaration is enough, since this header uses only pointers and references to the
// field.
class TField;

class TFieldAdapter : public TInterfacedObject, public IMFEField {
 public:
  // Copies info, so later changes to the frame's entry do not show here. A null field is allowed
  // and matters only once a value method is called.
  TFieldAdapter(const TFieldInfo& info, TField* field) : info_(info), field_(field) {}
  KUV_INTERFACED(TFieldAdapter, IMFEField)

  const TFieldInfo& Info() const { return info_; }

  // Asks the data-set field and so raises without one; GetName reads the copy and works in either
  // case.
  std::u16string GetFieldName() override;
  void SetAsBoolean(bool value) override;
  // Takes ten-thousandths, so 125000 sets 12.5. GetAsCurrency answers in the same scale.
  void SetAsCurrency(int64_t value) override;
  void SetAsDateTime(double value) override;
  void SetAsFloat(double value) override;
  void SetAsInteger(int32_t value) override;
  void SetAsString(const std::u16string& value) override;
  bool GetAsBoolean() override;
  int64_t GetAsCurrency() override;
  double GetAsDateTime() override;
  double GetAsFloat() override;
  int32_t GetAsInteger() override;
  std::u16string GetAsString() override;

  // The flags are tested against 0, so any non-zero value stored by the frame reads as true.
  bool GetDefinedVisible() override { return info_.DefinedVisible != 0; }
  bool GetExprVisible() override { return info_.ExprVisible != 0; }
  bool GetEnabled() override { return info_.Enabled != 0; }
  // The stored flag, not the result of the visible expression, which is not evaluated here.
  bool GetVisible() override { return info_.Visible != 0; }
  bool GetGroupToggle() override { return info_.GroupToggle != 0; }
  bool GetRequired() override { return info_.Required != 0; }
  // The text getters convert on each call and return a new string, so a caller's string does not
  // follow later changes.
  std::u16string GetCaption() override { return Wide(info_.Caption); }
  char GetDataType() override { return info_.DataType; }
  int32_t GetSize() override { return info_.Size; }
  int32_t GetDecimals() override { return info_.Decimals; }
  std::u16string GetLookupName() override { return Wide(info_.LookupName); }
  std::u16string GetLookupKeyField() override { return Wide(info_.LookupKeyField); }
  std::u16string GetLookupDisplayField() override { return Wide(info_.LookupDisplayField); }
  std::u16string GetLookupCodeField() override { return Wide(info_.LookupCodeField); }
  bool GetHasLookup() override { return info_.HasLookup != 0; }
  int32_t GetLookupWidth() override { return info_.LookupWidth; }
  int32_t GetLookupCodeWidth() override { return info_.LookupCodeWidth; }
  std::u16string GetGroupName() override { return Wide(info_.GroupName); }
  bool GetReadOnly() override { return info_.ReadOnly != 0; }
  uint8_t GetKind() override { return info_.Kind; }
  uint8_t GetGroupStyle() override { return info_.GroupStyle; }
  bool GetCustomLookup() override { return info_.CustomLookup != 0; }
  bool GetNoLinks() override { return info_.NoLinks != 0; }
  bool GetHasLabel() override { return info_.HasLabel != 0; }
  bool GetInlineHint() override { return info_.InlineHint != 0; }
  bool GetHintIsExpression() override { return info_.HintIsExpression != 0; }
  bool GetUserFlag1() override { return info_.UserFlag1 != 0; }
  // The expressions are handed out as text; nothing in this class evaluates them.
  std::u16string GetVisibleExpression() override { return Wide(info_.VisibleExpression); }
  std::u16string GetEnabledExpression() override { return Wide(info_.EnabledExpression); }
  std::u16string GetHint() override { return Wide(info_.Hint); }
  std::u16string GetHintExpression() override { return Wide(info_.HintExpression); }
  int32_t GetOrder() override { return info_.Order; }
  bool GetHasCustomEditor() override { return info_.HasCustomEditor != 0; }
  bool GetUserFlag2() override { return info_.UserFlag2 != 0; }
  bool GetFixedList() override { return info_.FixedList != 0; }
  std::u16string GetOptions() override { return Wide(info_.Options); }
  std::u16string GetName() override { return Wide(info_.Name); }

  void SetUserFlag2(bool value) override { info_.UserFlag2 = value; }
  void SetCaption(const std::u16string& value) override { info_.Caption = Narrow(value); }
  void SetDataType(char value) override { info_.DataType = value; }
  void SetCustomLookup(bool value) override { info_.CustomLookup = value; }
  void SetDecimals(int32_t value) override { info_.Decimals = value; }
  void SetHintIsExpression(bool value) override { info_.HintIsExpression = value; }
  void SetInlineHint(bool value) override { info_.InlineHint = value; }
  void SetEnabled(bool value) override { info_.Enabled = value; }
  // Leaves Enabled alone, unlike SetVisibleExpression, which can switch Visible on.
  void SetEnabledExpression(const std::u16string& value) override { info_.EnabledExpression = Narrow(value); }
  // Does not set HintIsExpression; a module that wants both must set both.
  void SetHintExpression(const std::u16string& value) override { info_.HintExpression = Narrow(value); }
  void SetGroupName(const std::u16string& value) override { info_.GroupName = Narrow(value); }
  void SetGroupToggle(bool value) override { info_.GroupToggle = value; }
  void SetGroupStyle(uint8_t value) override { info_.GroupStyle = value; }
  void SetHasLabel(bool value) override { info_.HasLabel = value; }
  void SetHint(const std::u16string& value) override { info_.Hint = Narrow(value); }
  void SetUserFlag1(bool value) override { info_.UserFlag1 = value; }
  void SetHasCustomEditor(bool value) override { info_.HasCustomEditor = value; }
  void SetNoLinks(bool value) override { info_.NoLinks = value; }
  // Independent of the lookup's names and widths: clearing it leaves them in the copy, and setting
  // a lookup name does not turn it on.
  void SetHasLookup(bool value) override { info_.HasLookup = value; }
  void SetLookupCodeField(const std::u16string& value) override { info_.LookupCodeField = Narrow(value); }
  void SetLookupCodeWidth(int32_t value) override { info_.LookupCodeWidth = value; }
  void SetLookupDisplayField(const std::u16string& value) override { info_.LookupDisplayField = Narrow(value); }
  void SetLookupKeyField(const std::u16string& value) override { info_.LookupKeyField = Narrow(value); }
  void SetLookupName(const std::u16string& value) override { info_.LookupName = Narrow(value); }
  void SetLookupWidth(int32_t value) override { info_.LookupWidth = value; }
  void SetRequired(bool value) override { info_.Required = value; }
  // Renames the copy only. The adapter stays bound to the same data-set field, so GetFieldName
  // still gives the old name.
  void SetName(const std::u16string& value) override { info_.Name = Narrow(value); }
  void SetOrder(int32_t value) override { info_.Order = value; }
  void SetDefinedVisible(bool value) override { info_.DefinedVisible = value; }
  void SetReadOnly(bool value) override { info_.ReadOnly = value; }
  // ExprVisible, DefinedVisible and Visible are three separate flags; setting one leaves the
  // others unchanged.
  void SetExprVisible(bool value) override { info_.ExprVisible = value; }
  void SetSize(int32_t value) override { info_.Size = value; }
  void SetKind(uint8_t value) override { info_.Kind = value; }
  void SetOptions(const std::u16string& value) override { info_.Options = Narrow(value); }
  void SetFixedList(bool value) override { info_.FixedList = value; }
  // A false value is overruled while a visible expression exists.
  void SetVisible(bool value) override;
  // A non-empty expression also makes the field visible; an empty one leaves the flag unchanged.
  void SetVisibleExpression(const std::u16string& value) override;

 private:
  static std::u16string Wide(const std::string& text);
  // Code page 1252 has one byte per character, so text outside it cannot come back unchanged from
  // a getter.
  static std::string Narrow(const std::u16string& text);
  // The data-set field; raises to the module when there is none.
  TField& Field();

  // The only store of the member methods. It is never written back from here.
  TFieldInfo info_;
  // Borrowed from the data set and not released here, so the field must outlive every value call.
  // Null when the data set lacks the field.
  TField* field_;
};

}  // namespace kuv
