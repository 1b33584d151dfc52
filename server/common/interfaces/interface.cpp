#include "server/common/interfaces/interface.h"

#include <mutex>

#include "platform/core/stream.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_names.h"
#include "server/common/interfaces/compressed_section.h"
#include "server/common/interfaces/interface_defs_generation.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interface_record.h"
#include "server/common/interfaces/interfaces_lock.h"
#include "server/common/interfaces/intf_index.h"
#include "server/common/interfaces/library_errors.h"
#include "server/common/interfaces/library_guard.h"
#include "server/common/interfaces/merge_defs.h"
#include "server/common/interfaces/method_name.h"

namespace kuv {

namespace {

// From this format on the header and the body are compressed sections.
constexpr int kFirstCompressedFormat = 13;
// Up to this format the groups are rebuilt from the definitions' group names.
constexpr int kLastNamedGroupsFormat = 13;
// Up to this format the header keeps the Deleted flag.
constexpr int kLastHeaderDeletedFormat = 16;

// Clears a set after a failed read without counting it as changed.
void Empty(TKUVCustomSymbolDefs& defs) {
  defs.Clear();
  defs.SetCustom(false);
}

}  // namespace

TKUVInterface::TKUVInterface(TKUVInterfaceLib& library, std::string_view name, uint8_t kind)
    : library_(library), name_(name), kind_(kind) {}

TKUVInterface::~TKUVInterface() = default;

// ---- names ----

std::string TKUVInterface::ShortName() const { return NameShort(name_); }
std::string TKUVInterface::Prefix() const { return NamePrefix(name_); }
std::string TKUVInterface::FullName() const { return library_.Namespace() + "." + name_; }

// ---- values ----

void TKUVInterface::TakeEntry(const TIndexInfo& entry) {
  is_new_ = false;
  has_record_ = true;
  header_loaded_ = false;
  defs_loaded_ = false;
  script_known_ = false;
  record_pos_ = entry.RecordPos;
  deleted_ = entry.Deleted;
  link_name_ = entry.LinkName;
  version_ = entry.Version;
  link_kind_ = entry.LinkKind;
  attribute1_ = 1;
  attribute2_ = 0;
  UpdateDefSetProperties();
}

void TKUVInterface::Touch() {
  LoadHeader();
  modified_ = true;
  NoteInterfaceDefsChanged();
}

bool TKUVInterface::Modified() const {
  return modified_ || (field_defs_ && (field_defs_->Custom() || param_defs_->Custom()));
}

void TKUVInterface::StampLastUse() { last_use_ = GetTickCount(); }

bool TKUVInterface::GetDeleted() {
  if (library_.Version() <= kLastHeaderDeletedFormat) LoadHeader();
  return deleted_;
}

void TKUVInterface::SetDeleted(bool deleted) {
  Touch();
  deleted_ = deleted;
}

std::string TKUVInterface::GetCaption() {
  LoadHeader();
  return caption_;
}

void TKUVInterface::SetCaption(std::string_view caption) {
  Touch();
  caption_ = caption;
}

std::string TKUVInterface::GetScript() {
  LoadHeader();
  return script_;
}

void TKUVInterface::SetScript(std::string_view script) {
  Touch();
  script_ = script;
  script_known_ = true;
}

uint16_t TKUVInterface::GetVersion() {
  if (library_.IndexKind() == 1) LoadHeader();
  return version_;
}

void TKUVInterface::SetVersion(uint16_t version) {
  Touch();
  version_ = version;
  UpdateDefSetProperties();
}

uint8_t TKUVInterface::GetAttribute1() {
  LoadHeader();
  return attribute1_;
}

void TKUVInterface::SetAttribute1(uint8_t value) {
  Touch();
  attribute1_ = value;
}

bool TKUVInterface::Locked() {
  LoadHeader();
  return locked_;
}

void TKUVInterface::SetLocked(bool locked) {
  Touch();
  locked_ = locked;
}

std::string TKUVInterface::GetRemarks() {
  LoadHeader();
  return remarks_;
}

std::vector<std::string> TKUVInterface::GetTextLines() { return SplitLines(GetRemarks()); }

void TKUVInterface::SetRemarks(std::string_view remarks) {
  Touch();
  remarks_ = remarks;
}

uint8_t TKUVInterface::GetAttribute2() {
  LoadHeader();
  return attribute2_;
}

void TKUVInterface::SetAttribute2(uint8_t value) {
  Touch();
  attribute2_ = value;
}

std::string TKUVInterface::GetResultType() {
  LoadHeader();
  return result_type_;
}

void TKUVInterface::SetResultType(std::string_view name) {
  Touch();
  if (name == result_type_) return;
  UnregisterRefs();
  result_type_ = name;
  UpdateDefSetProperties();
  RegisterRefs();
}

// ---- definitions ----

void TKUVInterface::EnsureDefSets() {
  if (field_defs_) return;
  field_defs_ = std::make_unique<TKUVInterfaceSymbolDefs>(*this, kResultKind);
  param_defs_ = std::make_unique<TKUVInterfaceSymbolDefs>(*this, kParameterKind);
  UpdateDefSetProperties();
}

void TKUVInterface::UpdateDefSetProperties() {
  if (!field_defs_) return;
  const std::string& ns = library_.Namespace();
  for (TKUVInterfaceSymbolDefs* defs : {field_defs_.get(), param_defs_.get()}) {
    defs->SetDefVersion(version_);
    defs->SetNamespace(ns);
    defs->SetMethodKind(kind_);
    defs->SetFormatVersion(static_cast<uint16_t>(library_.Version()));
    defs->SetDefName(QualifyName(ns, name_));
    defs->SetDefCaption(ns + "." + name_);
  }
  if (!result_type_.empty()) field_defs_->SetDefCaption(result_type_);
  NoteInterfaceDefsChanged();
}

TKUVInterfaceSymbolDefs& TKUVInterface::FieldDefs() {
  LoadDefs();
  return *field_defs_;
}

TKUVInterfaceSymbolDefs& TKUVInterface::ParamDefs() {
  LoadDefs();
  return *param_defs_;
}

int TKUVInterface::FieldCount() { return FieldDefs().Count(); }

int TKUVInterface::ParamCount() { return ParamDefs().Count(); }

TKUVSymbolDef& TKUVInterface::ParamByName(std::string_view name) {
  TKUVInterfaceSymbolDefs& params = ParamDefs();
  for (int i = 0; i < params.Count(); ++i)
    if (AnsiSameText(params.GetItem(i).Name(), name)) return params.GetItem(i);
  throw TKUVInterfaceError("Parameter " + std::string(name) + " not found in " + FullName());
}

TKUVSymbolDef& TKUVInterface::NewField(std::string_view name) {
  auto def = std::make_unique<TKUVSymbolDef>(&FieldDefs(), kResultKind);
  def->SetName(name);
  TKUVSymbolDef& added = field_defs_->AddDef(std::move(def));
  is_new_ = modified_ = true;
  return added;
}

TKUVSymbolDef& TKUVInterface::NewParam(std::string_view name) {
  auto def = std::make_unique<TKUVSymbolDef>(&ParamDefs(), kParameterKind);
  def->SetName(name);
  TKUVSymbolDef& added = param_defs_->AddDef(std::move(def));
  is_new_ = modified_ = true;
  return added;
}

void TKUVInterface::ClearFields() {
  FieldDefs().Clear();
  modified_ = true;
}

void TKUVInterface::ClearParams() {
  ParamDefs().Clear();
  modified_ = true;
}

void TKUVInterface::Assign(TKUVInterface& source) {
  std::lock_guard<TCriticalSection> guard(InterfacesLock());
  SetCaption(source.GetCaption());
  SetScript(source.GetScript());
  SetVersion(source.GetVersion());
  SetKind(source.Kind());
  SetAttribute1(source.GetAttribute1());
  SetRemarks(source.GetRemarks());
  SetDeleted(source.GetDeleted());
  LoadDefs();
  field_defs_->Assign(source.FieldDefs());
  param_defs_->Assign(source.ParamDefs());
  SetAttribute2(source.GetAttribute2());
  defs_loaded_ = true;
}

// ---- reading ----

void TKUVInterface::LoadHeader() {
  TLibraryGuard guard(library_.Mutex());
  if (is_new_ || header_loaded_ || header_reading_ || library_.Loading()) return;
  // Reading the header registers references, which may read other headers
  // and come back here.
  header_reading_ = true;
  bool withScript = library_.LoadScripts();
  try {
    ApplyHeader(ReadHeaderRecord(withScript), withScript);
  } catch (...) {
    header_reading_ = false;
    throw;
  }
  header_reading_ = false;
  header_loaded_ = true;
  UnregisterRefs();
  RegisterRefs();
}

TInterfaceHeader TKUVInterface::ReadHeaderRecord(bool withScript) {
  auto stream = library_.OpenRecordStream(*this);
  TStream& in = **stream;
  if (record_pos_ < 0 || record_pos_ >= in.GetSize()) RaiseCorruptLibrary("posição de registro fora do arquivo"_w);
  in.SetPosition(record_pos_);
  int v = library_.Version();
  TInterfaceHeader header;
  if (v < kFirstCompressedFormat) {
    header = ReadInterfaceHeader(in, v, withScript);
  } else {
    ReadCompressedSection(in, library_.WorkStream(), library_.Buffers());
    header = ReadInterfaceHeader(library_.WorkStream(), v, withScript);
  }
  if (!AnsiSameText(header.Name(), name_))
    RaiseCorruptLibrary(std::string("nome do registro difere do índice: "_w) + name_);
  body_pos_ = static_cast<int32_t>(in.Position());
  return header;
}

void TKUVInterface::ApplyHeader(const TInterfaceHeader& header, bool withScript) {
  if (withScript) {
    script_ = header.Script;
    script_known_ = true;
  }
  caption_ = header.Caption;
  field_count_ = header.FieldCount;
  param_count_ = header.ParamCount;
  group_count_ = header.GroupCount;
  if (header.Version && library_.IndexKind() == 1) version_ = *header.Version;
  attribute1_ = header.Attribute1;
  locked_ = header.Locked;
  if (header.Deleted) deleted_ = *header.Deleted;
  remarks_ = header.Remarks;
  if (header.Attribute2) attribute2_ = *header.Attribute2;
  result_type_ = header.ResultType;
  UpdateDefSetProperties();
}

void TKUVInterface::LoadScript() {
  TLibraryGuard guard(library_.Mutex());
  if (script_known_ || !has_record_) return;
  script_ = ReadHeaderRecord(true).Script;
  script_known_ = true;
}

void TKUVInterface::LoadDefs() {
  TLibraryGuard guard(library_.Mutex());
  if (library_.Loading()) return;
  EnsureDefSets();
  if (is_new_ || defs_loaded_ || defs_reading_) return;
  defs_reading_ = true;
  try {
    LoadHeader();
    field_defs_->Clear();
    param_defs_->Clear();
    ReadBody();
    ApplyExtensionDefs(*this);
    if (library_.Version() <= kLastNamedGroupsFormat) {
      for (TKUVInterfaceSymbolDefs* defs : {field_defs_.get(), param_defs_.get()}) {
        defs->RebuildGroups();
        defs->RemoveUnusedGroups();
      }
    }
  } catch (...) {
    Empty(*field_defs_);
    Empty(*param_defs_);
    defs_reading_ = false;
    throw;
  }
  group_count_ = static_cast<uint16_t>(field_defs_->GroupCount() + param_defs_->GroupCount());
  field_count_ = static_cast<uint16_t>(field_defs_->Count());
  param_count_ = static_cast<uint16_t>(param_defs_->Count());
  field_defs_->SetCustom(false);
  param_defs_->SetCustom(false);
  defs_reading_ = false;
  defs_loaded_ = true;
}

void TKUVInterface::ReadBody() {
  auto stream = library_.OpenRecordStream(*this);
  TStream& in = **stream;
  if (body_pos_ < 0 || body_pos_ > in.GetSize()) RaiseCorruptLibrary("posição de registro fora do arquivo"_w);
  in.SetPosition(body_pos_);
  int v = library_.Version();
  TBodyCounts counts{group_count_, field_count_, param_count_};
  if (v < kFirstCompressedFormat) {
    ReadInterfaceBody(in, v, counts, *field_defs_, *param_defs_);
  } else {
    ReadCompressedSection(in, library_.WorkStream(), library_.Buffers());
    ReadInterfaceBody(library_.WorkStream(), v, counts, *field_defs_, *param_defs_);
  }
}

TInterfaceHeader TKUVInterface::MakeHeader() {
  EnsureDefSets();
  if (!StoresScript(kind_)) script_.clear();
  TInterfaceHeader header;
  header.LibraryPart = Prefix();
  header.MethodPart = ShortName();
  header.Script = script_;
  header.Caption = caption_;
  header.FieldCount = static_cast<uint16_t>(field_defs_->Count());
  header.ParamCount = static_cast<uint16_t>(param_defs_->Count());
  header.GroupCount = static_cast<uint16_t>(field_defs_->GroupCount() + param_defs_->GroupCount());
  header.Kind = kind_;
  header.Version = version_;
  header.Attribute1 = attribute1_;
  header.Locked = locked_;
  header.Remarks = remarks_;
  header.Attribute2 = attribute2_;
  header.ResultType = result_type_;
  return header;
}

}  // namespace kuv
