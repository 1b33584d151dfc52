/*
 * Declares to the script engine what behaviour scripts can use and binds each routine to native
 * code. The classes are added first, and pointers to them go to the declaring functions, whose
 * lambdas keep them to wrap native objects as script objects. During a run a routine gets a
 * TScriptCall, reaches its object through self and its arguments through args, and answers a
 * Variant. Properties have no native code of their own; their text names the getter and setter
 * declared before them. MethodFrameUnit does all this on first use and then answers the same unit.
 */
#include "client/methodframe/extensions/method_frame_unit.h"

#include <type_traits>

#include "client/methodframe/extensions/external_field_info.h"
#include "client/methodframe/extensions/scripted_frame.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/script/script_run.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

namespace {

using script::TScriptCall;
using script::TScriptHostClass;
using script::TScriptUnit;

// The cast checks nothing at run time, so T must match the class the routine is declared on; a
// wrong T is undefined behaviour.
template <class T>
T& Self(TScriptCall& c) {
  return *static_cast<T*>(c.self);
}

// A routine without result that runs an operation of the object.
template <class T, void (T::*Operation)()>
Variant Perform(TScriptCall& c) {
  (Self<T>(c).*Operation)();
  // An empty Variant stands for the missing result, since every routine must return one.
  return Variant();
}

void DeclareFrame(TScriptUnit& u, const TScriptHostClass* paramsView) {
  const char* frame = "TCustomMethodFrame";
  u.Declare(frame, "procedure Edit;", Perform<TScriptedFrame, &TScriptedFrame::Edit>);
  u.Declare(frame, "procedure Post;", Perform<TScriptedFrame, &TScriptedFrame::Post>);
  // Refresh is bound to the same operation as Edit, so a frame cannot tell the two apart.
  u.Declare(frame, "procedure Refresh;", Perform<TScriptedFrame, &TScriptedFrame::Edit>);
  u.Declare(frame, "procedure Clear;", Perform<TScriptedFrame, &TScriptedFrame::Clear>);
  u.Declare(frame, "procedure ReloadFieldInfo;", Perform<TScriptedFrame, &TScriptedFrame::ReloadFieldInfo>);
  u.Declare(frame, "procedure ReloadMustHave;", Perform<TScriptedFrame, &TScriptedFrame::ReloadMustHave>);
  // The class pointer is captured by value and used at each call, so the class must live as long
  // as the routine.
  u.Declare(frame, "function TCustomMethodFrame_GetParamsView:TkuvParamsView;", [paramsView](TScriptCall& c) {
    TkuvParamsView* view = Self<TScriptedFrame>(c).ParamsView();
    // A frame without parameters raises when the script reads ParamsView, so no null pointer is
    // ever wrapped as a script object.
    if (!view) throw Exception("The frame is not bound to parameters");
    return script::MakeScriptObject(*paramsView, view);
  });
  u.Declare(frame, "property ParamsView: TkuvParamsView read TCustomMethodFrame_GetParamsView;");
}

// A member of the field information: its getter, setter and property texts.
template <class T>
void DeclareInfoMember(TScriptUnit& u, T TExternalFieldInfo::*member, std::string getter, std::string setter,
                       std::string property) {
  // Capturing the member pointer lets one template serve all the properties. Getter and setter
  // work on the caller's own TExternalFieldInfo, which is how a script's changes are there when
  // the run ends.
  u.Declare("TExternalFieldInfo", std::move(getter),
            [member](TScriptCall& c) { return Variant(Self<TExternalFieldInfo>(c).*member); });
  u.Declare("TExternalFieldInfo", std::move(setter), [member](TScriptCall& c) {
    // The members are either bool or text. The choice must be made at compile time, because the
    // assignment of the branch not taken would not compile for the other type.
    if constexpr (std::is_same_v<T, bool>) {
      Self<TExternalFieldInfo>(c).*member = c.args[0].ToBool();
    } else {
      Self<TExternalFieldInfo>(c).*member = c.args[0].ToString();
    }
    return Variant();
  });
  u.Declare("TExternalFieldInfo", std::move(property));
}

// Scripts may write every member, Name included; which changes count is decided afterwards by
// RunFieldInfoScript.
void DeclareFieldInfo(TScriptUnit& u) {
  DeclareInfoMember(u, &TExternalFieldInfo::Name, "function TExternalFieldInfo_GetName:string;",
                    "procedure TExternalFieldInfo_SetName(Value: string);",
                    "property Name: String read TExternalFieldInfo_GetName write TExternalFieldInfo_SetName;");
  DeclareInfoMember(u, &TExternalFieldInfo::ReadOnly, "function TExternalFieldInfo_GetReadOnly:boolean;",
                    "procedure TExternalFieldInfo_SetReadOnly(Value: boolean);",
                    "property ReadOnly: boolean read TExternalFieldInfo_GetReadOnly write TExternalFieldInfo_SetReadOnly;");
  DeclareInfoMember(u, &TExternalFieldInfo::Visible, "function TExternalFieldInfo_GetVisible:boolean;",
                    "procedure TExternalFieldInfo_SetVisible(Value: boolean);",
                    "property Visible: boolean read TExternalFieldInfo_GetVisible write TExternalFieldInfo_SetVisible;");
  DeclareInfoMember(
      u, &TExternalFieldInfo::CustomLookup, "function TExternalFieldInfo_GetCustomLookup:boolean;",
      "procedure TExternalFieldInfo_SetCustomLookup(Value: boolean);",
      "property CustomLookup: boolean read TExternalFieldInfo_GetCustomLookup write TExternalFieldInfo_SetCustomLookup;");
  DeclareInfoMember(u, &TExternalFieldInfo::Caption, "function TExternalFieldInfo_GetCaption:string;",
                    "procedure TExternalFieldInfo_SetCaption(Value: string);",
                    "property Caption: String read TExternalFieldInfo_GetCaption write TExternalFieldInfo_SetCaption;");
  DeclareInfoMember(u, &TExternalFieldInfo::Enabled, "function TExternalFieldInfo_GetEnabled:boolean;",
                    "procedure TExternalFieldInfo_SetEnabled(Value: boolean);",
                    "property Enabled: boolean read TExternalFieldInfo_GetEnabled write TExternalFieldInfo_SetEnabled;");
}

// Declared on TDataSet, these members also serve TkuvParamsView, which has no declarations of its
// own.
void DeclareDataSet(TScriptUnit& u, const TScriptHostClass* field, const TScriptHostClass* fieldDefs) {
  u.Declare("TDataSet", "function FieldByName(const FieldName: string): TField;", [field](TScriptCall& c) {
    // Wraps the address of the data set's own field, so what a script assigns through it lands in
    // the data set.
    return script::MakeScriptObject(*field, &Self<TDataSet>(c).FieldByName(c.args[0].ToString()));
  });
  u.Declare("TDataSet", "function TDataSet_GetFieldCount: Integer;",
            [](TScriptCall& c) { return Variant(Self<TDataSet>(c).FieldCount()); });
  u.Declare("TDataSet", "property FieldCount: Integer read TDataSet_GetFieldCount;");
  u.Declare("TDataSet", "function TDataSet_GetFieldDefs: TFieldDefs;", [fieldDefs](TScriptCall& c) {
    return script::MakeScriptObject(*fieldDefs, &Self<TDataSet>(c).FieldDefs());
  });
  u.Declare("TDataSet", "property FieldDefs: Integer read TDataSet_GetFieldDefs;");
}

// Value passes the Variant through as it is, while AsString converts to text in both directions.
void DeclareField(TScriptUnit& u) {
  u.Declare("TField", "procedure Clear; virtual;", Perform<TField, &TField::Clear>);
  u.Declare("TField", "function TField_GetAsVariant: Variant;",
            [](TScriptCall& c) { return Self<TField>(c).AsVariant(); });
  u.Declare("TField", "procedure TField_SetAsVariant(Value: Variant);", [](TScriptCall& c) {
    Self<TField>(c).SetAsVariant(c.args[0]);
    return Variant();
  });
  u.Declare("TField", "property Value: Variant read TField_GetAsVariant write TField_SetAsVariant;");
  u.Declare("TField", "function TField_GetAsString: Variant;",
            [](TScriptCall& c) { return Variant(Self<TField>(c).AsString()); });
  u.Declare("TField", "procedure TField_SetAsString(Value: Variant);", [](TScriptCall& c) {
    Self<TField>(c).SetAsString(c.args[0].ToString());
    return Variant();
  });
  u.Declare("TField", "property AsString: string read TField_GetAsString write TField_SetAsString;");
}

// The move procedures act on the recordset's own position, so Eof and FieldValuesByName answer for
// wherever the last move left it.
void DeclareRecordset(TScriptUnit& u) {
  const char* rs = "TkuvRecordset";
  u.Declare(rs, "procedure   First;virtual;", Perform<TkuvRecordset, &TkuvRecordset::First>);
  u.Declare(rs, "procedure   Last;virtual;", Perform<TkuvRecordset, &TkuvRecordset::Last>);
  u.Declare(rs, "procedure   Next;virtual;", Perform<TkuvRecordset, &TkuvRecordset::Next>);
  u.Declare(rs, "procedure   Prior;virtual;", Perform<TkuvRecordset, &TkuvRecordset::Prior>);
  u.Declare(rs, "procedure   TkuvRecordset_GetEof;", [](TScriptCall& c) { return Variant(Self<TkuvRecordset>(c).Eof()); });
  u.Declare(rs, "property Eof: boolean read TkuvRecordset_GetEof;");
  // The index is a column name: FieldValuesByName['TEXTO'] calls this with 'TEXTO' and reads that
  // column of the current row.
  u.Declare(rs, "function TkuvRecordset_GetFieldValueByName(Index: string):Variant;",
            [](TScriptCall& c) { return Self<TkuvRecordset>(c).GetValue(c.args[0].ToString()); });
  u.Declare(rs, "property FieldValuesByName[const Index:String]:Variant read TkuvRecordset_GetFieldValueByName;");
}

// The elements of an open-array argument.
std::vector<Variant> ArrayItems(const Variant& array) {
  // An argument that is not an array gives an empty list rather than an error.
  std::vector<Variant> items;
  if (!array.IsArray()) return items;
  // Both bounds are inclusive, and the array's own low bound is used instead of assuming 0.
  for (int32_t i = array.ArrayLowBound(); i <= array.ArrayHighBound(); ++i) items.push_back(array.GetElement(i));
  return items;
}

// Parameter names go to the server call as strings, so each element is converted whatever type the
// script gave it.
std::vector<std::string> ArrayTexts(const Variant& array) {
  std::vector<std::string> texts;
  for (const Variant& item : ArrayItems(array)) texts.push_back(item.ToString());
  return texts;
}

Variant VariantArrayOf(const std::vector<Variant>& values) {
  // The second argument is the highest index, not the size: two values give 0 to 1, and no values
  // give 0 to -1, an array without elements.
  Variant array = Variant::CreateArray(0, static_cast<int32_t>(values.size()) - 1);
  for (size_t i = 0; i < values.size(); ++i) array.SetElement(static_cast<int32_t>(i), values[i]);
  return array;
}

void DeclareGlobals(TScriptUnit& u, const TScriptHostClass* recordset) {
  u.Declare("", "function VarToStr(const V: Variant): string;", [](TScriptCall& c) { return Variant(c.args[0].ToString()); });
  u.Declare("",
            "function kuvCall(const transname: string; const paramnames: array of string; const params: array of "
            "const; var results: variant;const TargetServer: string):Boolean;",
            [](TScriptCall& c) {
              // The arguments follow the declaration: 0 the method, 1 the parameter names, 2 their
              // values, 3 the results variable and 4 the server.
              std::vector<Variant> values;
              const bool found = KuvCallValues(c.args[0].ToString(), ArrayTexts(c.args[1]), ArrayItems(c.args[2]),
                                               values, c.args[4].ToString());
              // Writing to args[3] is what fills the script's var parameter. It happens whether or
              // not a row was found, so an earlier result does not stay behind.
              c.args[3] = VariantArrayOf(values);
              return Variant(found);
            });
  u.Declare("",
            "procedure kuvCallEx(const transname: string; const paramnames: array of string; const params: array of "
            "const; var results: TkuvRecordset;const TargetServer: string);",
            [recordset](TScriptCall& c) {
              std::shared_ptr<TkuvRecordset> result = KuvCall(c.args[0].ToString(), ArrayTexts(c.args[1]),
                                                              ArrayItems(c.args[2]), c.args[4].ToString());
              // Must come before the move in the next statement, which empties result; get() would
              // then answer null.
              c.args[3] = script::MakeScriptObject(*recordset, result.get());
              c.run.Own(std::move(result));  // the run frees it when it ends
              return Variant();
            });
}

// The order of the Declare calls below is the order in which the unit lists its texts, and the
// unit's test compares that order.
const TScriptUnit& RegisterMethodFrameUnit() {
  auto u = std::make_unique<TScriptUnit>("kuvMethodFrame");
  // Every class first, so that the declarations' types name them.
  // Classes live as long as their unit: the routines keep pointers to them.
  TScriptHostClass& dataSet = u->AddRootClass("TDataSet");
  // Naming dataSet as the base lets a script call FieldByName and FieldCount on Frame.ParamsView.
  // Both C++ types are given along with the script names.
  const TScriptHostClass& paramsView = u->AddClass<TkuvParamsView, TDataSet>("TkuvParamsView", dataSet);
  const TScriptHostClass& field = u->AddRootClass("TField");
  const TScriptHostClass& fieldDefs = u->AddRootClass("TFieldDefs");
  const TScriptHostClass& recordset = u->AddRootClass("TkuvRecordset");
  u->AddRootClass("TCustomMethodFrame");
  u->AddRootClass("TExternalFieldInfo");
  DeclareFrame(*u, &paramsView);
  DeclareFieldInfo(*u);
  DeclareDataSet(*u, &field, &fieldDefs);
  DeclareField(*u);
  DeclareRecordset(*u);
  DeclareGlobals(*u, &recordset);
  // Ownership passes to the process's script units, and the reference returned is the one
  // MethodFrameUnit keeps.
  return script::TScriptUnits::Instance().Register(std::move(u));
}

}  // namespace

const script::TScriptUnit& MethodFrameUnit() {
  // A local static is initialised once, even when threads arrive together, so the unit is
  // registered a single time. If registration raises, the next call tries again.
  static const script::TScriptUnit& unit = RegisterMethodFrameUnit();
  return unit;
}

}  // namespace kuv
