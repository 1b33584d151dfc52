#pragma once
// TKUVCustomSymbolDefs: an ordered set of field or parameter definitions
// with their display groups, and its byte form (the symbol-definition chunk,
// symbol_defs_chunk.h). The free-standing set is TKUVSymbolDefs; the set of
// one method interface derives from this base and answers the virtual
// getters from its interface.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/common/defs/group_def.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/hash/hash_list.h"
#include "server/common/hash/object.h"

namespace kuv {

class TStream;

// The byte layout a new set is written in (the two digits of "PRN37").
constexpr uint16_t kCurrentFormatVersion = 37;

class TKUVCustomSymbolDefs : public TObject {
 public:
  // Empty, Kind 2 (free-standing), FormatVersion 37, Custom.
  TKUVCustomSymbolDefs();
  // As above with the given Kind, not Custom.
  explicit TKUVCustomSymbolDefs(uint8_t kind);
  ~TKUVCustomSymbolDefs() override;
  TKUVCustomSymbolDefs(const TKUVCustomSymbolDefs&) = delete;
  TKUVCustomSymbolDefs& operator=(const TKUVCustomSymbolDefs&) = delete;

  virtual std::string GetName() const { return def_name_; }
  virtual std::string GetNamespace() const { return namespace_; }
  virtual uint16_t GetVersion() const { return def_version_; }
  virtual uint8_t GetMethodKind() const { return method_kind_; }
  virtual std::string GetCaption() const { return def_caption_; }
  virtual uint8_t GetKind() const { return kind_; }

  int Count() const { return static_cast<int>(symbols_.size()); }
  TKUVSymbolDef& GetItem(int index) const;
  // Position of the definition with that name (case-insensitive); -1 when absent.
  int IndexOf(std::string_view name) const;
  // Raises "Símbolo <name> não encontrado" when absent.
  TKUVSymbolDef& SymbolByName(std::string_view name) const;
  // A new parameter definition (Kind 1) of that name, appended by AddDef.
  TKUVSymbolDef& AddSymbol(std::string_view name);
  // Appends a definition made for this set. A name already in the name
  // index raises "Duplicated item: " + the upper-cased name and leaves the
  // set unchanged (an index built by Assign keeps the first and takes both).
  TKUVSymbolDef& AddDef(std::unique_ptr<TKUVSymbolDef> def);
  // Frees the definition of that name (SymbolByName's error when absent);
  // its group stays.
  void RemoveSymbol(std::string_view name);

  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TKUVGroupDef& GetGroup(int index) const;
  // First group whose name equals name case-insensitively; -1 when none.
  int GroupIndex(std::string_view name) const;
  TKUVGroupDef* FindGroup(std::string_view name) const;
  // Raises the interface error "Group <name> not found in <DefName>".
  TKUVGroupDef& GroupByName(std::string_view name) const;
  TKUVGroupDef& AddGroup(uint8_t kind);
  // Files every definition under the group of its group name, creating
  // missing groups.
  void RebuildGroups();
  void RemoveUnusedGroups();

  // Frees all definitions and groups; Custom.
  void Clear();
  void RecomputeOffsets();
  // Index of upper-cased names; a repeated name keeps its first definition
  // and is reported on the debugger output.
  void RebuildIndex() const;
  // Replaces the content with a copy of source.
  void Assign(const TKUVCustomSymbolDefs& source);

  // Gives every definition of this set the attributes that compact records
  // leave out from the definition of the same name and type letter in full,
  // down the nested layouts of record fields; the rest stays as it is.
  void CompleteFrom(const TKUVCustomSymbolDefs& full);

  // The symbol-definition chunk: compact records hold only the fields a
  // recordset needs; level 2 and above carry nested record layouts.
  void SaveToStream(TStream& stream, bool compact, int level) const;
  // Reads a chunk. Without force, a chunk of the same namespace, version and
  // kind as a set that has definitions is read only up to its Kind byte.
  void LoadFromStream(TStream& stream, bool force, int level);

  const std::string& Namespace() const { return namespace_; }
  void SetNamespace(std::string_view s) { namespace_ = s; }
  const std::string& DefName() const { return def_name_; }
  void SetDefName(std::string_view s) { def_name_ = s; }
  uint8_t Kind() const { return kind_; }
  void SetKind(uint8_t kind) { kind_ = kind; }
  uint16_t DefVersion() const { return def_version_; }
  void SetDefVersion(uint16_t v) { def_version_ = v; }
  uint8_t MethodKind() const { return method_kind_; }
  void SetMethodKind(uint8_t kind) { method_kind_ = kind; }
  // False while the set is an unchanged copy of an interface's definitions.
  bool Custom() const { return custom_; }
  void SetCustom(bool custom) { custom_ = custom; }
  const std::string& DefCaption() const { return def_caption_; }
  void SetDefCaption(std::string_view s) { def_caption_ = s; }
  uint16_t FormatVersion() const { return format_version_; }
  void SetFormatVersion(uint16_t v) { format_version_ = v; }
  // Unique in the process to this set as it stands: a new one after every
  // change of its list, order, names, type names or sizes. What was looked
  // up in the set holds as long as the stamp does.
  uint64_t Stamp() const { return stamp_; }

 private:
  friend class TKUVSymbolDef;
  friend class TSymbolDefsChunk;

  // Called after every change of the definitions' list, order, names or
  // sizes (the sets of method interfaces tell the interface registry).
  virtual void Changed() {}
  void NoteChange() {
    Restamp();
    Changed();
  }
  void Restamp() { stamp_ = NewStamp(); }
  static uint64_t NewStamp();
  void ClearSymbols();
  void ClearGroups();
  void DropIndex() const { name_index_.reset(); }
  void BuildIndex(int buckets, THashDuplicates duplicates) const;
  // A new index of every definition (the first of a repeated name).
  void IndexAll(int buckets, THashDuplicates duplicates) const;
  // Enters the definition at position in the index; false for a name
  // already there.
  bool IndexName(const TKUVSymbolDef& def, int position) const;
  int PositionOf(const TKUVSymbolDef* def) const;

  std::vector<std::unique_ptr<TKUVGroupDef>> groups_;
  std::vector<std::unique_ptr<TKUVSymbolDef>> symbols_;
  // Upper-cased name -> list position; built on demand.
  mutable std::unique_ptr<THashList> name_index_;
  std::string namespace_;
  std::string def_name_;
  uint8_t kind_ = kFreeKind;
  uint16_t def_version_ = 0;
  uint8_t method_kind_ = 0;
  bool custom_ = true;
  std::string def_caption_;
  uint16_t format_version_ = kCurrentFormatVersion;
  uint64_t stamp_ = NewStamp();
};

}  // namespace kuv
