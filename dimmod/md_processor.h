#pragma once
// TMDProcessor: compiles a query definition into the server-side script:
// members are bound to the universe's objects, the level's tables joined
// along its relations, its conditions split between where and having.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_condition.h"
#include "dimmod/md_measure_levels.h"
#include "dimmod/md_query_def.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_session.h"
#include "dimmod/md_string_sets.h"
#include "dimmod/md_tables_list.h"

namespace kuv::MDModel {

class TMDProcessor : public TMDQueryDef, public TMDSessionProcessor {
 public:
  TMDProcessor();
  ~TMDProcessor() override;

  // A processor that makes its session keeps its translations from build
  // to build (so column names stay unique) and empties them when its query
  // text changes.
  void SetUniverse(TMDUniverse* universe) override;
  void SetSession(TMDSession* session) override;
  void ShareSession(TMDProcessor& other) { SetSession(other.Session); }
  // A level or sub-query of a compilation: the universe and the session of
  // its query, without a session of its own.
  void JoinCompilation(TMDProcessor& query);
  void ResetPlan() override;
  void Changed() override { ChangedFlag = true; }
  void Clear() override;
  void Unprepare() { Prepared = false; }

  // The same text only unprepares; a syntax error leaves no members.
  void SetQueryText(const std::string& text);
  // Drops the members the previous compilation added and builds the script;
  // a failure leaves Script as it was.
  void Prepare(std::string& script);
  void BuildScript(std::string& script);
  std::string GetQueryName(std::string_view prefix) const;
  // Two queries may share one compiled level.
  bool SameAs(const TMDProcessor& other) const;
  // Adds the object each dimension member reads, once.
  void AddUsedObjects(TStringSet& names) const;
  TMDPromptList& EffectivePrompts() { return SharedPrompts ? *SharedPrompts : Prompts; }
  std::string Translate(std::string_view text) const;

  TMDSession* Session = nullptr;
  bool OwnsSession = false;
  TStringList Transforms;
  TMDQueryObjList DimObjects;
  TMDQueryObjList FactObjects;
  TMDOTablesList Tables{nullptr, true};
  bool Aggregated = false;
  TMDConditionList ConditionTree;
  TMDConditionList JoinFilters;
  TMDConditionList LevelConditions;
  std::string AltName;
  std::string NamePrefix;
  TMDPromptList* SharedPrompts = nullptr;
  bool MergeFacts = true;
  std::vector<std::unique_ptr<TMDProcessor>> Lookups;
  bool ChangedFlag = false;
  std::string Script;
  bool Preparing = false;
  int32_t PlanLevel = 0;
  bool OwnGrouping = false;
  bool NoAutoFacts = false;
  bool IsSubQuery = false;
  bool FactSide = false;
  std::string FromText;
  TStringList SelectColumns;
  bool WithComments = false;
  bool Prepared = false;
  std::string TargetTable;
  TStringList ColumnFilter;
  TMDMeasureLevelList MeasureLevels;
  bool Anonymous = false;
  // Planning: a level of a union chain and its continuation, the grouping
  // level prepared before this one, and how the level is written.
  std::unique_ptr<TMDProcessor> NextUnion;
  TMDProcessor* ParentUnion = nullptr;
  std::unique_ptr<TMDProcessor> Preparation;
  bool AsView = false;
  bool HasSubLevels = false;
  // The level groups by the query's own dimensions rather than their level
  // keys: its measures (averages, distinct counts, lists, union parts) cannot
  // be combined again, so the level reading them takes one value per group.
  bool OwnGrain = false;
  std::string TargetColumns;
  // Expressions over measures computed below: each is a column of this
  // level written over the level's re-aggregated copies of its operands.
  struct TComputedColumn {
    std::string ColumnName;
    std::string Expression;
    // For each name the expression uses, in order: true and the level's
    // column of its copy, or false and the text of a constant.
    std::vector<std::pair<bool, std::string>> Operands;
  };
  std::vector<TComputedColumn> ComputedColumns;

 private:
  std::unique_ptr<TMDSession> owned_session_;
};

// Bounds of the period of a kind (1 day, 2 week from Sunday, 3 month,
// 4 quarter, 5 semester, 6 year) around a date (whole days); other kinds
// leave first and last as they were.
void PeriodBounds(int kind, double date, double& first, double& last);
void CurrentPeriodBounds(int kind, double& first, double& last);

}  // namespace kuv::MDModel
