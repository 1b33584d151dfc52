#pragma once
// The conditions of a method frame (visible, enabled and group conditions):
// constraint expressions whose variables are the frame's data. A plain name
// is that field's value; "record.field" is the set of that column over the
// rows of the nested record field; name(arguments) calls the server method
// of that full name with the arguments by position.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TkuvRecordset;

class TFrameConditions {
 public:
  // Empty when the frame has no data set: every variable is then Null.
  std::function<Variant(const std::string& field)> FieldValue;
  // When set, a name holding "parent." (any case) is the master's field
  // named after its first ".".
  std::function<Variant(const std::string& field)> ParentFieldValue;
  std::function<std::unique_ptr<TkuvRecordset>(const std::string& recordField)> NestedRows;
  // The first result row of a server method; a remote call when empty.
  std::function<std::vector<Variant>(const std::string& method, const std::vector<Variant>& arguments)> CallMethod;

  // The expression's value read as a Boolean; parse and evaluation errors raise.
  bool Evaluate(const std::string& expression) const;
  Variant Value(const std::string& expression) const;

 private:
  Variant Variable(const std::string& name) const;
  Variant Call(const std::string& method, const std::vector<Variant>& arguments) const;
};

}  // namespace kuv
