#pragma once
// The prompts a compilation finds in member expressions and conditions:
// their names, and the prompts it adds to the query's prompt list.
#include <cstdint>
#include <string>

#include "dimmod/md_expr_info.h"

namespace kuv::MDModel {

class TMDProcessor;
class TMDPrompt;

// The name of a "prompt" call: its first argument (without a leading ":"
// as written, else translated), or the translated caption without
// arguments. Raises "Nome de prompt inválido: <name>" for a name that is
// no plain identifier.
std::string PromptName(const TMDProcessor& level, const std::string& expression, const std::string& caption);
TMDPrompt* FindPrompt(TMDProcessor& level, const std::string& expression, const std::string& caption);
// The prompt of that name, or a new automatic one; with the caller's values
// given (TMDPromptList::ValueOf) it takes them and answers whether it has a
// value, else it answers true. attribute: what
// the prompt is compared with (empty when it is no condition's value).
bool AddPrompt(TMDProcessor& level, const std::string& expression, const std::string& caption, bool hasValue,
               const TExprInfo& info, uint8_t kind, const std::string& attribute = {});

}  // namespace kuv::MDModel
