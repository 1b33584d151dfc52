// Bind of query members: the SQL of a member's value for the object a
// level reads it from, directly or through the join to that object.
#include "dimmod/md_attribute.h"
#include "dimmod/md_compiler_prompts.h"
#include "dimmod/md_condition_tree.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_level_select.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_member_sql.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_references.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

bool IsNumeric(uint8_t type) { return type == 3 || type == 6 || type == 8; }

// The relations joining two objects, in path order from the first.
void RelationPath(TMDProcessor& level, TMDO& from, TMDO& to, TMDORelationsList& out) {
  // The path stays empty for the same object, so a loop over it does nothing.
  if (&from == &to) return;
  level.Universe->FindRelations(from.Name, to.Name, from.FullName, to.FullName, out, &level.Transforms, 0,
                                &level.MeasureLevels);
}

// The end of a relation on an object's side, and its cardinality character.
TMDORelationField* SideOf(TMDORelation& relation, const TMDO& object, char& cardinality, bool& left) {
  const std::string text = relation.GetCardinality();
  left = SameTextAscii(relation.LeftEnd().ObjectKey, object.Key);
  if (!left && !SameTextAscii(relation.RightEnd().ObjectKey, object.Key)) return nullptr;
  // The text holds one character for each end: in "N-1" the left end gets 'N' and the right end
  // '1'. Any other length gives a blank, which does not count as optional.
  cardinality = text.size() == 3 ? text[left ? 0 : 2] : ' ';
  return left ? &relation.LeftEnd() : &relation.RightEnd();
}

}  // namespace

std::string TMDQueryMember::PromptSQL(const std::string& expression, const std::string& type) {
  TMDProcessor& level = Processor();
  // With a prompt P that has a value and type integer the result is "cast(#replacet(:P) as
  // integer)". A missing or unset prompt becomes a null of the same type, so the column keeps its
  // type.
  TMDPrompt* prompt = FindPrompt(level, expression, Name());
  if (prompt && prompt->HasValue) return "cast(#replacet(:" + prompt->Name + ") as " + type + ")";
  return "cast(null as " + type + ")";
}

std::string TMDQueryMember::NullOrFieldText(TMDOAttribute& attribute, const std::string& fieldText, bool asNull) {
  // The null carries the attribute's type, size and decimals, since a bare null would leave the
  // column without them.
  if (fieldText == "null" || asNull)
    return "cast(null as " + SqlColumnType(attribute.GetDataType(), attribute.GetDataSize(), attribute.GetDecimals()) + ")";
  return ExpandReferences(Processor(), AttributeTableKey(attribute), fieldText, &UsedTables, attribute.GetMDO().Key);
}

bool TMDQueryMember::Bind(TMDQueryObj* queryObject) {
  // True means only that the member was bound before. A first bind returns false even when it
  // succeeds, so the result does not report failure. A member without an object name gets no MDO
  // here and is bound anew on each call.
  if (MDO) return true;
  TMDProcessor& level = Processor();
  TMDUniverse& universe = *level.Universe;
  // BindAttribute only turns these flags on and adds to the tables, so values from an earlier bind
  // would otherwise remain.
  ThroughKey = FromOtherObject = OptionalJoin = false;
  UsedTables.clear();
  const bool multiple = level.FactObjects.MultipleFacts;
  if (!ObjectName.empty()) {
    TMDO* object = nullptr;
    if (queryObject) {
      object = multiple ? level.FactObjects.FindMDO(ObjectName) : queryObject->ObjectFor(ObjectName);
      // With several facts, a member whose object FactObjects does not know is left unbound
      // without an error.
      if (multiple && !object) return false;
      // A sub-select or blob attribute may be bound although its object is not part of the query
      // object; for other attributes a missing object raises below.
      if (!object && !AttributeName.empty()) {
        TMDO* named = universe.Objects->FindByAlias(ObjectName);
        TMDOAttribute* attribute = named ? named->Attributes->Find(AttributeName) : nullptr;
        if (attribute && (attribute->IsSubSelect() || IsBlobLike(attribute->GetDataType()))) object = named;
      }
      if (!object)
        throw Exception("Logical error! Member object (dimension) " + ObjectName + " not found in binding process");
    } else {
      object = universe.Objects->FindByAlias(ObjectName);
    }
    MDO = object;
    Attribute = object ? object->Attributes->Find(AttributeName) : nullptr;
  }
  // The first test that fits decides, so a literal is not treated as an expression, nor an
  // expression as its attribute. When none fits, SQL stays as it was.
  if (AggregateKind == 15 && SubQuery) {
    BindCollection();
  } else if (Literal) {
    SQL = IsPrompt ? PromptSQL(Expression, SqlType()) : ValueText;
  } else if (queryObject && IsExpression && (!ObjectName.empty() || multiple || level.IsSubQuery)) {
    BindExpression();
  } else if (Attribute && MDO) {
    BindAttribute(queryObject);
  } else if (RunningKind) {
    SQL = "0.0";
  }
  // Comes after the value is set, because it wraps SQL in the member's conditions.
  ApplyOwnConditions(queryObject);
  // Must follow ApplyOwnConditions, which can clear SimpleColumn: when Grouping is 0, only simple
  // columns stay aggregatable.
  if (universe.Capabilities->Grouping == 0 && !SimpleColumn) Aggregatable = false;
  return false;
}

