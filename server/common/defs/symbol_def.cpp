#include "server/common/defs/symbol_def.h"

#include "platform/text/ansi_case.h"
#include "server/common/defs/custom_symbol_defs.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/defs/symbol_names.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

namespace {

// Sentence mode of the caption macros.
constexpr int kCaptionSentence = 0;

}  // namespace

TKUVSymbolDef::TKUVSymbolDef(TKUVCustomSymbolDefs* owner, uint8_t kind) : owner_(owner), kind_(kind) {}

TKUVSymbolDef::~TKUVSymbolDef() = default;

void TKUVSymbolDef::Assign(const TKUVSymbolDef& source, bool copyName) {
  if (&source == this) return;
  if (copyName) {
    name_ = source.name_;
    if (owner_ != nullptr) owner_->Restamp();
  }
  data_type_ = source.data_type_;
  size_ = source.size_;
  Flags = source.Flags;
  decimals_ = source.decimals_;
  SetTypeName(source.type_name_);
  Expression = source.Expression;
  MeasureKind = source.MeasureKind;
  OriginName = source.OriginName;
  if (source.record_defs_) {
    if (!record_defs_) record_defs_ = std::make_unique<TKUVSymbolDefs>();
    record_defs_->Assign(*source.record_defs_);
  } else {
    record_defs_.reset();
  }
  ExtensionName = source.ExtensionName;
  AssignFullAttributes(source);
}

void TKUVSymbolDef::AssignFullAttributes(const TKUVSymbolDef& source) {
  if (&source == this) return;
  alias_ = source.alias_;
  Mask = source.Mask;
  SetGroupName(source.GetGroupName());
  SetGroupStyle(source.GetGroupStyle());
  LookupSource = source.LookupSource;
  LookupKey = source.LookupKey;
  LookupDisplay = source.LookupDisplay;
  LookupCode = source.LookupCode;
  Order = source.Order;
  caption_ = source.caption_;
  DefaultExpression = source.DefaultExpression;
  Constraint = source.Constraint;
  EditorKind = source.EditorKind;
  AuxText = source.AuxText;
  Hint = source.Hint;
  EnabledExpression = source.EnabledExpression;
  LookupFilter = source.LookupFilter;
  CubeRole = source.CubeRole;
}

void TKUVSymbolDef::AssignFrom(const TKUVSymbolDef& source, bool copyName) {
  Assign(source, copyName);
  if (owner_ != nullptr) {
    owner_->RecomputeOffsets();
    owner_->RebuildIndex();
  }
}

TKUVSymbolDefs& TKUVSymbolDef::RecordDefs() {
  if (data_type_ != kTypeRecord) throw TKUVInterfaceError("This field is not of RECORD TYPE");
  if (record_defs_) return *record_defs_;
  if (type_name_.empty()) {
    record_defs_ = std::make_unique<TKUVSymbolDefs>();
    return *record_defs_;
  }
  try {
    record_defs_ = TKUVSymbolDefs::CreateForInterface(type_name_, kParameterKind, true);
  } catch (Exception& e) {
    e.PrefixMessage("Erro lendo estrutura do campo " + name_ + " em " + (owner_ ? owner_->GetName() : "") + ":");
    throw;
  }
  return *record_defs_;
}

TKUVSymbolDefs* TKUVSymbolDef::LookupDefs() {
  if (!lookup_defs_ && !LookupSource.empty()) {
    std::string fullName = owner_ ? owner_->GetNamespace() + "." + LookupSource : LookupSource;
    lookup_defs_ = TKUVSymbolDefs::CreateForInterface(fullName, kParameterKind, true);
  }
  return lookup_defs_.get();
}

std::string TKUVSymbolDef::GetCaption() const {
  if (!caption_.empty()) return ExpandMacroCaption(caption_, kCaptionSentence);
  return NameToCaption(GetAlias());
}

void TKUVSymbolDef::SetCaption(std::string_view text) {
  if (text.empty() || AnsiSameText(text, NameToCaption(name_)))
    caption_.clear();
  else
    caption_ = ExpandMacroCaption(text, kCaptionSentence);
}

std::string TKUVSymbolDef::GetGroupName() const {
  if (owner_ == nullptr) return group_name_;
  return group_ ? group_->Name : std::string();
}

void TKUVSymbolDef::SetGroupName(std::string_view name) {
  if (name == kDefaultGroupName) name = {};
  group_name_ = name;
  if (owner_ == nullptr) {
    group_ = nullptr;
    return;
  }
  group_ = owner_->FindGroup(name);
  if (group_ == nullptr) {
    group_ = &owner_->AddGroup(kind_);
    group_->Name = name;
  }
}

uint8_t TKUVSymbolDef::GetGroupStyle() const {
  if (owner_ == nullptr) return group_style_;
  return group_ ? group_->Style : 0;
}

void TKUVSymbolDef::SetGroupStyle(uint8_t style) {
  if (owner_ == nullptr)
    group_style_ = style;
  else if (group_ != nullptr)
    group_->Style = style;
}

void TKUVSymbolDef::SetName(std::string_view name) {
  name_ = name;
  if (owner_ != nullptr) {
    owner_->DropIndex();
    owner_->NoteChange();
  }
}

void TKUVSymbolDef::SetTypeName(std::string_view name) {
  if (name == type_name_) return;
  record_defs_.reset();
  type_name_ = name;
  if (owner_ != nullptr) owner_->Restamp();
}

void TKUVSymbolDef::SetDataType(char letter) {
  data_type_ = letter;
  if (letter == kTypeAutoInc) Flags |= kSymbolAutoIncrement;
  RecomputeOwnerOffsets();
}

void TKUVSymbolDef::SetSize(uint16_t size) {
  size_ = size;
  RecomputeOwnerOffsets();
}

void TKUVSymbolDef::SetDecimals(uint8_t decimals) {
  decimals_ = decimals;
  RecomputeOwnerOffsets();
}

int16_t TKUVSymbolDef::Index() const { return owner_ ? static_cast<int16_t>(owner_->PositionOf(this)) : -1; }

bool TKUVSymbolDef::IsExtensionField() const {
  return !ExtensionName.empty() ||
         (data_type_ == kTypeRecord && (Flags & kSymbolKey) != 0 && std::string_view(name_).starts_with("_EXT_"));
}

const std::string& TKUVSymbolDef::NameForGroups() const { return group_ ? group_->Name : group_name_; }

void TKUVSymbolDef::RecomputeOwnerOffsets() {
  if (owner_ != nullptr) owner_->RecomputeOffsets();
}

}  // namespace kuv
