#include "dimmod/md_validating_parser.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_functions.h"
#include "dimmod/md_measure_levels.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_names.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_qualifiers.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interfaces.h"

namespace kuv::MDModel {

namespace {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string Text(std::string_view utf8) { return std::string(utf8); }

// The message of a failed test with a prefix in front.
template <class Test>
void WithPrefix(std::string_view prefix, Test test) {
  try {
    test();
  } catch (const Exception& e) {
    throw Exception(std::string(prefix) + e.Message());
  }
}

std::string ParamNames(const TStringList& params) {
  std::string out;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ",";
    out += params[i].substr(0, params[i].find('='));
  }
  return out;
}

bool InterfaceHasParam(const std::string& method, const std::string& param) {
  try {
    KuvInterfacesInstance().InterfaceByName(method).ParamByName(param);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

TMDExprParser::TMDExprParser(TMDUniverse* universe, std::string_view objectPrefix)
    : ObjectPrefix(objectPrefix), Universe(universe) {}

void TMDExprParser::FireEvent(MDExpr::TExprNode& node) {
  TExprParser::FireEvent(node);
  if (!Validate) return;
  if (dynamic_cast<MDExpr::TExprFunc*>(&node))
    TestFunction(node);
  else if (dynamic_cast<MDExpr::TExprVar*>(&node))
    TestVariable(node);
}

void TMDExprParser::TestFunction(const MDExpr::TExprNode& node) const {
  const std::string name = node.GetName();
  const TMDFunction* function = Universe->Functions->FindFunction(name, false);
  if (!function) throw Exception(Text("Função "_w) + Quoted(name) + Text(" não existe"_w));
  const int params = static_cast<int>(function->Params.size());
  if (function->CheckArity && node.Count() != params)
    throw Exception(Text("A função "_w) + Quoted(name) + " deve possuir " + std::to_string(params) +
                    Text(" parâmetro(s): "_w) + ParamNames(function->Params));
  if (node.Count() > 0 && !node.Tokens.empty()) TestQualifiers(node.Tokens);
}

void TMDExprParser::TestVariable(const MDExpr::TExprNode& node) const {
  const std::string name = node.GetName();
  const bool known = Universe->Measures->Find(name) || Universe->FindAttribute(name, false) ||
                     (!ObjectPrefix.empty() && Universe->FindAttribute(ObjectPrefix + "." + name, false));
  if (!known) throw Exception("O attributo " + Quoted(name) + Text(" não existe"_w));
  TestQualifiers(node.Tokens);
}

void TMDExprParser::TestQualifiers(const std::vector<std::string>& comments) const {
  for (const std::string& comment : comments) {
    const std::string block = "{" + comment + "}";
    TMDMeasureLevelList levels;
    ParseMeasureLevels(block, levels);
    TStringList breaks;
    ExtractRelationItems(block, breaks);
    TMDMethodParamList params;
    ParseMethodParams(block, params);
    for (int i = 0; i < levels.Count(); ++i) {
      const std::string& level = levels.Item(i).LevelName;
      if (IsReservedMemberName(level)) continue;
      WithPrefix(Text("Erro na expressão de nível: "_w), [&] { TestObjectAttribute(level, false); });
    }
    for (const std::string& item : breaks) {
      if (IsReservedMemberName(item)) continue;
      WithPrefix(Text("Erro na expressão de quebra: "_w), [&] { TestObjectAttribute(item, true); });
    }
    for (int i = 0; i < params.Count(); ++i) TestMethodParam(params.Item(i).Name);
  }
}

void TMDExprParser::TestObjectAttribute(std::string_view name, bool required) const {
  std::string object_name;
  std::string attribute;
  SplitLastDot(name, object_name, attribute);
  TMDO* object = Universe->Objects->FindByAlias(object_name);
  if (!object) throw Exception("O objeto " + Quoted(object_name) + Text(" não existe"_w));
  if ((required || !attribute.empty()) && !object->Attributes->Find(attribute))
    throw Exception("O atributo " + Quoted(attribute) + " do objeto " + object_name + Text(" não existe"_w));
}

void TMDExprParser::TestMethodParam(std::string_view name) const {
  std::string object_name;
  std::string param;
  SplitLastDot(name, object_name, param);
  const std::string prefix = Text("Erro nos parâmetros da medida: "_w);
  TMDO* object = Universe->Objects->FindByAlias(object_name);
  if (!object || object->Tables->Count() == 0)
    throw Exception(prefix + "O objeto " + Quoted(object_name) + Text(" não existe"_w));
  if (!InterfaceHasParam(object->Tables->Item(0).MethodName, param))
    throw Exception(prefix + Text("O parâmetro "_w) + param + " do objeto " + Quoted(object_name) +
                    Text(" não existe"_w));
}

}  // namespace kuv::MDModel
