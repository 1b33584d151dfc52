#pragma once
// TKUVSymbolDef: one field or parameter definition (a "symbol") of a
// definition set, or a standalone one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/common/defs/field_type.h"
#include "server/common/hash/object.h"

namespace kuv {

class TKUVCustomSymbolDefs;
class TKUVSymbolDefs;
class TKUVGroupDef;

// Flags bits with a fixed meaning; every other bit is carried unchanged.
constexpr uint16_t kSymbolVisible = 0x0001;
constexpr uint16_t kSymbolKey = 0x0002;  // lookup parameters of this name are filled from the edited record
constexpr uint16_t kSymbolRequired = 0x0010;
constexpr uint16_t kSymbolReadOnly = 0x0080;
constexpr uint16_t kSymbolMergedExtra = 0x0200;  // merged in by a recordset from its extra definitions
constexpr uint16_t kSymbolAutoIncrement = 0x0400;
constexpr uint16_t kSymbolHasExtensionName = 0x1000;  // set by the writer from ExtensionName

// Kinds of definitions and of sets.
constexpr uint8_t kResultKind = 0;
constexpr uint8_t kParameterKind = 1;
constexpr uint8_t kFreeKind = 2;

// The group name that stands for "no group name".
inline constexpr std::string_view kDefaultGroupName = "Dados Gerais";

class TKUVSymbolDef : public TObject {
 public:
  // A definition with empty fields, held by owner (or standalone when null).
  TKUVSymbolDef(TKUVCustomSymbolDefs* owner, uint8_t kind);
  ~TKUVSymbolDef() override;
  TKUVSymbolDef(const TKUVSymbolDef&) = delete;
  TKUVSymbolDef& operator=(const TKUVSymbolDef&) = delete;

  // Copies every stored attribute (the name only with copyName); Offset,
  // ParamExtensionName and the lookup definitions stay. The group is found
  // or created by name in this definition's own set.
  virtual void Assign(const TKUVSymbolDef& source, bool copyName);
  // Copies the attributes that compact records leave out (symbol_defs_chunk.cpp):
  // alias, mask, group, lookups, order, caption, default, constraint, editor
  // kind, texts and cube role.
  void AssignFullAttributes(const TKUVSymbolDef& source);
  // Assign, then the owner's offsets and name index are rebuilt.
  void AssignFrom(const TKUVSymbolDef& source, bool copyName);

  int StorageSize() const { return StorageSizeOf(data_type_, size_, decimals_); }
  TFieldType FieldType() const { return FieldTypeOf(data_type_, size_, decimals_); }

  // Nested definitions of an `R` field, created on first request: the
  // parameter definitions of the method TypeName names, or an empty set
  // without a TypeName. Raises "This field is not of RECORD TYPE" for other
  // types.
  TKUVSymbolDefs& RecordDefs();
  // The nested definitions when they exist, without creating them.
  TKUVSymbolDefs* NestedDefs() const { return record_defs_.get(); }
  // Parameter definitions of the lookup method LookupSource names, created
  // on first request; none when LookupSource is empty.
  TKUVSymbolDefs* LookupDefs();

  // The stored caption through the caption macros, or the caption derived
  // from Alias (Name when Alias is empty).
  std::string GetCaption() const;
  const std::string& StoredCaption() const { return caption_; }
  // Stores nothing when text is empty or is the caption derived from Name.
  void SetCaption(std::string_view text);

  std::string GetGroupName() const;
  void SetGroupName(std::string_view name);
  uint8_t GetGroupStyle() const;
  void SetGroupStyle(uint8_t style);
  TKUVGroupDef* Group() const { return group_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);
  // Alias, or Name when Alias is empty.
  std::string GetAlias() const { return alias_.empty() ? name_ : alias_; }
  const std::string& Alias() const { return alias_; }
  void SetAlias(std::string_view alias) { alias_ = alias; }
  const std::string& TypeName() const { return type_name_; }
  void SetTypeName(std::string_view name);

  char DataType() const { return data_type_; }
  void SetDataType(char letter);
  uint16_t Size() const { return size_; }
  void SetSize(uint16_t size);
  uint8_t Decimals() const { return decimals_; }
  void SetDecimals(uint8_t decimals);

  TKUVCustomSymbolDefs* Owner() const { return owner_; }
  uint8_t Kind() const { return kind_; }
  // Byte position in a record buffer; valid after the owner's RecomputeOffsets.
  int32_t Offset() const { return offset_; }
  // Position in the owner's list; -1 for a standalone definition.
  int16_t Index() const;
  bool IsExtensionField() const;

  std::string Mask;  // edit mask or numeric display format; "*" means none
  uint16_t Flags = 0;
  std::string LookupSource;  // "list:" + pairs "key","caption"; or a method name
  std::string LookupDisplay;
  std::string LookupCode;
  std::string LookupKey;
  uint16_t Order = 0;
  std::string DefaultExpression;
  std::string Constraint;
  uint8_t EditorKind = 0;
  std::string LookupFilter;
  std::string EnabledExpression;
  std::string AuxText;
  std::string Hint;
  uint8_t CubeRole = 0;
  std::string Expression;
  uint8_t MeasureKind = 0;
  std::string OriginName;
  std::string ExtensionName;
  std::string ParamExtensionName;  // never stored

 private:
  friend class TKUVCustomSymbolDefs;
  friend class TSymbolDefsChunk;

  // The name RebuildGroups files the definition under: its group's name, or
  // the group name stored with it (older files name groups per definition).
  const std::string& NameForGroups() const;
  void RecomputeOwnerOffsets();

  TKUVCustomSymbolDefs* owner_;
  std::unique_ptr<TKUVSymbolDefs> record_defs_;
  std::unique_ptr<TKUVSymbolDefs> lookup_defs_;
  std::string name_;
  std::string alias_;
  std::string type_name_;
  char data_type_ = '\0';
  uint16_t size_ = 0;
  uint8_t decimals_ = 0;
  int32_t offset_ = 0;
  std::string group_name_;
  uint8_t group_style_ = 0;
  std::string caption_;
  uint8_t kind_;
  TKUVGroupDef* group_ = nullptr;
};

}  // namespace kuv
