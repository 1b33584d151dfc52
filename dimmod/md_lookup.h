#pragma once
// The lookup sub-query of a "collection" value: one column read under the
// conditions written inside the call.
#include <memory>
#include <string>

namespace kuv::MDModel {

class TMDProcessor;

// text is the whole call (functionName + "(" + conditions + ")"); the
// caller adds the lookup to its level's lookups.
std::unique_ptr<TMDProcessor> CreateLookup(TMDProcessor& query, const std::string& expression, const std::string& text,
                                           const std::string& functionName);

}  // namespace kuv::MDModel
