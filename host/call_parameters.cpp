#include "host/call_parameters.h"

#include <optional>

#include "host/host_transactions.h"
#include "platform/core/recent_by_key.h"
#include "platform/core/stream.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/field_kind.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/saved_definitions.h"
#include "server/common/recordset/stream_buffers.h"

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

// Records of calls this thread ran, by the definitions they were read with,
// the latest last: a caller sends the same definitions call after call.
constexpr size_t kKeptParameters = 4;
thread_local TRecentByKey<std::unique_ptr<TkuvRecordset>, kKeptParameters> tKept;

// Records kept with these definitions (their own, read once), else new ones.
std::unique_ptr<TkuvRecordset> KeptParameters(const std::string& definitions) {
  std::optional<std::unique_ptr<TkuvRecordset>> kept = tKept.Take(definitions);
  return kept ? std::move(*kept) : std::make_unique<TkuvRecordset>();
}

// A long text is read as text; a blob's value is a stream over the records
// and a nested record's rows that may still be held.
bool OnlyPlainValues(const TkuvRecordset& records) {
  for (int32_t i = 0; i < records.FieldCount(); ++i) {
    const TFieldLayout& field = records.FieldLayout(i);
    if (field.Kind == TValueKind::Raw || (field.Kind == TValueKind::Long && field.Letter != kTypeText)) return false;
  }
  return true;
}

}  // namespace

TCallParameters ReadCallParameters(const std::string& method, TStream* parameters) {
  // An aliased name ("alias:name") leaves its alias on the records: read as always.
  if (!parameters || method.find(':') != std::string::npos ||
      !(PeekRecordsetFlags(*parameters) & TkuvRecordset::kFlagDefinitions))
    return {ReadDescribedParameters(method, parameters), {}};
  const int64_t start = parameters->Position();
  TCallParameters params{nullptr, SavedDefinitions(*parameters)};
  params.Records = KeptParameters(params.Definitions);
  // Kept records have these very definitions: they are not read again.
  params.Records->LoadFromStream(*parameters, params.Records->FieldCount() == 0,
                                 TkuvRecordset::TStreamOrigin::Outside);
  if (!WantsInterfaceDefinitions(*params.Records)) return params;
  parameters->SetPosition(start);
  return {ReadDescribedParameters(method, parameters), {}};
}

void KeepCallParameters(TCallParameters parameters) {
  if (parameters.Definitions.empty() || !parameters.Records || !OnlyPlainValues(*parameters.Records) ||
      !WithinStreamBuffers(*parameters.Records))
    return;
  tKept.Keep(std::move(parameters.Definitions), std::move(parameters.Records));
}

}  // namespace kuv
