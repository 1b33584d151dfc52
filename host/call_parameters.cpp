#include "host/call_parameters.h"

#include "host/host_transactions.h"
#include "platform/core/stream.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

// The records' flags byte (the second of a saved recordset), the stream left
// where it was; 0 when the stream is shorter.
uint8_t PeekRecordsetFlags(TStream& parameters) {
  const int64_t start = parameters.Position();
  uint8_t head[2] = {0, 0};
  const int64_t read = parameters.Read(head, sizeof head);
  parameters.SetPosition(start);
  return read == sizeof head ? head[1] : 0;
}

// Whether records read with their own definitions would have taken anything
// from the interface's: compact definitions of a named parameter set are
// completed from those, and an empty definitions chunk leaves them in place.
bool WantsInterfaceDefinitions(const TkuvRecordset& params) {
  const TKUVSymbolDefs* schema = params.Schema();
  if (schema == nullptr) return true;
  return !(params.Flags() & TkuvRecordset::kFlagFullDefinitions) && schema->GetKind() == kParameterKind &&
         !schema->GetName().empty();
}

// The records with the method's parameter definitions from the interface
// libraries, unless the caller sent its own with them.
std::unique_ptr<TkuvRecordset> ReadDescribedParameters(const std::string& method, TStream* parameters) {
  auto params = std::make_unique<TkuvRecordset>();
  // A library method may have no interface; the records are read all the same.
  if (HasInterface(method)) {
    try {
      params->SetDefinitionName(method);
    } catch (const std::exception&) {
      // As with no interface: the records are read with the definitions they carry.
    }
  }
  if (parameters) params->LoadFromStream(*parameters, true, TkuvRecordset::TStreamOrigin::Outside);
  return params;
}

}  // namespace

std::unique_ptr<TkuvRecordset> ReadCallParameters(const std::string& method, TStream* parameters) {
  // An aliased name ("alias:name") leaves its alias on the records: read as always.
  if (!parameters || method.find(':') != std::string::npos ||
      !(PeekRecordsetFlags(*parameters) & TkuvRecordset::kFlagDefinitions))
    return ReadDescribedParameters(method, parameters);
  const int64_t start = parameters->Position();
  auto params = std::make_unique<TkuvRecordset>();
  params->LoadFromStream(*parameters, true, TkuvRecordset::TStreamOrigin::Outside);
  if (!WantsInterfaceDefinitions(*params)) return params;
  parameters->SetPosition(start);
  return ReadDescribedParameters(method, parameters);
}

}  // namespace kuv
