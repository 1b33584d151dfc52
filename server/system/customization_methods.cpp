/*
 * Loads and saves how a method's parameters and result fields are shown, and reads or writes
 * single registry keys. Load and save build a TMethodViewCustomizer through SessionCustomizer,
 * which checks access before it opens a registry for a user and group. They then handle the item
 * set twice, first the parameters and then, under the result subkey, the fields; items travel as
 * rowsets between client and view. The key methods skip the view and use the registry directly
 * with the session's names.
 */
#include "server/system/customization_methods.h"

#include <memory>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/system/caller_rights.h"
#include "server/system/host_routines.h"
#include "server/system/method_view_customizer.h"
#include "server/system/registry_impl.h"

namespace kuv {

namespace {

// Set on the view between the two passes, so fields are kept apart from the parameters of the same
// method.
constexpr const char* kResultSubKey = "\\RESULTSET";

// The identity comes from the session; another user's or group's name, and
// the shared levels, are for ADMIN only.
std::unique_ptr<TMethodViewCustomizer> SessionCustomizer(IkuvInput* in, int saveLevel) {
  std::string user = in->Text("username"), group = in->Text("groupname");
  // Checks the names as they were asked for, before the session's names fill the empty ones; an
  // empty name therefore means the caller's own.
  CheckCustomizationAccess(in, user, group, saveLevel);
  if (user.empty()) user = in->UserName();
  if (group.empty()) group = in->GroupName();
  auto view = std::make_unique<TMethodViewCustomizer>();
  view->SetRegistry(IntfPtr<IRegistry>(new TkuvRegistryImpl(in->Text("context"), user, group)));
  const Variant name = in->Value("name");
  if (name.IsNull()) throw Exception("Invalid variant type conversion");
  view->SetMethodName(name.ToString());
  return view;
}

void FillCustomizationRows(const TMethodViewCustomizer& view, IkuvWriteData& rows) {
  for (int i = 0; i < view.Count(); ++i) {
    const TKUVCItem& item = view.GetItem(i);
    // An item with no flag set is left out of the answer, so the rowset may have fewer rows than
    // the view has items.
    if (item.Flags == 0) continue;
    rows.Append();
    // The field names here must match those in ReadCustomizationRows, as a client sends back rows
    // of the same shape.
    rows.SetField("useds", static_cast<int32_t>(item.Flags));
    rows.SetField("name", item.Name);
    rows.SetField("label", item.FieldLabel);
    rows.SetField("default", item.DefaultValue);
    rows.SetField("visible", item.Visible);
    rows.SetField("notnull", item.NotNull);
    rows.SetField("readonly", item.ReadOnly);
    rows.SetField("groupName", item.GroupName);
    rows.SetField("order", item.Order);
    rows.SetField("displayWidth", item.DisplayWidth);
    rows.SetField("crossTabAttr", item.CrossTab);
    rows.SetField("lookupList", item.LookupList);
    rows.SetField("sourceExpression", item.SourceExpression);
    rows.Post();
  }
}


// Texts go through FieldText: long ones arrive as streams, and an empty text
// (which a recordset keeps as null) reads as empty.
void ReadCustomizationRows(IkuvData& rows, TMethodViewCustomizer& view) {
  // Reads from the current row on without going to the first, so the rowset must arrive standing
  // there.
  for (; !rows.Eof(); rows.Next()) {
    auto item = std::make_unique<TKUVCItem>();
    item->Name = rows.FieldText("name");
    // Flags has 16 bits, so higher bits of the number are dropped: 65537 would be read as 1.
    item->Flags = static_cast<uint16_t>(rows.Value("useds").ToInt());
    item->FieldLabel = rows.FieldText("label");
    item->DefaultValue = rows.FieldText("default");
    item->Visible = rows.Value("visible").ToBool();
    item->NotNull = rows.Value("notnull").ToBool();
    item->ReadOnly = rows.Value("readonly").ToBool();
    item->GroupName = rows.FieldText("groupName");
    item->Order = rows.Value("order").ToInt();
    item->DisplayWidth = rows.Value("displayWidth").ToInt();
    item->CrossTab = rows.Value("crossTabAttr").ToInt();
    item->LookupList = rows.FieldText("lookupList");
    item->SourceExpression = rows.FieldText("sourceExpression");
    // The view takes ownership; item is empty afterwards.
    view.AddItem(std::move(item));
  }
}

void AnswerItems(const TMethodViewCustomizer& view, const char* field, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvWriteData> rows = context->NewRowset(kCustomItemType, nullptr);
  FillCustomizationRows(view, *rows);
  out->SetNestedRowset(field, rows.get());
}

void SaveItems(IkuvInput* in, const char* field, TMethodViewCustomizer& view) {
  IntfPtr<IkuvData> rows = in->Rowset(field);
  ReadCustomizationRows(*rows, view);
  view.Save();
}

// The level and the area key asked for; a key that names no key, or steps
// up out of its area, is refused.
struct TAskedKey {
  int32_t Level;
  std::string AreaKey;
};

TAskedKey AskedKey(IkuvInput* in) {
  const Variant level = in->Value("level");
  // A missing level becomes -1, so the range test below refuses it instead of reading it as 0, the
  // application level.
  TAskedKey key{HasValue(level) ? level.ToInt() : -1, in->Text("key")};
  if (key.Level < 0 || key.Level > 2) throw Exception("KuvRegistry level must me 0(app), 1(group) or 2(user)");
  const std::string elements = "\\" + key.AreaKey + "\\";
  if (key.AreaKey.empty() || elements.find("\\..\\") != std::string::npos)
    throw Exception(std::string("Chave de personalização inválida: "_w) + key.AreaKey);
  return key;
}

}  // namespace

// An administrator passes at once. Others may name only themselves and their own group, compared
// ignoring case, and may not save at level 0 or 1; level 2 passes, and so does -1, which a load
// hands in because it saves nothing.
void CheckCustomizationAccess(IkuvInput* in, const std::string& userName, const std::string& groupName,
                              int saveLevel) {
  if (CallerIsAdmin(in)) return;
  const bool otherUser = !userName.empty() && !AnsiSameText(userName, in->UserName());
  const bool otherGroup = !groupName.empty() && !SameGroupName(groupName, in->GroupName());
  if (otherUser || otherGroup || saveLevel == 0 || saveLevel == 1)
    throw Exception(std::string("Acesso negado: personalização de outro usuário ou nível exige o grupo ADMIN"_w));
}

void IntfCustLoad(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  // Reading passes -1, so a caller may load a shared level that only an administrator may save.
  std::unique_ptr<TMethodViewCustomizer> view = SessionCustomizer(in, -1);
  view->SortByOrder = false;
  const Variant level = in->Value("level");
  // Only a request that names a level sets mode and level; otherwise the view keeps its defaults.
  if (HasValue(level)) {
    view->SetMode(1);
    view->SetLevel(level.ToInt());
  }
  view->SetParamsMode(true);
  view->Load();
  out->NewRow();
  // Taken after the first Load and before the second, so the answered version is the one the
  // parameters' load left in the view.
  out->SetValue("version", view->Versions);
  AnswerItems(*view, "params", out, context);
  view->SubKey = kResultSubKey;
  view->SetParamsMode(false);
  view->Load();
  AnswerItems(*view, "fields", out, context);
}

void IntfCustSave(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  // Read before the view is built, because the access check inside SessionCustomizer depends on
  // the level to be saved.
  const int32_t level = in->Value("level").ToInt();
  std::unique_ptr<TMethodViewCustomizer> view = SessionCustomizer(in, level);
  view->SetMode(2);
  view->SetLevel(level);
  view->SetParamsMode(true);
  SaveItems(in, "params", *view);
  // Must follow the parameters' SaveItems; set earlier, it would apply to their save as well.
  view->SubKey = kResultSubKey;
  view->SetParamsMode(false);
  SaveItems(in, "fields", *view);
}

void IntfCustReadKey(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const TAskedKey key = AskedKey(in);
  // User and group come from the session alone; no input can name another user here.
  TkuvRegistryImpl registry("", in->UserName(), in->GroupName());
  const TkuvRegistryImpl::TStoredKey stored = registry.ReadAreaKey(key.Level, key.AreaKey);
  out->NewRow();
  out->SetValue("text", stored.Text);
  out->SetValue("type", stored.Type);
  out->SetValue("version", stored.Version);
}

void IntfCustWriteKey(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  const TAskedKey key = AskedKey(in);
  // Both names are empty, so the level alone decides: any caller may write at level 2, but only an
  // administrator at 0 or 1.
  CheckCustomizationAccess(in, "", "", key.Level);
  const Variant type = in->Value("type");
  TkuvRegistryImpl registry("", in->UserName(), in->GroupName());
  // A missing type is written as 0.
  registry.WriteAreaKey(key.Level, key.AreaKey, in->Text("text"), HasValue(type) ? type.ToInt() : 0);
}

void IntfCustGetVersion(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  TMethodViewCustomizer view;
  // Empty context, user and group with a fixed method name: the input is not used, so the version
  // asked for doesn't depend on who calls.
  view.SetRegistry(IntfPtr<IRegistry>(new TkuvRegistryImpl("", "", "")));
  view.SetMethodName("kuvsystem.internaltypes.void");
  view.SetMode(0);
  view.SetParamsMode(true);
  // Versions is read only after this load, as in IntfCustLoad; the loaded items themselves are not
  // answered.
  view.Load();
  out->NewRow();
  out->SetValue("version", view.Versions);
}

}  // namespace kuv
