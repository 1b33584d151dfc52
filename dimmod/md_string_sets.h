#pragma once
// String sets: a string list that holds each text once (ignoring ASCII
// case), with a hash of its texts; the variant that owns the objects of its
// texts; and the query processor's set of suppressed dimensions.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/common/hash/hash_list.h"
#include "server/common/hash/object.h"

namespace kuv::MDModel {

class TStringSet {
 public:
  TStringSet();
  virtual ~TStringSet() = default;
  TStringSet(const TStringSet&) = delete;
  TStringSet& operator=(const TStringSet&) = delete;

  bool Exists(std::string_view text) const { return hash_ ? hash_->Contains(text) : IndexOf(text) >= 0; }
  // -1 and nothing changes when the text exists.
  int AddObject(std::string_view text, TObject* object);
  int Add(std::string_view text) { return AddObject(text, nullptr); }
  void Insert(int index, std::string_view text);
  // Raises "Name already exists in set:<text>" when another entry holds the text.
  void Put(int index, std::string_view text);
  // A negative index is ignored.
  virtual void PutObject(int index, TObject* object);
  virtual void Delete(int index);
  void Remove(std::string_view text);
  virtual void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;
  TObject* Objects(int index) const;
  // ASCII case-insensitive; -1 when absent.
  int IndexOf(std::string_view text) const;

 protected:
  std::vector<std::pair<std::string, TObject*>> items_;

 private:
  // Most sets hold a few names: they are searched in place, and the hash
  // table is built only once a set grows past a few dozen.
  void Hashed(std::string_view text);
  void Unhashed(std::string_view text);
  std::unique_ptr<THashList> hash_;
};

// Owns the objects of its texts.
class TStringObjectSet : public TStringSet {
 public:
  ~TStringObjectSet() override { ReleaseObjects(); }
  // Frees the object it replaces (not when the same object is stored again).
  void PutObject(int index, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;

 private:
  void ReleaseObjects();
};

class TSupressedDimsInfo : public TObject {
 public:
  TSupressedDimsInfo(std::string name, uint8_t flag) : Name(std::move(name)), Flag(flag) {}
  std::string Name;
  uint8_t Flag;
};

class TSupressedDims : public TStringObjectSet {
 public:
  // The index of the new entry, or -1 when the name is present (the first flag stays).
  int Add(std::string_view name, uint8_t flag);
};

}  // namespace kuv::MDModel
