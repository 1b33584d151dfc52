#pragma once
// The parameters a query's prompts ask for, so that a parameter dialog can
// be built from them as from any transaction's: one per value (a range two,
// "_start" and "_end"), a date range's interval list ("_interval"), and for
// prompts of one group a list choosing which of them the caller fills
// ("grp_" + group). A prompt on the key of a level looks its values up in
// the universe ("md!quillomar") by the level's code and description.
#include <string>
#include <string_view>

namespace kuv {
class TKUVCustomSymbolDefs;
class TKUVSymbolDef;
}  // namespace kuv

namespace kuv::MDModel {

class TMDPromptList;
class TMDUniverse;

// For each prompt in order (n from 0): fills its expression information
// from the universe when it names an attribute, gives it a caption and a
// name ("prompt_" + n) when it has none, and adds its parameters to defs.
void AddPromptParams(TMDUniverse& universe, TMDPromptList& prompts, TKUVCustomSymbolDefs& defs);

// The interval choices of a date range, as a lookup list.
extern const std::string_view kIntervalList;

}  // namespace kuv::MDModel
