#pragma once
// A security group's data filter ("quillomar_std_filter") on its way into
// the model queries of a call. The application server hands it over as the
// call's progress text: "FILTER:" followed by the filter, set while a
// group's report renders. Every model query made within the call (nested
// calls included) takes it as one more condition, written in the model's
// condition language ("cliente.uf = 'SP'"); a filter that does not compile,
// or fails in the database, fails the query, never runs it unfiltered.
#include <string>

namespace kuv {

inline constexpr const char* kStandardDataFilter = "quillomar_std_filter";

// The filter a progress text carries; empty when it carries none.
std::string DataFilterOfProgress(const std::string& progress);

// The errors of a data filter: one the condition language does not compile,
// and one that compiles but fails in the database (the query runs without
// it); and their recognition in an error text that carries them further (a
// report's failure, a remote call's error).
enum class TDataFilterError { None, Compile, Database };
std::string DataFilterErrorText(const std::string& filter, const std::string& reason);
std::string DataFilterDatabaseErrorText(const std::string& filter, const std::string& reason);
TDataFilterError DataFilterErrorOf(const std::string& message);

}  // namespace kuv
