#include "server/common/defs/distinct_column_names.h"

#include <algorithm>

#include "platform/text/ansi_case.h"

namespace kuv {

std::vector<std::string> DistinctColumnNames(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  distinct.reserve(names.size());
  const auto taken = [&distinct](const std::string& name) {
    return std::any_of(distinct.begin(), distinct.end(), [&](const std::string& t) { return AnsiSameText(t, name); });
  };
  for (size_t c = 0; c < names.size(); ++c) {
    const std::string& source = names[c];
    const auto same = std::count_if(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(c),
                                    [&](const std::string& before) { return AnsiSameText(before, source); });
    int64_t number = same;
    std::string name = number == 0 ? source : source + "_" + std::to_string(number);
    while (taken(name)) name = source + "_" + std::to_string(++number);
    distinct.push_back(std::move(name));
  }
  return distinct;
}

}  // namespace kuv
