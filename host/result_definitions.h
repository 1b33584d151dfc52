#pragma once
// The rows of a business transaction take its interface's result
// definitions (captions, flags, masks, lookups, groups, kinds, record
// types): each defined field takes the column of the same name (any letter
// case) converted to the field's type; a field without a column is null and
// columns without a field are dropped. A request whose tag
// "KUVRESULT/DYNAMIC/1.0" is "1" keeps the script's own columns.
//
// A library method's rows follow the definitions its caller requested
// (the tag "KUVRESULT/REQUESTED/1.0": a symbol-definition chunk): a column
// whose name a requested definition has (any letter case) takes that
// definition, its values converted; other columns stay as they are;
// requested fields the rows lack are left out (the caller adds them).
#include <memory>
#include <string>

#include "host/script/conformed_rows.h"

namespace kuv {

class TkuvRecordset;
class TkuvTagBag;
class THostOutput;
class THostRequest;

inline constexpr const char* kDynamicResultTag = "KUVRESULT/DYNAMIC/1.0";

// Whether the request asks for the script's own columns.
bool WantsDynamicResult(const TkuvTagBag& tags);
// Gives the output of the request's transaction its conformed rows.
void ConformTransactionOutput(const THostRequest& request, THostOutput& output);
// A dynamic answer brings the definitions its caller builds fields from, as
// the application server describes a query's columns: rows a script made
// (no definition name, fields added by the select) are named after the
// method called, so that the caller's next call of the same view still
// names it, and their columns are shown (flag 0x0001).
void DescribeDynamicOutput(const THostRequest& request, THostOutput& output);

// The rows with the requested definitions (a chunk's bytes) taken by their columns.
std::unique_ptr<TkuvRecordset> ConformToRequestedDefinitions(TkuvRecordset& rows, const std::string& requested);
// Gives the output of a library method its rows conformed to the request's
// requested definitions, when it asked for some.
void ConformRequestedOutput(const THostRequest& request, THostOutput& output);

}  // namespace kuv
