#pragma once
// The short forms of a remote call: KuvCall fills a parameter recordset from
// values and answers the result recordset; KuvCallValues and
// KuvCallRecordset answer the values of the first result row.
//
// Values are placed by position when names is empty or holds exactly one
// empty name (value i to field i), else by name (the two lists must be as
// long). An empty text travels as null.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/values/variant.h"
#include "server/common/remote/client_recordset.h"

namespace kuv {

// The result recordset, the caller's. The called method's failure raises
// EkuvRemoteError; names that do not match the values raise "Parameter list
// and names don't match" before anything is sent. A server given (even an
// empty one) replaces the server part of the method's address.
std::unique_ptr<TkuvClientRecordset> KuvCall(const std::string& method, std::span<const std::string> names,
                                             std::span<const Variant> values, const std::string& server = {});

// True with the first result row's values in field order; false with one
// empty value per field when there is no row.
bool KuvCallValues(const std::string& method, std::span<const std::string> names, std::span<const Variant> valuesIn,
                   std::vector<Variant>& values, const std::string& server = {});

// The same with a ready parameter recordset, which stays the caller's.
bool KuvCallRecordset(const std::string& method, TkuvRecordset& params, std::vector<Variant>& values,
                      const std::string& server = {});

// The call with a ready parameter recordset, which stays the caller's;
// answers the result recordset.
std::unique_ptr<TkuvClientRecordset> KuvCallWith(const std::string& method, TkuvRecordset& params,
                                                 const std::string& server = {});

// One row of named values, its definitions made from the values (no
// interface library is asked).
std::unique_ptr<TkuvRecordset> ValuesRecord(std::span<const std::string> names, std::span<const Variant> values);
// The parameter recordset of a call: one row of the values, by position or
// by name as above.
std::unique_ptr<TkuvRecordset> KuvCallParameters(const std::string& method, std::span<const std::string> names,
                                                 std::span<const Variant> values);

// True with the first row's values (RowValues); false with one empty value
// per field when there is no row.
bool FirstRowValues(TkuvRecordset& result, std::vector<Variant>& values);

// The current row's values: null for a null field; the text (null when
// empty) of a field of kinds "A", "I" and "R" without a fixed size; the
// field's typed value otherwise.
std::vector<Variant> RowValues(TkuvRecordset& recordset);

}  // namespace kuv
