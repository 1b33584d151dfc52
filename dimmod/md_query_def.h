#pragma once
// TMDQueryDef: a multidimensional query as its caller defines it: the
// universe, the members (result columns), the where-conditions, the
// prompts and the options. The processor (md_processor.h) compiles it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_condition.h"
#include "dimmod/md_names.h"
#include "dimmod/md_prompt.h"
#include "platform/controls/component.h"

namespace kuv::MDModel {

class TMDUniverse;
class TMDQueryMember;
class TMDDimQueryMember;
class TMDFactQueryMember;

class TSpecialLevelAttrs {
 public:
  std::string Name;
  TStringList Values;
};

class TMDQueryDef : public TComponent {
 public:
  TMDQueryDef();
  ~TMDQueryDef() override;

  virtual void SetUniverse(TMDUniverse* universe) { Universe = universe; }
  virtual void Changed() {}
  virtual void Clear() = 0;

  TMDDimQueryMember& AddDimMember(TMDQueryMember* parent = nullptr);
  TMDFactQueryMember& AddFactMember(TMDQueryMember* parent = nullptr);
  // Frees a member of the query's own lists (members of the query text and
  // the ones the compiler added).
  void RemoveMember(TMDQueryMember* member);
  void ClearMembers();
  int GetMemberCount() const { return static_cast<int>(Members.size()); }
  TMDQueryMember& GetMember(int index) const;
  // Column names compare with ASCII folding only.
  TMDQueryMember* FindMember(std::string_view columnName) const;
  TMDQueryMember* FindMemberByExpression(std::string_view text) const;
  // The member bound to the attribute a name gives (of aggregate kind
  // none or plain), or nullptr.
  TMDQueryMember* FindMemberByAttribute(std::string_view name) const;
  // Raises "Member <text> not found".
  std::string GetMemberColumn(std::string_view text) const;
  void SetConditions(const TMDConditionList& list) { Conditions.Assign(&list); }
  void SetConditionText(std::string_view text);
  // Raises "Não foi associado um universo à query multidimensional".
  void CheckUniverse() const;
  void DoChanged();
  void GetSpecialLevelAttrs(std::string_view name, TStringList& values) const;
  void AddSpecialLevelAttrs(const std::string& name, const TStringList& values);

  TMDUniverse* Universe = nullptr;
  TMDPromptList Prompts;
  std::function<void(TMDQueryDef& sender)> OnChange;
  bool Distinct = false;
  bool Modified = false;
  bool UseOrderKeys = true;
  bool NoLevelConditions = true;
  std::string QueryText;
  uint8_t QueryKind = 0;  // 0 select, 1 serialize, 2 delete
  std::vector<std::unique_ptr<TMDQueryMember>> FactMembers;
  std::vector<std::unique_ptr<TMDQueryMember>> DimMembers;
  std::vector<TMDQueryMember*> Members;  // every member in the order of creation
  TMDConditionList Conditions;
  std::string PostFilterText;
  bool ValidateExpressions = false;
  bool AllowDuplicates = false;
  std::vector<TSpecialLevelAttrs> SpecialLevelAttrs;
  TMDSimpleFilterList SimpleFilters;
  bool NoFilter = false;
};

}  // namespace kuv::MDModel
