#pragma once
// The parameter records of a call as the server reads them from a request.
#include <memory>
#include <string>

namespace kuv {

class TStream;
class TkuvRecordset;

// The records with the method's parameter definitions from the interface
// libraries (a method without an interface: none), unless the caller sent
// definitions of its own: those replace the interface's, which are looked up
// and copied only when the records' definitions take something from them
// (compact definitions of the interface's set, or an empty chunk). No
// parameters: an empty set of the interface's definitions.
std::unique_ptr<TkuvRecordset> ReadCallParameters(const std::string& method, TStream* parameters);

}  // namespace kuv
