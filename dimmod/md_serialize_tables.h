#pragma once
// The tables a serialization level writes: per table its columns (name and
// source value) and the key its insert returns. Tables and columns are kept
// sorted by name, compared case-insensitively; asking for a missing one adds it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kuv::MDModel {

class TSerializeField {
 public:
  explicit TSerializeField(std::string name) : Name(std::move(name)) {}
  std::string Name;
  std::string Value;
};

// A sorted list of owned named items; Find inserts a missing name in place.
template <class T>
class TSortedNamedList {
 public:
  T& Find(std::string_view name);
  int Count() const { return static_cast<int>(items_.size()); }
  T& Item(int index) const { return *items_.at(static_cast<size_t>(index)); }
  std::vector<std::string> Names() const;

 private:
  std::vector<std::unique_ptr<T>> items_;
};

class TSerializeTbls {
 public:
  explicit TSerializeTbls(std::string name) : Name(std::move(name)) {}
  TSerializeField& Field(std::string_view name) { return fields_.Find(name); }
  int FieldCount() const { return fields_.Count(); }
  TSerializeField& Fields(int index) const { return fields_.Item(index); }

  std::string Name;
  std::string Key;  // the column the table's insert returns

 private:
  TSortedNamedList<TSerializeField> fields_;
};

class TSerializeTblsList {
 public:
  TSerializeTbls& Table(std::string_view name) { return tables_.Find(name); }
  int Count() const { return tables_.Count(); }
  TSerializeTbls& Items(int index) const { return tables_.Item(index); }
  std::vector<std::string> Names() const { return tables_.Names(); }

 private:
  TSortedNamedList<TSerializeTbls> tables_;
};

}  // namespace kuv::MDModel