namespace {

bool HasMeasure(const TMDConditionList& list) {
  // Goes down into nested conditions, so a measure inside a group is found as well.
  for (int i = 0; i < list.Count(); ++i)
    if (list.Item(i).LevelClass == 3 || HasMeasure(list.Item(i).Conditions())) return true;
  return false;
}

}  // namespace

void TMDQueryMember::ApplyOwnConditions(TMDQueryObj* queryObject) {
  // Cleared before the early return, so that the text of an earlier bind does not remain.
  ConditionText.clear();
  if (Conditions.Count() == 0 || !queryObject) return;
  if (HasMeasure(Conditions)) throw Exception("Measure conditions can not reference other measures");
  TConditionContext context;
  context.QueryObject = queryObject;
  context.Force = true;
  std::string having;
  ConditionTexts(Processor(), Conditions, ConditionText, false, context, having);
  if (ConditionText.empty()) return;
  // With value v and condition c this gives "#if(c,v,null)". Rows that fail the condition yield
  // null, which aggregates such as sum skip.
  SQL = "#if(" + ConditionText + "," + SQL + ",null)";
  SimpleColumn = false;
}

void TMDQueryMember::BindCollection() {
  TMDProcessor& level = Processor();
  // A local processor that lends its conditions to LevelSelect; only the select text outlives this
  // method.
  TMDProcessor rows;
  rows.Universe = level.Universe;
  rows.ShareSession(level);
  rows.NoFilter = level.NoFilter;
  rows.AltName = ColumnName;
  rows.SetQueryText(SubQuery->QueryText);
  for (int i = 0; i < Conditions.Count(); ++i) rows.Conditions.AddCondition().Assign(Conditions.Item(i));
  // The rows of the outer row: its level keys, as the script binds them.
  TMDCondition& keys = rows.Conditions.AddCondition();
  keys.SetLogical(loAnd);
  for (TMDQueryMember* member : level.Members) {
    if (member->IsFact() || !member->IsGroupingMember() || !member->LevelKey) continue;
    TMDCondition& key = keys.Conditions().AddCondition();
    // The first key has no operator before it; later keys are joined by "and", so a row must match
    // the whole key.
    if (keys.Conditions().Count() > 1) key.SetLogical(loAnd);
    key.Active = true;
    key.SetAttribute(member->RawExpression);
    key.SetComparison(coEqual);
    // The key is compared with a column of the outer level, which ties the rows to the current
    // outer row. With query name Q, column C1 and type integer the value is literal('cast(Q.C1 as
    // integer)').
    key.SetValue("literal('cast(" + level.GetQueryName(":") + "." + member->ColumnName + " as " + member->SqlType() +
                 ")')");
  }
  // No level key was found, so the empty group is taken out again. It is the last condition, as it
  // was added after the copied ones.
  if (keys.Conditions().Count() == 0) rows.Conditions.Delete(rows.Conditions.Count() - 1);
  // The select alone: a build of its own would end the level's build.
  SQL = "#rowset({" + LevelSelect(rows) + "})";
}

