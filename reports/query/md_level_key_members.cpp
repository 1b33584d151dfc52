/*
 * Finds the key of the level behind each dimension member and adds it to the query as a hidden
 * member. AddLevelKeyMembers works in two passes: the first gathers key paths in a map, the second
 * appends those the query lacks, so the member list does not grow while it is walked.
 */
#include "reports/query/md_level_key_members.h"

#include <map>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "reports/query/md_result_defs.h"

namespace kuv::MDModel {

namespace {
constexpr uint8_t kFtMemo = 16;

// Key paths that CompareTextAscii finds equal share one map entry, however their members spell
// them.
struct TAsciiTextLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareTextAscii(a, b) < 0; }
};

}  // namespace

bool IdentifiesItsLevel(TMDUniverse& universe, const std::string& path) {
  TMDOAttribute* attribute = path.empty() ? nullptr : universe.FindAttribute(path, false);
  return attribute && attribute->IsLevelIdentifier();
}

std::string LevelKeyPath(TMDUniverse& universe, const std::string& path) {
  TMDOAttribute* attribute = path.empty() ? nullptr : universe.FindAttribute(path, false);
  TMDOLevel* level = attribute ? attribute->GetMDO().Levels->FindLevel(attribute->LevelName) : nullptr;
  if (!level || level->KeyAttribute.empty()) return {};
  TMDO& object = attribute->GetMDO();
  TMDOAttribute* key = object.GetAttributes().Find(level->KeyAttribute);
  // Only a dimension object gives a path: an object named carteira with key codigo gives
  // "carteira.codigo".
  if (!key || object.MDOType != mtDim) return {};
  return object.Name + "." + key->Name;
}

void AddLevelKeyMembers(TMDProcessor& query, bool ordinaryAttributes) {
  // Sorted by text, each once, with the role of the first member that brought it.
  std::map<std::string, uint8_t, TAsciiTextLess> keys;
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    const TMDQueryMember& member = query.GetMember(i);
    if (member.IsFact() || member.AutoAdded || member.DataType == kFtMemo) continue;
    const std::string path = AttributePath(member);
    if (!ordinaryAttributes && !IdentifiesItsLevel(*query.Universe, path)) continue;
    const std::string key = LevelKeyPath(*query.Universe, path);
    if (!key.empty()) keys.emplace(key, member.Role);
  }
  for (const auto& [key, role] : keys) {
    // A key the query already has keeps its own role and visibility.
    if (FindQueryMember(query, key)) continue;
    TMDQueryMember& added = query.AddDimMember();
    added.SetExpression(key);
    added.Role = role;
    added.Visible = false;
  }
}

}  // namespace kuv::MDModel
