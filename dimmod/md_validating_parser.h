#pragma once
// TMDExprParser: the parser of member expressions that, with Validate set,
// tests while it parses that every function, measure, attribute, object and
// qualifier the expression names exists in the universe, so that a wrong
// name fails with a message that names it.
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/md_expr_parser.h"

namespace kuv::MDModel {

class TMDUniverse;

class TMDExprParser : public MDExpr::TExprParser {
 public:
  TMDExprParser(TMDUniverse* universe, std::string_view objectPrefix);

  void FireEvent(MDExpr::TExprNode& node) override;

  std::string ObjectPrefix;
  TMDUniverse* Universe;
  bool Validate = false;

 private:
  void TestFunction(const MDExpr::TExprNode& node) const;
  void TestVariable(const MDExpr::TExprNode& node) const;
  void TestQualifiers(const std::vector<std::string>& comments) const;
  // name as object.attribute: the object by alias, the attribute when
  // required or given.
  void TestObjectAttribute(std::string_view name, bool required) const;
  void TestMethodParam(std::string_view name) const;
};

}  // namespace kuv::MDModel