void TMDQueryMember::BindExpression() {
  TMDProcessor& level = Processor();
  TStringList names;
  level.Universe->CollectNames(ValueText, names, true, false, false);
  // Must line up with names one for one, since SubstituteNames receives no names. That is why an
  // unknown name is pushed unchanged, and why both calls need the same flags.
  TStringList replacements;
  for (const std::string& name : names) {
    if (TMDUniverse::StartsWithPrompt(name)) {
      replacements.push_back(PromptSQL(name, SqlType()));
      continue;
    }
    TMDOAttribute* attribute = level.Universe->FindAttribute(name, false);
    if (!attribute) {
      replacements.push_back(name);
      continue;
    }
    NeedsView = NeedsView || attribute->IsSubSelect();
    // The parentheses keep the field's own operators together: a*2 with field b+c becomes (b+c)*2.
    replacements.push_back("(" + NullOrFieldText(*attribute, attribute->GetFieldName(), false) + ")");
  }
  SQL = ValueText;
  level.Universe->SubstituteNames(SQL, replacements, true, false, false);
}

std::string TMDQueryMember::ExpandAttributeRefs(const std::string& text, TMDQueryObj* queryObject,
                                                const std::string& viewName) {
  TMDProcessor& level = Processor();
  std::string result = text;
  for (size_t pos = result.find("${"); pos != std::string::npos; pos = result.find("${", pos)) {
    const size_t end = result.find('}', pos);
    if (end == std::string::npos) throw Exception("Unterminated ${Attribute} expression");
    // For "${UF}" at position 0, end is 4 and the name is the two characters from position 2.
    const std::string name = result.substr(pos + 2, end - pos - 2);
    const std::string expression = ReferenceExpression(name);
    level.Universe->FindAttribute(expression, true);
    TMDQueryMember* member = level.FindMember(level.Translate(expression));
    if (!member) throw Exception("Attribute " + name + " used in field expression not found");
    std::string output;
    // Without a view the reference becomes the member's own SQL, so the member has to be bound
    // first; with one it becomes the member's output from that view.
    if (viewName.empty()) {
      if (!member->MDO) member->Bind(queryObject);
      bool grouping = false;
      output = MemberSQL(level, *member, grouping, true);
    } else {
      uint8_t kind = 0;
      output = MemberOutput(level, *member, viewName, false, kind, true);
    }
    result.replace(pos, end + 1 - pos, output);
    // Moves past the inserted text, so a "${" inside it is not expanded again and cannot keep the
    // loop running.
    pos += output.size();
  }
  return result;
}

std::string TMDQueryMember::AttributeSQL(TMDOAttribute& attribute) const {
  const std::string& field = attribute.GetFieldName();
  // Only a blob held in a column needs the select below; other fields and sub-selects are used as
  // they are.
  if (!IsBlobLike(attribute.GetDataType()) || attribute.IsSubSelect()) return field;
  TMDOAttribute* key = attribute.GetMDO().Attributes->Find(attribute.GetLevel().KeyAttribute);
  if (!key) return field;
  // Blobs are never grouped: one row's value is read by the level's key.
  const std::string& table = attribute.TableName;
  const std::string& key_field = key->GetFieldName();
  // For blob F in table T, with key column K of attribute Codigo, this gives "(select first 1 F
  // from T where K=${Codigo} order by K)". The reference has the form that ExpandAttributeRefs
  // resolves.
  if (!IsFact())
    return "(select first 1 " + field + " from " + table + " where " + key_field + "=${" + key->Name + "} order by " +
           key_field + ")";
  // The select filters the blob's table by the key column, so the key must be in that same table.
  if (!SameTextAscii(key->TableName, table)) return field;
  // The smallest and largest key of a group are equal only when it holds a single key. Then that
  // row's text is read, up to 32000 characters; otherwise "(multiplos)" stands in for it.
  const std::string min = "${min(" + key->Name + ")}";
  return "(select first 1 #if(" + min + "<>${max(" + key->Name + ")},\"(multiplos)\",substring(" + field +
         " from 1 for 32000)) from " + table + " where " + key_field + "=" + min + ")";
}

