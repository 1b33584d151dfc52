/*
 * Builds the lookup query for one attribute together with the parameters that narrow it.
 * BuildDefinitions first makes a fresh query with its code, description, ordering and key columns,
 * then collects parameters and their matching conditions, and lastly lets the base class finish.
 * Each condition names its parameter in a prompt call, so the two must be added together. The
 * universe must be set before a build, while new code and display attributes take effect at the
 * next one.
 */
#include "reports/query/md_attribute_view.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_field_type_def.h"
#include "reports/query/md_result_defs.h"

namespace kuv {

using MDModel::TMDO;
using MDModel::TMDOAttribute;
using MDModel::TMDOLevel;
using MDModel::TMDProcessor;

namespace {

constexpr int32_t kFtBoolean = 5;

// Turns a path into a parameter name: "cliente.nome" becomes "cliente_nome".
std::string Underscored(std::string text) {
  for (char& c : text)
    if (c == '.') c = '_';
  return text;
}

// The level may name an attribute in either form, so both are compared. AddFilterParams uses this
// to keep the level's own attributes out of the details.
bool IsLevelIdentifier(const TMDOLevel& level, const TMDOAttribute& attribute) {
  for (const std::string* name : {&level.KeyAttribute, &level.CodeAttribute, &level.DisplayAttribute})
    if (SameTextAscii(*name, attribute.FullName) || SameTextAscii(*name, attribute.Name)) return true;
  return false;
}

// A new parameter whose position is the count after adding it.
TKUVSymbolDef& AddParam(TKUVSymbolDefs& defs, const std::string& name, TMDOAttribute& type) {
  TKUVSymbolDef& def = defs.AddSymbol(name);
  def.Order = static_cast<uint16_t>(defs.Count());
  SetDefType(def, type.GetDataType(), type.GetDataSize());
  return def;
}

// Counted before the symbol is added: with three symbols present the name is "param_3", while
// AddParam then sets Order to 4.
std::string NextParamName(const TKUVSymbolDefs& defs) { return "param_" + std::to_string(defs.Count()); }

}  // namespace

TkuvMDAttributeView::TkuvMDAttributeView() = default;
// Members die before the base class does, so the base must let go of the query while own_query_
// still exists.
TkuvMDAttributeView::~TkuvMDAttributeView() { SetMDQuery(nullptr); }

void TkuvMDAttributeView::SetAttribute(const std::string& attribute) {
  // A change of case alone stores the new spelling but leaves the view prepared.
  const bool changed = !SameTextAscii(attribute, attribute_);
  attribute_ = attribute;
  if (changed) Unprepare();
}

void TkuvMDAttributeView::SetUniverse(MDModel::TMDUniverse* universe) {
  const bool changed = universe != universe_;
  universe_ = universe;
  if (changed) Unprepare();
}

void TkuvMDAttributeView::BuildQuery() {
  // The base class drops the old query first, because the next line destroys it.
  SetMDQuery(nullptr);
  own_query_ = std::make_unique<TMDProcessor>();
  TMDProcessor& query = *own_query_;
  query.SetUniverse(universe_);
  query.NoFilter = NoFilter;
  query.UseOrderKeys = false;
  SortFields.clear();
  const auto add = [&](const std::string& expression) -> MDModel::TMDQueryMember& {
    MDModel::TMDQueryMember& member = query.AddDimMember();
    member.SetExpression(expression);
    return member;
  };
  if (!CodeAttribute.empty()) CodeField = add(CodeAttribute).ColumnName;
  if (!DisplayAttribute.empty()) {
    DisplayField = add(DisplayAttribute).ColumnName;
    // If the description names an ordering attribute, that attribute of the same object becomes an
    // extra column and the only sort field: "cliente.mes" with the ordering "numero" sorts by
    // "cliente.numero".
    TMDOAttribute* display = universe_->FindAttribute(DisplayAttribute, false);
    if (display && !display->Ordering.empty())
      SortFields.push_back(add(display->GetMDO().Name + "." + display->Ordering).ColumnName);
  }
  // Without such an ordering the list sorts by description, then by code; with neither, no sort
  // field is set.
  if (SortFields.empty()) {
    if (!DisplayField.empty()) SortFields.push_back(DisplayField);
    if (!CodeField.empty()) SortFields.push_back(CodeField);
  }
  MDModel::TMDQueryMember& key = add(attribute_);
  if (!CodeAttribute.empty() || !DisplayAttribute.empty()) key.Role = 3;
  KeyField = key.ColumnName;
  // The base class gets a plain pointer and own_query_ stays the owner. BuildDefinitions still
  // changes the query after this.
  SetMDQuery(own_query_.get());
}

void TkuvMDAttributeView::AddFilterParams(TKUVSymbolDefs& defs, std::string& conditions) {
  TMDOAttribute& attribute = *universe_->FindAttribute(attribute_, true);
  TMDO& object = attribute.GetMDO();
  TMDOLevel& level = attribute.GetLevel();
  // A bound part reads "cliente.nome=prompt(':cliente_nome') and "; an unbound one has no colon
  // before the parameter's name.
  const auto part = [&](const std::string& path, const std::string& param, bool bound) {
    conditions += path + (bound ? "=prompt(':" : "=prompt('") + param + "') and ";
  };
  const auto levelParam = [&](const std::string& name, bool visible) {
    TMDOAttribute* found = name.empty() ? nullptr : object.GetAttributes().Find(name);
    // An empty name or one the object does not have adds neither a parameter nor a condition.
    if (!found) return;
    const std::string path = object.Name + "." + found->Name;
    TKUVSymbolDef& def = AddParam(defs, Underscored(path), *found);
    def.SetCaption(found->Caption);
    def.SetAlias(object.Name);
    if (visible) def.Flags |= kSymbolVisible;
    part(path, def.Name(), true);
  };
  levelParam(level.KeyAttribute, false);
  levelParam(level.DisplayAttribute, true);
  // A code that is also the key or the description has its parameter already; a second would
  // repeat the same name and condition.
  if (!SameTextAscii(level.CodeAttribute, level.DisplayAttribute) && !SameTextAscii(level.CodeAttribute, level.KeyAttribute))
    levelParam(level.CodeAttribute, true);
  // The type is tested before Levels is touched, so a fact object skips the loop without reading
  // its levels.
  for (int i = 0; object.MDOType != MDModel::mtFact && i < object.Levels->Count(); ++i) {
    TMDOLevel& other = object.Levels->GetItem(i);
    TMDOAttribute* otherKey = other.KeyAttribute.empty() ? nullptr : object.GetAttributes().Find(other.KeyAttribute);
    // The attribute's own level was handled above, and a level whose key cannot be found has
    // nothing to filter by.
    if (SameTextAscii(other.Name, level.Name) || !otherKey) continue;
    TKUVSymbolDef& def = AddParam(defs, NextParamName(defs), *otherKey);
    def.Flags |= kSymbolVisible;
    def.SetGroupName("Níveis Superiores"_w);
    def.SetCaption(other.Caption);
    def.LookupSource = "md!quillomar";
    def.LookupKey = object.Name + "." + otherKey->Name;
    TMDOAttribute* code = other.CodeAttribute.empty() ? nullptr : object.GetAttributes().Find(other.CodeAttribute);
    TMDOAttribute* display = other.DisplayAttribute.empty() ? nullptr : object.GetAttributes().Find(other.DisplayAttribute);
    // Pointers are compared, so one attribute that is both code and description is set as the
    // description only.
    if (code && code != display) def.LookupCode = object.Name + "." + code->Name;
    if (display) def.LookupDisplay = object.Name + "." + display->Name;
    part(def.LookupKey, def.Name(), false);
  }
  // This parameter gets no part in the condition text, so it does not narrow the list by itself.
  TKUVSymbolDef& details = defs.AddSymbol("_details");
  details.Order = static_cast<uint16_t>(defs.Count());
  details.SetGroupName("Detalhes");
  details.DefaultExpression = "1";
  details.Flags = MDModel::kDefHidden;
  SetDefType(details, kFtBoolean, 0);
  for (int i = 0; i < object.GetAttributes().Count(); ++i) {
    TMDOAttribute& other = object.GetAttributes().Item(i);
    // Keeps the captioned attributes of the same level, apart from the listed attribute and the
    // level's key, code and description.
    if (&other == &attribute || !SameTextAscii(other.LevelName, attribute.LevelName) || IsLevelIdentifier(level, other) ||
        other.Caption.empty())
      continue;
    const uint8_t type = other.GetDataType();
    if (type == 15 || type == 16 || type == 17) continue;
    TKUVSymbolDef& def = AddParam(defs, NextParamName(defs), other);
    def.Flags |= kSymbolVisible;
    def.SetGroupName("Detalhes");
    def.SetCaption(other.Caption);
    def.Mask = other.DisplayFormat;
    // The path includes the level when there is one: "cliente.cidade.area", otherwise
    // "cliente.area".
    part(object.Name + "." + (other.LevelName.empty() ? "" : other.LevelName + ".") + other.Name, def.Name(), false);
  }
}

void TkuvMDAttributeView::BuildDefinitions() {
  BuildQuery();
  TkuvRecordset& params = *GetParamsRecordset();
  auto defs = std::make_unique<TKUVSymbolDefs>();
  // Parameters already in the schema are copied first, so the new ones follow them and their Order
  // numbers count on.
  if (params.Schema()) defs->Assign(*params.Schema());
  if (!attribute_.empty()) {
    // Rows with the same values in the query's columns appear once in the list.
    own_query_->Distinct = true;
    // Each part ends in " and ", five characters with both blanks, which is what the cut below
    // takes off the end.
    std::string conditions;
    AddFilterParams(*defs, conditions);
    // Without the last " and".
    if (!conditions.empty()) own_query_->SetConditionText(conditions.substr(0, conditions.size() - 5));
  }
  params.SetFieldDefs(std::move(defs));
  TkuvCustomMDQueryView::BuildDefinitions();
}

}  // namespace kuv
