#include "dimmod/md_table_preparation.h"

#include <memory>

#include "dimmod/md_attribute.h"
#include "dimmod/md_compiler_prompts.h"
#include "dimmod/md_expr_info.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_level_select.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_object_sets.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sql_literal.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::MDModel {

namespace {

constexpr const char* kBreak = "\r\n";

std::string CutComma(std::string text) {
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

std::string Before(const std::string& text, char c) { return text.substr(0, text.find(c)); }

// A processor of the compilation's session, for a sub-query the emitter writes.
std::unique_ptr<TMDProcessor> SubQuery(TMDProcessor& query, const std::string& name) {
  auto sub = std::make_unique<TMDProcessor>();
  sub->JoinCompilation(query);
  sub->NoFilter = query.NoFilter;
  sub->SetName(name);
  return sub;
}

// The table's own columns: their definitions and their names.
struct TTableColumns {
  std::string Definitions;
  std::string Names;
};

TTableColumns ColumnsOf(TTablesSchema& table) {
  TTableColumns columns;
  for (int i = 0; i < table.FieldCount(); ++i) {
    const TFieldsSchema& field = table.Field(i);
    columns.Definitions += field.Name + " " + SqlColumnType(field.DataType, field.Size) + ",";
    columns.Names += field.Name + ",";
  }
  columns.Definitions = CutComma(columns.Definitions);
  columns.Names = CutComma(columns.Names);
  return columns;
}

std::string CreateTable(const std::string& name, const std::string& definitions) {
  return "#private() #set(" + name + ",${#createtable(" + definitions + ")})" + kBreak;
}

std::string ContractView(TMDProcessor& query, TTablesSchema& table) {
  TMDUniverse& universe = *query.Universe;
  const std::string contract_name = Before(table.Key, '$');
  std::string text = "#set(" + table.PhysicalName + ",{#view(" + kBreak;
  TStringList implementing;
  universe.ObjectsImplementing(contract_name, implementing);
  TMDO& contract = *universe.FindObject(contract_name, true);
  bool first = true;
  for (const std::string& name : implementing) {
    TMDO& object = *universe.FindObject(name, true);
    auto sub = SubQuery(query, "query_" + contract_name);
    sub->AllowDuplicates = true;
    for (int i = 0; i < contract.Attributes->Count(); ++i) {
      TMDOAttribute& attribute = contract.Attributes->Item(i);
      const TMDOAttribute* implementation = nullptr;
      for (int j = 0; j < object.Attributes->Count() && !implementation; ++j)
        if (Listed(object.Attributes->Item(j).Implements, contract_name + "." + attribute.Name))
          implementation = &object.Attributes->Item(j);
      TMDQueryMember& member = sub->AddDimMember();
      if (implementation) {
        member.SetExpression(object.Name + "." + implementation->FullName);
      } else {
        member.SetExpression("literal('null')");
        member.DataType = attribute.GetDataType();
        member.DataSize = attribute.GetDataSize();
      }
      member.ColumnName = attribute.Name;
    }
    if (!first) text += std::string("union all") + kBreak;
    first = false;
    text += LevelSelect(*sub) + kBreak;
  }
  return text + ")});" + kBreak + kBreak;
}

// The type a method's parameter gives the prompt that feeds it.
TExprInfo ParameterInfo(const std::string& methodName, const std::string& parameter) {
  TExprInfo info;
  auto definitions = TKUVSymbolDefs::CreateForInterface(methodName, 1, true);
  const int index = definitions ? definitions->IndexOf(parameter) : -1;
  if (index < 0) return info;
  const TKUVSymbolDef& definition = definitions->GetItem(index);
  const TDbInfo db = format_to_db_info(std::string(1, definition.DataType()), definition.Size(), definition.Decimals());
  info.DataType = db.FieldType;
  info.Size = db.Size;
  return info;
}

// The SQL of a value that a "{p:}" block gives a server call: a number as
// it is, a quoted text as a text constant, a literal() call as its raw SQL
// (which the query route runs only for the pass-through group). Anything
// else would reach the database as SQL no name of the universe vouches for.
std::string MethodParamValueSql(TMDUniverse& universe, const TMDMethodParam& param) {
  const std::string& value = param.Value;
  if (IsSqlNumber(value)) return value;
  const char quote = value.empty() ? '\0' : value.front();
  if ((quote == '\'' || quote == '"') && value.size() >= 2 && value.back() == quote &&
      value.find(quote, 1) == value.size() - 1)
    return SqlLiteral(std::string_view(value).substr(1, value.size() - 2));
  if (TMDUniverse::StartsWithLiteral(value)) return universe.TranslateFunctions(value);
  throw Exception(std::string("Valor de parâmetro inválido: "_w) + param.Name + "=" + value);
}

// Fills the work table from the rows of a server call; the select of the
// values the call takes that are not prompts goes into valuesLine.
std::string MethodTable(TMDProcessor& query, TMDProcessor& level, TTablesSchema& table, std::string& valuesLine) {
  const std::string work = table.PhysicalName + "_" + level.Name();
  const std::string owner = Before(table.Key, '%');
  std::string arguments, values;
  for (TMDQueryMember* member : level.Members)
    for (int i = 0; i < member->MethodParams.Count(); ++i) {
      const TMDMethodParam& param = member->MethodParams.Item(i);
      const size_t dot = param.Name.rfind('.');
      std::string object = dot == std::string::npos ? std::string() : param.Name.substr(0, dot);
      const std::string name = dot == std::string::npos ? param.Name : param.Name.substr(dot + 1);
      if (object.find('$') == std::string::npos) object = object + "$" + object;
      if (!SameTextAscii(object, owner)) continue;
      if (param.Value.size() >= 6 && SameTextAscii(param.Value.substr(0, 6), "prompt")) {
        AddPrompt(query, param.Value, name, false, ParameterInfo(table.MethodName, name), 0);
        if (query.Preparing) continue;
        arguments += name + "=:" + FindPrompt(query, param.Value, name)->Name + ",";
      } else {
        values += MethodParamValueSql(*query.Universe, param) + " as " + name + ",";
        arguments += name + "=:" + work + "_VALS." + name + ",";
      }
    }
  const TTableColumns columns = ColumnsOf(table);
  std::string row;
  for (int i = 0; i < table.FieldCount(); ++i) row += ":CALL_" + work + "." + table.Field(i).Name + ",";
  std::string text = CreateTable(work, columns.Definitions);
  text += "#call:_CALL_" + work + " " + table.MethodName + "(" + CutComma(arguments) + ");" + kBreak;
  text += "#each() _CALL_" + work + " AS CALL_" + work + ";" + kBreak;
  text += " #rpl(no) insert into #replace(" + work + ")(" + columns.Names + ") values(" + CutComma(row) + ");" +
          kBreak + kBreak;
  if (!values.empty())
    valuesLine = std::string(query.NoFilter ? "#nofilter()\r\n" : "") + "select:" + work + "_VALS " + CutComma(values) +
             " FROM DUAL;" + kBreak;
  return text;
}

// The first level of the union chain the level belongs to.
const TMDProcessor& ChainFirst(const TMDProcessor& level) {
  const TMDProcessor* first = &level;
  while (first->ParentUnion) first = first->ParentUnion;
  return *first;
}

// The members and conditions that fill the work table of a set (the keys
// of its members) or of a group (its measure by its dimensions, under the
// query's conditions); false for neither.
bool DefineFillQuery(TMDProcessor& query, TMDO& object, const TTableColumns& columns, TMDProcessor& sub) {
  TMDUniverse& universe = *query.Universe;
  if (universe.Sets->FindSet(object.FullName)) {
    const std::string key_attribute = object.MainLevel ? object.MainLevel->KeyAttribute : std::string();
    sub.AddDimMember().SetExpression(object.ParentName + "." + key_attribute);
    sub.SetConditions(*object.Conditions);
    sub.TargetColumns = "key_value";
    return true;
  }
  if (const TMDOGroup* group = universe.Groups->FindGroup(object.FullName)) {
    for (const std::string& dimension : group->Dimensions) sub.AddDimMember().SetExpression(dimension);
    sub.AddFactMember().SetExpression(group->Measure);
    sub.SetConditions(ChainFirst(query).Conditions);
    // The select's columns land in the table's own columns, in order.
    sub.TargetColumns = columns.Names;
    return true;
  }
  return false;
}

std::string MaterializedCopy(TTablesSchema& table, const TTableColumns& columns) {
  return CreateTable(table.PhysicalName, columns.Definitions) + "insert into #replace(" + table.PhysicalName + ")(" +
         columns.Names + ") select " + columns.Names + " from " + table.SourceName + ";" + kBreak + kBreak;
}

// A set's or a group's work table filled by its sub-query, else a
// materialized copy of the table's source.
std::string FilledTable(TMDProcessor& query, TTablesSchema& table, TMDO* object) {
  const TTableColumns columns = ColumnsOf(table);
  auto sub = SubQuery(query, "query_" + table.TableName);
  if (!object || !DefineFillQuery(query, *object, columns, *sub)) return MaterializedCopy(table, columns);
  sub->TargetTable = table.PhysicalName;
  std::string script;
  sub->BuildScript(script);
  return CreateTable(table.PhysicalName, columns.Definitions) + script + kBreak;
}

}  // namespace

std::string TablePreparation(TMDProcessor& query, TMDProcessor& level) {
  if (level.Tables.Count() == 0) LevelSelect(level);
  std::string text;
  TMDUniverse& universe = *query.Universe;
  for (int i = 0; i < level.Tables.Count(); ++i) {
    TTablesSchema& table = level.Tables.Item(i);
    if (table.PhysicalName.empty() || Listed(level.Session->BuildNames, table.PhysicalName)) continue;
    level.Session->BuildNames.push_back(table.PhysicalName);
    if (table.NoDescribe) {
      text += ContractView(query, table);
    } else if (!table.MethodName.empty()) {
      std::string values_line;
      text += MethodTable(query, level, table, values_line);
      // The values are selected before anything this preparation wrote.
      text = values_line + text;
    } else {
      text += FilledTable(query, table, universe.Objects->FindByKey(Before(table.Key, '%')));
    }
  }
  return text;
}

}  // namespace kuv::MDModel
