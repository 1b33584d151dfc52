#pragma once
// The parameter records of a call as the server reads them from a request.
#include <memory>
#include <string>

namespace kuv {

class TStream;
class TkuvRecordset;

// A call's parameter records, and the definitions they were read with when
// those were the caller's own (SavedDefinitions; empty otherwise).
struct TCallParameters {
  std::unique_ptr<TkuvRecordset> Records;
  std::string Definitions;
};

// The records with the method's parameter definitions from the interface
// libraries (a method without an interface: none), unless the caller sent
// definitions of its own: those replace the interface's, which are looked up
// and copied only when the records' definitions take something from them
// (compact definitions of the interface's set, or an empty chunk). No
// parameters: an empty set of the interface's definitions. Records read
// with the caller's definitions go into records this thread kept from an
// earlier call with the very same definitions, when there are such: those
// are not read again.
TCallParameters ReadCallParameters(const std::string& method, TStream* parameters);

// Keeps the records of a call that has ended for this thread's next call
// with the same definitions: only records read with the caller's own
// definitions, whose values are all plain (a blob's value is a stream over
// the records, a nested record's a rowset that may still be held).
void KeepCallParameters(TCallParameters parameters);

}  // namespace kuv
