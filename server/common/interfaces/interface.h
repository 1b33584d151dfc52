#pragma once
// TKUVInterface: the signature of one server method in an interface
// library: kind, caption, version, script, result fields, parameters and
// display groups. An interface made from a library's index has neither its
// header nor its definitions read: the first access to a header value reads
// the header, the first access to the definitions reads them (under the
// registry's and the library's locks). A read that fails leaves the
// interface unread, so the next access tries again.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/ansi_case.h"
#include "server/common/hash/object.h"
#include "server/common/interfaces/interface_symbol_defs.h"

namespace kuv {

class TKUVInterfaceLib;
class TKUVSymbolDef;
struct TInterfaceHeader;
struct TIndexInfo;

class TKUVInterface : public TObject {
 public:
  // An interface of library named name (library.method), of that kind.
  TKUVInterface(TKUVInterfaceLib& library, std::string_view name, uint8_t kind);
  ~TKUVInterface() override;
  TKUVInterface(const TKUVInterface&) = delete;
  TKUVInterface& operator=(const TKUVInterface&) = delete;

  // ---- names (nothing is read) ----
  const std::string& GetName() const { return name_; }
  std::string ShortName() const;  // after the last "."
  std::string Prefix() const;     // before the last "." (the library part)
  std::string FullName() const;   // the library's Namespace + "." + Name
  TKUVInterfaceLib& Library() const { return library_; }

  // ---- values of the index (nothing is read) ----
  uint8_t Kind() const { return kind_; }
  // Re-registers the references; a descriptor (10) enters or leaves its
  // library's descriptors.
  void SetKind(uint8_t kind);
  const std::string& LinkName() const { return link_name_; }
  void SetLinkName(std::string_view name);
  // 0 extends LinkName (an interface or a kind key); 1 merges the
  // definitions of LinkName of the base namespace; 2 extends LinkName given
  // with its namespace.
  uint8_t LinkKind() const { return link_kind_; }
  void SetLinkKind(uint8_t kind);
  // Reads the header only for files of format 16 and below.
  bool GetDeleted();
  void SetDeleted(bool deleted);

  // ---- header values (the header is read first) ----
  std::string GetCaption();
  void SetCaption(std::string_view caption);
  // Empty unless the library reads scripts (LoadScripts) or it was set.
  std::string GetScript();
  void SetScript(std::string_view script);
  // Reads the header only for a library with a version-1 index.
  uint16_t GetVersion();
  void SetVersion(uint16_t version);
  uint8_t GetAttribute1();
  void SetAttribute1(uint8_t value);
  bool Locked();  // must not be replaced by file updates
  void SetLocked(bool locked);
  std::string GetRemarks();
  // The lines of its remarks: a record type lists there the full names of
  // its related transactions.
  std::vector<std::string> GetTextLines();
  void SetRemarks(std::string_view remarks);
  uint8_t GetAttribute2();
  void SetAttribute2(uint8_t value);
  // Another interface whose result layout this one follows.
  std::string GetResultType();
  void SetResultType(std::string_view name);

  // ---- definitions (read first) ----
  TKUVInterfaceSymbolDefs& FieldDefs();
  TKUVInterfaceSymbolDefs& ParamDefs();
  int FieldCount();
  int ParamCount();
  // The first parameter of that name (any letter case); raises the
  // interface error "Parameter <name> not found in <namespace>.<Name>".
  TKUVSymbolDef& ParamByName(std::string_view name);
  // Appends a result field / parameter of that name; marks the interface
  // new and modified.
  TKUVSymbolDef& NewField(std::string_view name);
  TKUVSymbolDef& NewParam(std::string_view name);
  void ClearFields();
  void ClearParams();
  // Under the registry's lock: copies Caption, Script, Version, Kind,
  // Attribute1, Remarks, Deleted, both definition sets and Attribute2;
  // the copy's definitions count as read.
  void Assign(TKUVInterface& source);

