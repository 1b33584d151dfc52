#pragma once
// A frame's screen customisation: the stored levels of the settings registry
// laid over the definitions of the frame's side (caption, visibility,
// required, read-only, default, order and group), the frame's compact mode
// and the extension modules the customisation names.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/common/defs/symbol_def.h"
#include "server/common/objects/registry.h"

namespace kuv {

class TkuvCustomMethodView;
class TKUVSymbolDef;
class TKUVSymbolDefs;
class TDataSet;
class TBehaviorList;
class TMFEHandlers;
class TField;
struct TKUVCItem;

struct TFrameCustomization {
  IntfPtr<IRegistry> Registry;
  std::string Transaction;
  std::string CustomizationKey;
  // When not empty, the whole key of the customisation (transaction and
  // customisation key are then not used for it).
  std::string FurtherKey;
  bool Params = true;
  bool Compact = false;
  // Where the named extension modules' handlers are added (may be null).
  TMFEHandlers* Handlers = nullptr;
  // Receives the customisation's behaviour scripts (may be null).
  TBehaviorList* Behaviors = nullptr;
  // A hidden definition stays hidden: its entry can only hide a visible one.
  bool KeepHidden = false;
  // Each field that has an entry, after the entry was laid over it.
  std::function<void(const TKUVCItem& entry, TField& field)> OnFieldCustomized;
};

// The view's definitions of one side (parameters or result fields), in order.
std::vector<TKUVSymbolDef*> ViewDefinitions(TkuvCustomMethodView& view, bool params);
// The definitions of a set, in order.
std::vector<TKUVSymbolDef*> SetDefinitions(const TKUVSymbolDefs& defs);
// A copy of the definitions.
std::unique_ptr<TKUVSymbolDefs> CopyDefinitions(const std::vector<TKUVSymbolDef*>& defs);

// Applies the customisation to defs and to the fields of dataSet (may be
// null); answers the compact mode it stores. A fixed list of a definition
// takes the captions the customisation gives its keys. requiredFromDefs:
// the fields take their required flag from the definitions. A failing load
// raises its message prefixed by "Erro no sistema de customização de telas,
// os arquivos de cache devem estar corrompidos:".
bool ApplyFrameCustomization(const TFrameCustomization& customization, const std::vector<TKUVSymbolDef*>& defs,
                             TDataSet* dataSet, bool requiredFromDefs);

}  // namespace kuv
