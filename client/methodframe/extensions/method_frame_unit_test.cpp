// The unit scripts see of a method frame keeps its declaration texts as the
// scripts' language has them.
#include "client/methodframe/extensions/method_frame_unit.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// Guards the exact wording that stored scripts are compiled against. A change to spacing, letter
// case or order in the unit's declarations fails here, even when the routines behind them still
// work.
TEST(MethodFrameUnit, DeclarationsAreRegisteredAsWritten) {
  // Follows the order of registration: frame, field information, data set, field, recordset and
  // then the global routines. A new declaration belongs at the matching place, not simply at the
  // end. The two server calls are split over adjacent literals, which the compiler joins into one
  // string, so where they are split does not matter, but the blanks at the joins do.
  const std::vector<std::string> expected = {
      "procedure Edit;",
      "procedure Post;",
      "procedure Refresh;",
      "procedure Clear;",
      "procedure ReloadFieldInfo;",
      "procedure ReloadMustHave;",
      "function TCustomMethodFrame_GetParamsView:TkuvParamsView;",
      "property ParamsView: TkuvParamsView read TCustomMethodFrame_GetParamsView;",
      "function TExternalFieldInfo_GetName:string;",
      "procedure TExternalFieldInfo_SetName(Value: string);",
      "property Name: String read TExternalFieldInfo_GetName write TExternalFieldInfo_SetName;",
      "function TExternalFieldInfo_GetReadOnly:boolean;",
      "procedure TExternalFieldInfo_SetReadOnly(Value: boolean);",
      "property ReadOnly: boolean read TExternalFieldInfo_GetReadOnly write TExternalFieldInfo_SetReadOnly;",
      "function TExternalFieldInfo_GetVisible:boolean;",
      "procedure TExternalFieldInfo_SetVisible(Value: boolean);",
      "property Visible: boolean read TExternalFieldInfo_GetVisible write TExternalFieldInfo_SetVisible;",
      "function TExternalFieldInfo_GetCustomLookup:boolean;",
      "procedure TExternalFieldInfo_SetCustomLookup(Value: boolean);",
      "property CustomLookup: boolean read TExternalFieldInfo_GetCustomLookup write TExternalFieldInfo_SetCustomLookup;",
      "function TExternalFieldInfo_GetCaption:string;",
      "procedure TExternalFieldInfo_SetCaption(Value: string);",
      "property Caption: String read TExternalFieldInfo_GetCaption write TExternalFieldInfo_SetCaption;",
      "function TExternalFieldInfo_GetEnabled:boolean;",
      "procedure TExternalFieldInfo_SetEnabled(Value: boolean);",
      "property Enabled: boolean read TExternalFieldInfo_GetEnabled write TExternalFieldInfo_SetEnabled;",
      "function FieldByName(const FieldName: string): TField;",
      "function TDataSet_GetFieldCount: Integer;",
      "property FieldCount: Integer read TDataSet_GetFieldCount;",
      "function TDataSet_GetFieldDefs: TFieldDefs;",
      "property FieldDefs: Integer read TDataSet_GetFieldDefs;",
      "procedure Clear; virtual;",
      "function TField_GetAsVariant: Variant;",
      "procedure TField_SetAsVariant(Value: Variant);",
      "property Value: Variant read TField_GetAsVariant write TField_SetAsVariant;",
      "function TField_GetAsString: Variant;",
      "procedure TField_SetAsString(Value: Variant);",
      "property AsString: string read TField_GetAsString write TField_SetAsString;",
      "procedure   First;virtual;",
      "procedure   Last;virtual;",
      "procedure   Next;virtual;",
      "procedure   Prior;virtual;",
      "procedure   TkuvRecordset_GetEof;",
      "property Eof: boolean read TkuvRecordset_GetEof;",
      "function TkuvRecordset_GetFieldValueByName(Index: string):Variant;",
      "property FieldValuesByName[const Index:String]:Variant read TkuvRecordset_GetFieldValueByName;",
      "function VarToStr(const V: Variant): string;",
      "function kuvCall(const transname: string; const paramnames: array of string; const params: array of const; "
      "var results: variant;const TargetServer: string):Boolean;",
      "procedure kuvCallEx(const transname: string; const paramnames: array of string; const params: array of const; "
      "var results: TkuvRecordset;const TargetServer: string);",
  };
  // Compares the whole lists, so a missing, extra or moved declaration fails as well as a reworded
  // one.
  EXPECT_EQ(MethodFrameUnit().Declarations(), expected);
  // Compares addresses, not contents: the unit found by its name in capitals must be the very
  // object MethodFrameUnit answers, not a second one registered alike.
  EXPECT_EQ(&MethodFrameUnit(), script::TScriptUnits::Instance().Find("KUVMETHODFRAME")) << "registered once";
  // A script's FieldDefs is typed Integer; TkuvParamsView reaches TDataSet's members.
  const script::TScriptHostClass* params = MethodFrameUnit().FindClass("TKUVPARAMSVIEW");
  // ASSERT ends the test here when the class is not found, since the checks after it dereference
  // the pointer.
  ASSERT_NE(params, nullptr);
  // FieldByName is declared on TDataSet alone, so it can be found here only through the base class
  // given at registration.
  EXPECT_TRUE(params->HasMember("FIELDBYNAME"));
  // The kind comes from the property's own text, not from its getter, which is declared as
  // TFieldDefs.
  EXPECT_EQ(params->FindProperty("FIELDDEFS")->type.kind, script::TScriptTypeKind::Integer);
}

}  // namespace
}  // namespace kuv