  // ---- reading ----
  void LoadHeader();
  void LoadDefs();

  // ---- state ----
  bool IsNew() const { return is_new_; }
  bool HeaderLoaded() const { return header_loaded_; }
  bool DefsLoaded() const { return defs_loaded_; }
  // Changed since it was read (its values or its definition sets).
  bool Modified() const;
  int32_t RecordPos() const { return record_pos_; }
  int32_t BodyPos() const { return body_pos_; }
  uint32_t LastUse() const { return last_use_; }
  void StampLastUse();
  bool ApplyExtensions() const { return apply_extensions_; }
  void SetApplyExtensions(bool apply) { apply_extensions_ = apply; }
  bool Extended() const { return extended_; }
  // At least one extension has been merged into the definitions.
  void MarkExtended() { extended_ = true; }

  // ---- references ----
  // Namespace + "." + the descriptor of the library part; empty when the
  // library part has none.
  std::string DescriptorName() const;
  void RegisterRefs();
  void UnregisterRefs();
  // The full names of the interfaces that refer to this one (the library's
  // references are built first).
  std::vector<std::string> GetUsedBy();
  // The full names this interface refers to.
  std::vector<std::string> Uses() const;

 private:
  friend class TKUVInterfaceLib;
  friend class TKUVInterfaceLibWriter;

  struct TCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
  };
  using TNameSet = std::set<std::string, TCaseLess>;

  // Takes the values of an index entry: the interface has a record on disk
  // and is unread.
  void TakeEntry(const TIndexInfo& entry);
  // Reads the header at RecordPos and returns it with BodyPos set.
  TInterfaceHeader ReadHeaderRecord(bool withScript);
  void ApplyHeader(const TInterfaceHeader& header, bool withScript);
  void ReadBody();
  // The header as the writer stores it, counts taken from the sets.
  TInterfaceHeader MakeHeader();
  // Reads the script from the record when the header was read without it.
  void LoadScript();
  void EnsureDefSets();
  void UpdateDefSetProperties();
  void Touch();  // reads the header, marks modified
  void AddUsedBy(const std::string& fullName);
  void RemoveUsedBy(const std::string& fullName);
  void AddUses(const std::string& fullName);
  // The interfaces RegisterRefs points at (nil when absent).
  TKUVInterface* DescriptorTarget() const;
  TKUVInterface* ResultTypeTarget() const;
  TKUVInterface* LinkTarget() const;
  TKUVInterface* Referenced(const std::string& name) const;

  TKUVInterfaceLib& library_;
  std::string name_;
  uint8_t kind_;
  uint16_t field_count_ = 0;
  uint16_t param_count_ = 0;
  uint16_t group_count_ = 0;
  // Made on first use of the definitions (an unread interface holds none).
  std::unique_ptr<TKUVInterfaceSymbolDefs> field_defs_;
  std::unique_ptr<TKUVInterfaceSymbolDefs> param_defs_;
  std::string caption_;
  std::string script_;
  bool script_known_ = true;  // false while the header was read without its script
  uint16_t version_ = 0;
  uint8_t attribute1_ = 0;  // 0 for an interface made in memory until set
  bool locked_ = false;
  bool deleted_ = false;
  int32_t record_pos_ = 0;
  int32_t body_pos_ = 0;
  bool is_new_ = true;
  bool has_record_ = false;  // its record is on disk at RecordPos
  bool defs_loaded_ = true;
  bool header_loaded_ = true;
  bool header_reading_ = false;
  bool defs_reading_ = false;
  uint32_t last_use_ = 0;
  bool modified_ = false;
  std::string remarks_;
  uint8_t attribute2_ = 1;
  std::string result_type_;
  std::string link_name_;
  bool apply_extensions_ = true;
  bool extended_ = false;
  uint8_t link_kind_ = 0;

  mutable std::mutex refs_lock_;  // guards used_by_ and uses_
  TNameSet used_by_;
  TNameSet uses_;
};

}  // namespace kuv
