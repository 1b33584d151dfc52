#pragma once
// Calls whose parameters and results travel in the recordset stream: the
// in-process calls of the libraries and the calls of the package protocol.
// The parameters are the first record of the parameter recordset (its
// data-source tag names the default data source); the result is the
// method's rows saved with their definitions (kind 1, or 3 when it gave no
// rows) or the error text (kind 2).
#include <cstdint>
#include <string>

#include "host/host_request.h"
#include "platform/core/istream.h"
#include "platform/core/stream.h"

namespace kuv {

class TkuvRecordset;

struct TRecordsetCallResult {
  uint8_t Kind = 0;
  std::string Bytes;
};

inline constexpr const char* kDefaultDataSourceTag = "KUVREQUEST/DEFAULTDS/1.0";

// The first record's fields by name (nested rowsets as rowset values).
THostValues ValuesOfParams(TkuvRecordset& params);
// Gives the request the parameter records (the first as its parameters, the
// rest as its later records) and the recordset's tags; the data-source tag,
// when set, names the default data source.
void TakeParams(THostRequest& request, TkuvRecordset& params);
// A request made by outer, on this thread.
TRecordsetCallResult CallWithRecordsets(THostRequest& outer, const std::string& method, IStream* params);
// Runs a request whose values came from ValuesOfParams; never raises.
TRecordsetCallResult RunForRecordsets(THostRequest& request);

}  // namespace kuv
