#include "server/common/defs/custom_symbol_defs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/defs_stream_io.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/defs/symbol_defs_chunk.h"

namespace kuv {

namespace {

// A set's name index starts small (most sets hold a few definitions, and
// calls make several) and is built again, twice as large, once it holds
// more names than buckets.
constexpr int kFewestIndexed = 8;

std::string IndexKey(std::string_view name) { return AnsiUpperCase(name); }

void* PositionData(int position) { return reinterpret_cast<void*>(static_cast<uintptr_t>(position)); }
int DataPosition(void* data) { return static_cast<int>(reinterpret_cast<uintptr_t>(data)); }

[[noreturn]] void RaiseListIndex(int index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

uint64_t TKUVCustomSymbolDefs::NewStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

TKUVCustomSymbolDefs::TKUVCustomSymbolDefs() = default;

TKUVCustomSymbolDefs::TKUVCustomSymbolDefs(uint8_t kind) : kind_(kind), custom_(false) {}

TKUVCustomSymbolDefs::~TKUVCustomSymbolDefs() { ClearSymbols(); }

TKUVSymbolDef& TKUVCustomSymbolDefs::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return *symbols_[static_cast<size_t>(index)];
}

int TKUVCustomSymbolDefs::IndexOf(std::string_view name) const {
  if (!name_index_) RebuildIndex();
  void* data = nullptr;
  return name_index_->Find(IndexKey(name), data) ? DataPosition(data) : -1;
}

TKUVSymbolDef& TKUVCustomSymbolDefs::SymbolByName(std::string_view name) const {
  int i = IndexOf(name);
  if (i < 0) throw Exception(std::string("Símbolo "_w) + std::string(name) + std::string(" não encontrado"_w));
  return *symbols_[static_cast<size_t>(i)];
}

TKUVSymbolDef& TKUVCustomSymbolDefs::AddSymbol(std::string_view name) {
  auto def = std::make_unique<TKUVSymbolDef>(this, kParameterKind);
  def->name_ = name;
  return AddDef(std::move(def));
}

TKUVSymbolDef& TKUVCustomSymbolDefs::AddDef(std::unique_ptr<TKUVSymbolDef> def) {
  // An index dropped after a rename must cover the earlier definitions
  // before the new name is checked against it.
  if (!name_index_) RebuildIndex();
  else if (static_cast<uint32_t>(name_index_->Count()) >= name_index_->BucketCount())
    IndexAll(2 * Count(), name_index_->Duplicates());
  name_index_->Add(IndexKey(def->name_), PositionData(Count()));  // raises before anything changes
  symbols_.push_back(std::move(def));
  custom_ = true;
  NoteChange();
  return *symbols_.back();
}

void TKUVCustomSymbolDefs::RemoveSymbol(std::string_view name) {
  TKUVSymbolDef& def = SymbolByName(name);
  int position = PositionOf(&def);
  bool wasLast = position == Count() - 1;
  std::string key = IndexKey(def.name_);
  symbols_.erase(symbols_.begin() + position);
  if (name_index_) {
    // The index entry belongs to this definition unless its name repeated an earlier one.
    void* data = nullptr;
    if (wasLast && name_index_->Find(key, data) && DataPosition(data) == position)
      name_index_->Remove(key);
    else
      RebuildIndex();
  }
  RecomputeOffsets();
  NoteChange();
}

TKUVGroupDef& TKUVCustomSymbolDefs::GetGroup(int index) const {
  if (index < 0 || index >= GroupCount()) RaiseListIndex(index);
  return *groups_[static_cast<size_t>(index)];
}

int TKUVCustomSymbolDefs::GroupIndex(std::string_view name) const {
  for (int i = 0; i < GroupCount(); ++i)
    if (AnsiSameText(groups_[static_cast<size_t>(i)]->Name, name)) return i;
  return -1;
}

TKUVGroupDef* TKUVCustomSymbolDefs::FindGroup(std::string_view name) const {
  int i = GroupIndex(name);
  return i < 0 ? nullptr : groups_[static_cast<size_t>(i)].get();
}

TKUVGroupDef& TKUVCustomSymbolDefs::GroupByName(std::string_view name) const {
  TKUVGroupDef* group = FindGroup(name);
  if (group == nullptr) throw TKUVInterfaceError("Group " + std::string(name) + " not found in " + def_name_);
  return *group;
}

TKUVGroupDef& TKUVCustomSymbolDefs::AddGroup(uint8_t kind) {
  auto group = std::make_unique<TKUVGroupDef>();
  group->Kind = kind;
  group->Created = true;
  groups_.push_back(std::move(group));
  return *groups_.back();
}

void TKUVCustomSymbolDefs::RebuildGroups() {
  for (auto& def : symbols_) {
    std::string name = def->NameForGroups();
    TKUVGroupDef* group = FindGroup(name);
    if (group == nullptr) {
      group = &AddGroup(def->kind_);
      group->Name = name;
    }
    def->group_ = group;
  }
  NoteChange();
}

void TKUVCustomSymbolDefs::RemoveUnusedGroups() {
  auto unused = [this](const std::unique_ptr<TKUVGroupDef>& group) {
    return std::none_of(symbols_.begin(), symbols_.end(),
                        [&group](const auto& def) { return AnsiSameText(def->GetGroupName(), group->Name); });
  };
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(), unused), groups_.end());
  NoteChange();
}

