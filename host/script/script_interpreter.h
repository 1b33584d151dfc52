#pragma once
// Runs a script of the host's script language (script_parser.h) on a
// connection: the whole script is parsed first and the names its
// "#replace(", "#replacet(" and "#select(" read are checked (each is a work
// table or view the script defines or a parameter of the call), then its
// statements run in order in one transaction (a save point when a
// transaction already runs on the connection, as for a "#call" inside a
// script), committed when every
// statement succeeded and rolled back otherwise, so a failed script leaves
// the database as it was. The result is the rows of the statement labelled
// MAIN (an insert's returned key, say, before the inserts of its details),
// else those of the last statement that yielded rows: a select, an insert
// with "#return(", a "#call", a "describe"; null when none did.
//
// Errors: EScriptError with the failure's message, a line break and the
// statement that failed; EScriptCancelled ("Execução cancelada") once the
// environment's cancel token is set.
//
// A script whose statements only read (selects, and the scripts of their
// nested rowsets) runs in a read-only transaction; any statement that writes
// makes it one that writes first.
#include <string>

#include "host/datasource/firebird_connection.h"
#include "host/script/parsed_scripts.h"
#include "host/script/script_environment.h"
#include "host/script/script_rows.h"
#include "host/script/script_statement.h"

namespace kuv {

TScriptRows RunScript(TFirebirdConnection& db, const std::string& script, TScriptEnvironment& environment);
// The same for a parsed script (parsed_scripts.h).
TScriptRows RunScript(TFirebirdConnection& db, const TParsedScript& script, TScriptEnvironment& environment);

// Whether an "#each()" of the script walks the set of that name (ignoring
// case); raises EScriptError for a script that breaks the grammar.
bool ScriptWalksSet(const std::string& script, const std::string& set);

}  // namespace kuv
