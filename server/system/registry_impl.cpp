/*
 * Keeps registry keys as entries of the user configuration store, reached with "#call" scripts on
 * the current call's context. OpenKey loads one key and its level's version stamp into memory, the
 * value and data methods work on that copy, and CloseKey writes it back when asked to save.
 * RawMode decides whether the raw text or the named values are stored. A non-empty KeyPath marks a
 * key as open, and user and group cannot change until it is closed.
 */
#include "server/system/registry_impl.h"

#include <utility>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "server/common/entry/lib_entry.h"

namespace kuv {

namespace {

constexpr const char* kRegistryValues = "values";
constexpr const char* kRegistryRoot = "quillomar\\winreg\\";

// Detach gives up the temporary's reference, so the string outlives this call and belongs to the
// caller.
void HandOut(const std::string& text, IString** value) { *value = StrToIString(text).Detach(); }

IntfPtr<IkuvCommand> ConfigCommand(const std::string& path) {
  IntfPtr<IkuvDataPool> context = KuvGetContext();
  if (!context) throw Exception("No current call: the user configuration store cannot be reached");
  IntfPtr<IkuvCommand> command = context->Command("");
  // Upper case makes load, save and delete meet the same entry however the key was spelled.
  command->SetParam("nome", UpperCaseAscii(path));
  return command;
}

[[noreturn]] void RegistryNotImplemented() { throw Exception("Not implemented"); }

// The answer is nome, valor_g, valor_s, tipo_v: a null valor_g leaves
// valor_s. The contents are blobs, which arrive as streams: FieldText reads
// their bytes.
void LoadEntry(const std::string& path, std::string& text, int32_t& type) {
  IntfPtr<IkuvCommand> command = ConfigCommand(path);
  command->Run("#call quillomar.users.carregaconf(nome=:nome)");
  command->First();
  text.clear();
  type = 0;
  if (command->Eof()) return;
  type = StrToIntDef(command->FieldText("tipo_v"), 0);
  text = command->ValueByIndex(1).IsNull() ? command->FieldText("valor_s") : command->FieldText("valor_g");
}

void StoreEntry(const std::string& path, const std::string& text, int32_t type) {
  IntfPtr<IkuvCommand> command = ConfigCommand(path);
  if (text.empty()) {
    command->Run("#call quillomar.users.excluirconf(nome=:nome)");
    return;
  }
  command->SetParam("valor_g", text);
  command->SetParam("valor_s", Variant::Null());
  command->SetParam("tipo_v", type);
  command->Run("#call quillomar.users.salvaconf(nome=:nome,valor_g=:valor_g,valor_s=:valor_s,tipo_v=:tipo_v)");
}

}  // namespace

TkuvRegistryImpl::TkuvRegistryImpl(std::string context, std::string userName, std::string groupName)
    : Context(std::move(context)), GroupName(std::move(groupName)), UserName(std::move(userName)) {}

// The path has no group or user in it, so saving one user's key re-stamps level 2 for all users.
std::string TkuvRegistryImpl::VersionKey(int32_t level) {
  return kRegistryRoot + std::to_string(level) + "\\_version";
}

std::string TkuvRegistryImpl::NowStamp() {
  std::string text = FloatToStr(Now());
  // FloatToStr writes the separator in force; a stamp of 45000,5 is stored as 45000.5.
  if (size_t at = text.find(DecimalSeparator()); at != std::string::npos) text[at] = '.';
  return text;
}

TkuvRegistryImpl::TStoredKey TkuvRegistryImpl::ReadAreaKey(int32_t level, const std::string& areaKey) {
  TStoredKey key;
  LoadEntry(AreaPath(level, areaKey), key.Text, key.Type);
  int32_t versionType = 0;
  LoadEntry(VersionKey(level), key.Version, versionType);
  return key;
}

void TkuvRegistryImpl::WriteAreaKey(int32_t level, const std::string& areaKey, const std::string& text,
                                    int32_t type) {
  // The key goes first: if storing it throws, the level keeps its old stamp.
  StoreEntry(AreaPath(level, areaKey), text, type);
  StoreEntry(VersionKey(level), NowStamp(), 0);
}

std::string TkuvRegistryImpl::AreaPath(int32_t level, const std::string& areaKey) const {
  // At level 2, group G and user U with area key app\cfg give 2\G\U\app\cfg below the root, so the
  // same user has separate keys under each group.
  std::string part = level == 0 ? std::string("tm") : level == 1 ? GroupName : GroupName + "\\" + UserName;
  return kRegistryRoot + std::to_string(level) + "\\" + part + "\\" + areaKey;
}

void TkuvRegistryImpl::OpenKey(int32_t level, const char* key) {
  // Other levels must stop here, because AreaPath would treat them as the user's.
  if (level < 0 || level > 2) throw Exception("KuvRegistry level must me 0(app), 1(group) or 2(user)");
  std::string areaKey = Context + "\\" + (key ? key : "");
  TStoredKey stored = ReadAreaKey(level, areaKey);
  // Only a complete read changes the registry's state.
  Level = level;
  KeyPath = AreaPath(level, areaKey);
  AreaKey = std::move(areaKey);
  // Only structured text is parsed; GetData then answers an empty text until SetData is called.
  if (stored.Type != 1) {
    KeyValues.LoadFromString(stored.Text);
    stored.Text.clear();
  }
  RawText = std::move(stored.Text);
  Version = std::move(stored.Version);
  RawMode = 0;  // the version entry is stored structured: 0 after every open
}

void TkuvRegistryImpl::ClearValues() { KeyValues.Clear(); }

void TkuvRegistryImpl::SetData(IString* value) {
  // The last of SetData and WriteValue decides what CloseKey stores: the raw text after this one,
  // the named values after WriteValue.
  RawMode = 1;
  RawText = IStringToStr(value);
}

void TkuvRegistryImpl::GetData(IString** value) { HandOut(RawText, value); }

void TkuvRegistryImpl::WriteValue(const char* name, IString* value) {
  RawMode = 0;
  KeyValues.WriteValue(kRegistryValues, name ? name : "", IStringToStr(value));
}

void TkuvRegistryImpl::ReadValue(const char* name, IString** value) {
  HandOut(KeyValues.ReadValue(kRegistryValues, name ? name : "", ""), value);
}

bool TkuvRegistryImpl::ValueExists(const char* name) {
  return KeyValues.ValueExists(kRegistryValues, name ? name : "");
}

void TkuvRegistryImpl::CloseKey(bool save) {
  std::string text = RawText;
  if (RawMode == 0) KeyValues.SaveToString(text);
  // A failing store throws before the lines below, so the key stays open.
  if (save) WriteAreaKey(Level, AreaKey, text, RawMode);
  RawText.clear();
  KeyPath.clear();
  AreaKey.clear();
}

void TkuvRegistryImpl::GetKeyName(IString** value) { HandOut(KeyPath, value); }
void TkuvRegistryImpl::GetAppName(IString** value) { HandOut(Context, value); }
void TkuvRegistryImpl::GetUser(IString** value) { HandOut(UserName, value); }
void TkuvRegistryImpl::GetGroup(IString** value) { HandOut(GroupName, value); }
void TkuvRegistryImpl::GetVersion(IString** value) { HandOut(Version, value); }

void TkuvRegistryImpl::SaveToStream(IStream*) { RegistryNotImplemented(); }
void TkuvRegistryImpl::LoadFromStream(IStream*) { RegistryNotImplemented(); }
void TkuvRegistryImpl::GetRoot(IInterface**) { RegistryNotImplemented(); }
void TkuvRegistryImpl::CreateChild(IRegistry**) { RegistryNotImplemented(); }

void TkuvRegistryImpl::CheckNoKeyOpen() const {
  // WriteAreaKey builds the path anew from the current group and user, so a change while a key is
  // open would save it in another area than it was read from.
  if (!KeyPath.empty()) throw Exception("Invalid registry operation .A key is open.");
}

void TkuvRegistryImpl::SetUser(const char* name) {
  CheckNoKeyOpen();
  UserName = name ? name : "";
}

void TkuvRegistryImpl::SetGroup(const char* name) {
  CheckNoKeyOpen();
  GroupName = name ? name : "";
}

}  // namespace kuv
