#pragma once
// The document-model methods (data source "quillomar"): DOC_MODELS.Create,
// .Update and .Read keep a model in KUVSYS_DOC_MODELS and its fields in
// KUVSYS_DOC_MODEL_FIELDS; .GetLookupList lists the dimensions a field may
// look up; .InstallModule turns a model into a module (MODULE.EVOLVE.Run,
// MODULE.Compiler, MODULE.Install) and publishes it (status 2);
// .UninstallModule removes the module and sets the model back to status 0.
#include <cstdint>
#include <string>
#include <vector>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

namespace MDModel {
class TMDUniverse;
}

// The field definition the generator receives for a field's type code.
struct TDocFieldType {
  std::string Letter;
  int32_t Size = 0, Decimals = 0;
  std::string RecordType;
  int32_t FlagItem = 0;  // 0: none; 1 code attribute, 2 display attribute
};
TDocFieldType DocFieldType(int32_t code, int32_t size, int32_t decimals);

struct TLookupDimension {
  std::string Caption, Name, KeyAttr, CodAttr, DisplayAttr;
};
// The main levels with a key attribute, sorted by caption.
std::vector<TLookupDimension> LookupDimensions(MDModel::TMDUniverse& universe);

void DocModelsCreate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void DocModelsUpdate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void DocModelsRead(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void DocModelsGetLookupList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void DocModelsInstallModule(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void DocModelsUninstallModule(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

void RegisterDocModelMethods();

}  // namespace kuv
