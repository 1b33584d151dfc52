#pragma once
// Scripts parsed once and kept by their text: a transaction's script runs on
// every call to it, and parsing it again each time was a good part of a
// small call's work. Parsed statements are read-only while they run, so one
// parse serves every worker thread at once. At most kKeptScripts texts are
// kept; past that the kept ones are dropped and parsed again when next run
// (libraries may run texts they build, each different).
#include <cstddef>
#include <memory>
#include <string_view>

#include "host/datasource/firebird_connection.h"
#include "host/script/script_statement.h"

namespace kuv {

struct TParsedScript {
  TScript Statements;
  TScriptNames Names;     // as CollectNames gives them, statement by statement
  TTransactionKind Kind;  // read-only when every statement only reads
};

inline constexpr size_t kKeptScripts = 512;

// The script parsed, kept or parsed now; raises EScriptError as ParseScript
// does (a script that fails to parse is not kept).
std::shared_ptr<const TParsedScript> ParsedScript(std::string_view script);

}  // namespace kuv