void TKUVCustomSymbolDefs::Clear() {
  ClearSymbols();
  ClearGroups();
  custom_ = true;
  NoteChange();
}

void TKUVCustomSymbolDefs::ClearSymbols() {
  DropIndex();
  symbols_.clear();
}

void TKUVCustomSymbolDefs::ClearGroups() {
  for (auto& def : symbols_) def->group_ = nullptr;
  groups_.clear();
}

void TKUVCustomSymbolDefs::RecomputeOffsets() {
  int64_t total = 0;
  for (auto& def : symbols_) {
    def->offset_ = static_cast<int32_t>(total);
    total += def->StorageSize();
  }
  NoteChange();
}

void TKUVCustomSymbolDefs::BuildIndex(int buckets, THashDuplicates duplicates) const {
  name_index_ = std::make_unique<THashList>(buckets, kFewestIndexed);
  name_index_->SetCompareMode(THashCompare::IgnoreCase);
  name_index_->SetDuplicates(duplicates);
}

bool TKUVCustomSymbolDefs::IndexName(const TKUVSymbolDef& def, int position) const {
  std::string key = IndexKey(def.name_);
  if (name_index_->Contains(key)) return false;
  name_index_->Add(key, PositionData(position));
  return true;
}

void TKUVCustomSymbolDefs::RebuildIndex() const { IndexAll(Count(), THashDuplicates::Error); }

void TKUVCustomSymbolDefs::IndexAll(int buckets, THashDuplicates duplicates) const {
  BuildIndex(buckets, duplicates);
  for (int i = 0; i < Count(); ++i)
    if (!IndexName(*symbols_[static_cast<size_t>(i)], i))
      OutputDebugString("Detected duplicated item " + symbols_[static_cast<size_t>(i)]->name_ + " in " + def_name_);
}

int TKUVCustomSymbolDefs::PositionOf(const TKUVSymbolDef* def) const {
  auto it = std::find_if(symbols_.begin(), symbols_.end(), [def](const auto& p) { return p.get() == def; });
  return it == symbols_.end() ? -1 : static_cast<int>(it - symbols_.begin());
}

void TKUVCustomSymbolDefs::Assign(const TKUVCustomSymbolDefs& source) {
  if (&source == this) return;
  Clear();
  groups_.reserve(source.groups_.size());
  symbols_.reserve(source.symbols_.size());
  namespace_ = source.GetNamespace();
  def_name_ = source.GetName();
  def_version_ = source.GetVersion();
  method_kind_ = source.GetMethodKind();
  if (kind_ == kFreeKind) kind_ = source.GetKind();
  def_caption_ = source.GetCaption();
  for (const auto& sourceGroup : source.groups_) AddGroup(kind_).Assign(*sourceGroup);
  // A copy takes every definition; a repeated name keeps its first one in the index.
  BuildIndex(source.Count(), THashDuplicates::Ignore);
  int64_t total = 0;
  for (const auto& sourceDef : source.symbols_) {
    auto def = std::make_unique<TKUVSymbolDef>(this, kind_);
    def->Assign(*sourceDef, true);
    def->offset_ = static_cast<int32_t>(total);
    total += def->StorageSize();
    name_index_->Add(IndexKey(def->name_), PositionData(Count()));
    symbols_.push_back(std::move(def));
  }
  custom_ = source.custom_;
  NoteChange();
}

void TKUVCustomSymbolDefs::CompleteFrom(const TKUVCustomSymbolDefs& full) {
  for (const auto& def : symbols_) {
    const int at = full.IndexOf(def->Name());
    if (at < 0) continue;
    const TKUVSymbolDef& known = full.GetItem(at);
    if (known.DataType() != def->DataType()) continue;
    def->AssignFullAttributes(known);
    if (def->NestedDefs() && known.NestedDefs()) def->NestedDefs()->CompleteFrom(*known.NestedDefs());
  }
}

void TKUVCustomSymbolDefs::SaveToStream(TStream& stream, bool compact, int level) const {
  TDefsStreamWriter out;
  TSymbolDefsChunk::Write(out, *this, compact, level);
  out.Flush(stream);
}

void TKUVCustomSymbolDefs::LoadFromStream(TStream& stream, bool force, int level) {
  TDefsStreamReader in(stream);
  TSymbolDefsChunk::Read(in, *this, force, level);
  NoteChange();
}

}  // namespace kuv
