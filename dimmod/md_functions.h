#pragma once
// The function catalogue of the query language: functions found by name
// and by alternative name.
#include <cstdint>
#include <string>
#include <string_view>

#include "dimmod/md_item_list.h"
#include "dimmod/md_names.h"
#include "server/common/hash/hash_list.h"

namespace kuv::MDModel {

class TMDFunction {
 public:
  const TStringList& GetParams() const { return Params; }

  TStringList Params;  // one descriptor per parameter: name, optionally "=" and the accepted kinds
  std::string ResultText;
  std::string Name;
  std::string Description;
  std::string Category;
  uint8_t Kind = 0;
  bool CheckArity = false;
  uint8_t ResultType = 0;
  int32_t ResultSize = 0;
  std::string AltName;
};

class TMDFunctionList : public TItemList<TMDFunction> {
 public:
  TMDFunctionList();
  TMDFunctionList(const TMDFunctionList&) = delete;
  TMDFunctionList& operator=(const TMDFunctionList&) = delete;

  TMDFunction& AddFunction(std::string_view name, std::string_view altName);
  // With required, a missing name raises "Função <name> não encontrada".
  TMDFunction* FindFunction(std::string_view name, bool required) const;
  TMDFunction* FindByAltName(std::string_view name, bool required) const;

 private:
  THashList by_name_;
  THashList by_alt_name_;
};

}  // namespace kuv::MDModel
