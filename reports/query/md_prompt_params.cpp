/*
 * Turns a query's prompts into parameter definitions in a single pass over the list.
 * AddPromptParams first completes the prompt itself, since its name and caption are copied into
 * definitions, then adds the group choice, a date range's interval and the value parameters, in
 * that order. Definitions depend on each other only through expression text: a group or interval
 * parameter is named in the EnabledExpression of those it governs. For each value, the level
 * lookup is set before the type, because the editor and data type depend on whether a lookup
 * source was found.
 */
#include "reports/query/md_prompt_params.h"

#include <span>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_universe.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_field_type_def.h"
#include "server/common/defs/custom_symbol_defs.h"

namespace kuv::MDModel {

// Pairs of stored value and shown caption. The value '0' (Outro) matters beyond display: the start
// and end dates are enabled only when the interval equals 0.
const std::string_view kIntervalList =
    "list:'1','Hoje';'2','Esta Semana';'3','Este Mês';'4','Este Trimestre';'5','Este Semestre';'6','Este Ano';'0','Outro'"_w;

namespace {

// Prompt kinds. Kind 2 has no constant: it is a range without an interval list, caught by the test
// for kinds of 2 and above.
constexpr uint8_t kOneValue = 0;
constexpr uint8_t kList = 1;
constexpr uint8_t kDateRange = 3;
constexpr int32_t kFtString = 1;
constexpr int32_t kFtInteger = 3;
constexpr uint8_t kAttributeKind = 1;

// A new visible definition whose position is the count after adding it.
TKUVSymbolDef& AddVisible(TKUVCustomSymbolDefs& defs, const std::string& name) {
  TKUVSymbolDef& def = defs.AddSymbol(name);
  def.Order = static_cast<uint16_t>(defs.Count());
  def.Flags |= kSymbolVisible;
  return def;
}

// The group's parameter, which names the group's prompts as a list.
TKUVSymbolDef& GroupParam(TKUVCustomSymbolDefs& defs, const TMDPrompt& prompt) {
  // The name depends only on the group, so a later prompt of the same group finds the definition
  // made by the first and extends its list.
  const std::string name = "grp_" + prompt.GroupName;
  const int at = defs.IndexOf(name);
  TKUVSymbolDef* def = at >= 0 ? &defs.GetItem(at) : nullptr;
  if (!def) {
    def = &AddVisible(defs, name);
    def->SetCaption(prompt.GroupName);
    def->SetDataType('A');
    def->SetSize(200);
  }
  // Also covers a definition that was already in defs with no lookup, so the entries appended
  // below always follow a prefix.
  if (def->LookupSource.empty()) def->LookupSource = "list:";
  // Prompts emissao and entrega of one group leave
  // "list:'emissao','Emissao';'entrega','Entrega';". The stored value is the prompt's name, which
  // ChosenInGroup compares against.
  def->LookupSource += "'" + prompt.Name + "','" + prompt.Caption + "';";
  return *def;
}

// The group condition: the group parameter names this prompt.
std::string ChosenInGroup(const std::string& groupParam, const TMDPrompt& prompt) {
  return groupParam + "='" + prompt.Name + "'";
}

// The lookup of a prompt on the key of a level: code and description
// attributes of the level, each unless it is the key itself (then only for
// list prompts and text keys).
void SetLevelLookup(TMDUniverse& universe, const TMDPrompt& prompt, TKUVSymbolDef& def, const std::string& captionSuffix) {
  // Leaves the definition without a lookup unless the expression is an attribute that is a level's
  // key; SetPromptType then falls back to the expression's own type.
  if (prompt.ExprInfo.Kind != kAttributeKind) return;
  TMDOAttribute* attribute = universe.FindAttribute(prompt.AttributeName, false);
  if (!attribute || !attribute->IsLevelKey()) return;
  TMDO& object = attribute->GetMDO();
  TMDOLevel& level = attribute->GetLevel();
  def.SetCaption(level.Caption + captionSuffix);
  const std::string& key = attribute->Name;
  const auto fieldOf = [&](const std::string& levelAttribute) -> std::string {
    TMDOAttribute* found = levelAttribute.empty() ? nullptr : object.GetAttributes().Find(levelAttribute);
    if (!found) return {};
    // For a one-value prompt on a numeric key, a code or description that is the key itself is
    // dropped, as it would only repeat the number.
    const bool keyAlone = prompt.Kind == kList || prompt.ExprInfo.DataType == kFtString;
    return found->Name != key || keyAlone ? object.Name + "." + found->Name : std::string();
  };
  def.LookupCode = fieldOf(level.CodeAttribute);
  def.LookupDisplay = fieldOf(level.DisplayAttribute);
  // The key is set only beside a code or description, so a level offering neither gets no lookup
  // source.
  if (!def.LookupCode.empty() || !def.LookupDisplay.empty()) def.LookupKey = object.Name + "." + key;
  if (!def.LookupCode.empty() || !def.LookupDisplay.empty() || !def.LookupKey.empty()) def.LookupSource = "md!quillomar";
}

void SetPromptType(const TMDPrompt& prompt, TKUVSymbolDef& def) {
  // A list prompt with a lookup holds several keys in one text, so it becomes 'A' of 8192 whatever
  // the key's type. Without a lookup it keeps the expression's type.
  if (!def.LookupSource.empty() && prompt.Kind == kList) {
    def.EditorKind = 6;
    def.SetDataType('A');
    def.SetSize(8192);
    return;
  }
  if (!def.LookupSource.empty() && prompt.Kind == kOneValue) def.EditorKind = 5;
  SetDefType(def, prompt.ExprInfo.DataType, prompt.ExprInfo.Size);
}

void AddValueParams(TMDUniverse& universe, const TMDPrompt& prompt, const std::string& groupParam,
                    TKUVCustomSymbolDefs& defs) {
  const int existing = defs.IndexOf(prompt.Name);
  if (existing >= 0 && defs.GetItem(existing).Name() == prompt.Name) return;
  const bool range = prompt.Kind >= 2;
  struct TSuffix {
    const char* Name;
    const char* Caption;
  };
  static constexpr TSuffix kOne[] = {{"", ""}};
  static constexpr TSuffix kRange[] = {{"_start", " Inicial"}, {"_end", " Final"}};
  for (const TSuffix& suffix : range ? std::span<const TSuffix>(kRange) : std::span<const TSuffix>(kOne)) {
    TKUVSymbolDef& def = AddVisible(defs, prompt.Name + suffix.Name);
    if (prompt.Kind == kDateRange) {
      // Typed dates count only when the interval is 0. In a group both conditions must hold, as in
      // "(entrega_interval=0) and (grp_Periodo='entrega')".
      def.EnabledExpression = "(" + prompt.Name + "_interval=0)";
      if (!groupParam.empty()) def.EnabledExpression += " and (" + ChosenInGroup(groupParam, prompt) + ")";
    } else if (!groupParam.empty()) {
      def.EnabledExpression = "(" + ChosenInGroup(groupParam, prompt) + ")";
    }
    def.SetCaption(prompt.ExprInfo.Caption + suffix.Caption);
    SetLevelLookup(universe, prompt, def, suffix.Caption);
    SetPromptType(prompt, def);
    // Comes after SetLevelLookup, which writes the level's caption, so that the prompt's caption
    // wins.
    if (!prompt.Caption.empty()) def.SetCaption(prompt.Caption);
    if (!prompt.AttributeName.empty()) def.OriginName = prompt.AttributeName;
  }
}

}  // namespace

void AddPromptParams(TMDUniverse& universe, TMDPromptList& prompts, TKUVCustomSymbolDefs& defs) {
  for (int n = 0; n < prompts.Count(); ++n) {
    TMDPrompt& prompt = prompts.Item(n);
    // Kind 0 marks expression information not filled in yet; information already present is kept,
    // and a name the universe does not know is left alone.
    if (prompt.ExprInfo.Kind == 0 && !prompt.AttributeName.empty() && universe.FindAttribute(prompt.AttributeName, false))
      universe.CheckExpression(prompt.AttributeName, prompt.ExprInfo);
    // Caption and name must be settled before GroupParam, which writes both into the group's list.
    if (prompt.Caption.empty()) prompt.Caption = prompt.ExprInfo.Caption;
    if (prompt.Name.empty()) prompt.Name = "prompt_" + std::to_string(n);
    const std::string groupParam = prompt.GroupName.empty() ? std::string() : GroupParam(defs, prompt).Name();
    if (prompt.Kind == kDateRange) {
      // Added before the value parameters, so its position precedes the dates it enables.
      TKUVSymbolDef& interval = AddVisible(defs, prompt.Name + "_interval");
      interval.SetGroupName("Data");
      interval.LookupSource = std::string(kIntervalList);
      SetDefType(interval, kFtInteger, 0);
      // Quoted like every other group condition.
      if (!groupParam.empty()) interval.EnabledExpression = ChosenInGroup(groupParam, prompt);
    }
    AddValueParams(universe, prompt, groupParam, defs);
  }
}

}  // namespace kuv::MDModel