void TMDQueryMember::BindAttribute(TMDQueryObj* queryObject) {
  TMDProcessor& level = Processor();
  TMDOAttribute* value = Attribute;
  std::string field = value->GetFieldName();
  SimpleColumn = true;
  SourceMDO = nullptr;
  // An ordered value also reads the ordering attribute of its own object, so it is not taken
  // through a relation.
  const bool ordered = !Attribute->Ordering.empty() && level.UseOrderKeys;
  // A join column has the same value at both ends. With Pedido.Cliente related to Cliente.Codigo
  // and Pedido as the current object, Cliente.Codigo is read from Pedido's column.
  if (queryObject && queryObject->Current && (!IsFact() || Attribute->Degenerate) && !ordered && Joinable) {
    TMDORelationsList path(level.Universe, false);
    RelationPath(level, *MDO, *queryObject->Current, path);
    for (int i = 0; i < path.Count(); ++i) {
      TMDORelation& relation = path.Item(i);
      char cardinality = ' ';
      bool left = false;
      TMDORelationField* own = SideOf(relation, *MDO, cardinality, left);
      // Relations further along the path, with MDO at neither end, are passed over.
      if (!own) continue;
      // Set before the attribute is compared, so the flag also holds when the value is read from
      // its own object after all.
      OptionalJoin = OptionalJoin || cardinality == '0';
      TMDORelationField& other = left ? relation.RightEnd() : relation.LeftEnd();
      TMDOAttribute* through = level.Universe->FindAttribute(other.ObjectKey + "." + other.AttributeName, false);
      if (!SameTextAscii(own->AttributeName, Attribute->Name) || !through || through->IsSubSelect()) continue;
      value = through;
      field = through->GetFieldName();
      if (OptionalJoin && IsNumeric(value->GetDataType())) {
        field = "#null_to_n($." + field + ",-2000000000)";
        SimpleColumn = false;
      }
      ThroughKey = FromOtherObject = true;
      SourceMDO = &through->GetMDO();
      break;
    }
  }
  if (IsBlobLike(DataType)) {
    // A fact member's "${min(...)}" references name members of an outer
    // select, which this level does not write: it reads the field.
    AttributeText = IsFact() ? field : AttributeSQL(*value);
    field = AttributeText;
    NeedsView = true;
  } else {
    AttributeText = field;
    NeedsView = value->IsSubSelect();
  }
  PreAggregated = value->PreAggregated;
  Aggregatable = value->CanGroup || level.Universe->Capabilities->Grouping != 0;
  // A '$' shows that the text still holds a reference to expand, so it is not a bare column.
  if (AttributeText.find('$') != std::string::npos) SimpleColumn = false;
  AddSorted(UsedTables, AttributeTableKey(*value));
  SQL = NullOrFieldText(*value, field, false);
  // The attribute is a blob but the member's own type is not, so only the first 1024 characters
  // are read as its value.
  if (IsBlobLike(value->GetDataType()) && !IsBlobLike(DataType)) SQL = "substring(" + SQL + " from 1 for 1024)";
  if (ordered) {
    TMDOAttribute& ordering = MDO->Attributes->AttributeByName(Attribute->Ordering);
    const std::string key = NullOrFieldText(ordering, ordering.GetFieldName(), false);
    // Zero padding to 11 characters makes text order follow number order for values that are not
    // negative: 7 becomes 00000000007 and 12 becomes 00000000012, while unpadded "12" would sort
    // before "7".
    SQL = "cast(#lpad(cast(" + key + " as varchar(32)),11,'0') as char(11)) || " + SQL;
    SimpleColumn = false;
  }
}

}  // namespace kuv::MDModel
