/*
 * Keeps the functions in insertion order and indexes them by name and by alternative name,
 * ignoring case. AddFunction fills both indexes, and the two lookups share one helper that either
 * raises or returns null for a missing name.
 */
#include "dimmod/md_functions.h"

#include "dimmod/md_item_list.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

constexpr int kFunctionIndexBuckets = 1000;

TMDFunction* Lookup(const THashList& index, std::string_view name, bool required) {
  // The index stores untyped pointers; the cast holds because AddFunction puts in nothing but
  // TMDFunction pointers.
  void* data = nullptr;
  if (index.Find(name, data)) return static_cast<TMDFunction*>(data);
  if (required)
    throw Exception(std::string("Função "_w) + std::string(name) + std::string(" não encontrada"_w));
  return nullptr;
}

}  // namespace

TMDFunctionList::TMDFunctionList() : by_name_(kFunctionIndexBuckets), by_alt_name_(kFunctionIndexBuckets) {
  by_name_.SetCompareMode(THashCompare::IgnoreCase);
  by_alt_name_.SetCompareMode(THashCompare::IgnoreCase);
}

TMDFunction& TMDFunctionList::AddFunction(std::string_view name, std::string_view altName) {
  TMDFunction& function = AddItem();
  function.Name = std::string(name);
  function.AltName = std::string(altName);
  // The address stays valid as the list grows, since each item is allocated on its own.
  by_name_.Add(name, &function);
  if (!altName.empty()) by_alt_name_.Add(altName, &function);
  return function;
}

TMDFunction* TMDFunctionList::FindFunction(std::string_view name, bool required) const {
  return Lookup(by_name_, name, required);
}

TMDFunction* TMDFunctionList::FindByAltName(std::string_view name, bool required) const {
  return Lookup(by_alt_name_, name, required);
}

}  // namespace kuv::MDModel
