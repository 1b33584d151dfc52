#pragma once
// The rows of a business transaction as the providers read them, and the
// call that gets them. Providers take the call as a routine so that it can
// be answered without a server.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/values/variant.h"

namespace kuv {

class TSPRow {
 public:
  void Add(std::string field, Variant value) { fields_.emplace_back(std::move(field), std::move(value)); }
  // The field of that name (any letter case); raises when the row has none.
  const Variant& Value(const std::string& field) const;
  std::string Text(const std::string& field) const { return Value(field).ToString(); }
  // An integer column in decimal.
  std::string Decimal(const std::string& field) const { return std::to_string(Value(field).ToInt()); }

 private:
  std::vector<std::pair<std::string, Variant>> fields_;
};

using TSPRows = std::vector<TSPRow>;
// (method, parameter names or none for positional values, values) -> the rows.
using TBusinessCall =
    std::function<TSPRows(const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values)>;

// Every result row of the method, through the remote-call layer.
TSPRows KuvCallRows(const std::string& method, const std::vector<std::string>& names, const std::vector<Variant>& values);

}  // namespace kuv
