#pragma once
// The parser of the host's script language: Firebird-style SQL statements
// separated by ";", with "#" directives.
//
// Grammar (keywords and directive names ignore case):
//
//   script      := { ";" | statement }
//   statement   := { mark } ( each | call | check | set | noerror | lock | describe | sql )
//   mark        := "#private" "(" ")" | "#nofilter" "(" ")" | "#rpl" "(" [ NAME ] ")"   no effect here
//   lock        := "#lock" "(" NAME ")" [ ";" ]      a host-wide lock to the transaction's end (lock_statement.h)
//   set         := "#set" "(" NAME "," ( "$" "{" "#createtable" "(" columns ")" "}"    a work table
//                                      | "{" "#view" "(" sql ")" "}" ) ")" [ ";" ]     a view (work_tables.h)
//   noerror     := "#noerror" "(" ")" statement         in a save point; a failure is dropped
//   each        := "#each" "(" ")" set-path [ "as" NAME ] ( ";" | line break ) statement
//   set-path    := NAME { "." FIELD }                 a result set, a rowset parameter, nested rowset fields
//   call        := "#call" [ ":" [ NAME ] ] method "(" [ argument { "," argument } ] ")" [ ";" ]
//   method      := name parts joined by "." (a "!" may stand in it: "QUILLOMAR!MAIL.EMAIL.TOEMAIL")
//   argument    := [ NAME "=" ] value
//   value       := reference | string | number | "true" | "false" | "null"
//   check       := "#check" "(" string "," string "," string ")" [ ";" ]   query, condition, message
//   describe    := "describe" "objects" | "describe" "table" NAME      up to ";"
//   sql         := [ KEYWORD ":" LABEL ] { sql-text | reference | inline }   up to a ";" outside parentheses
//   reference   := ":" NAME [ "." FIELD ]             bound as a parameter, never pasted
//   inline      := "#" NAME "(" [ sql { "," sql } ] ")"   (script_macros.h: #if, #null_to_z, #null_to_n,
//                                                          #null_to_s, #lpad, #now, #user, #return, marks)
//                | "#rowset" "(" "{" script "}" ")"      a nested rowset column (sql_statement.h)
//                | "#replace" "(" NAME ")" | "#replacet" "(" [ ":" ] NAME ")"
//                | "#select" "(" NAME { "," key ":" "{" sql "}" } ")"
//                | "#makelist" "(" NAME "," FIELD ")"   "(?,?,...)": the field of each row of a set
//                | "#translate" "(" sql { "," string ":" string } ")"   a CASE over the bound texts
//                | "[" sql "]"                          kept only when each parameter it names has a value
//                | "#view" "(" sql ")" ALIAS | "#viewname" "(" ")"        (sql_template.h)
//   string      := "'" ... "'" | '"' ... '"'          a doubled quote stands for one; "..." is a text
//                                                     literal (sent as '...'), never a quoted identifier
//   comments    := "//" or "--" to the end of the line, "/*" ... "*/"
//
// A label names the statement's rows ("select:MAIN ...", "insert:tbl ...
// #return(key)") for later references (":MAIN.FIELD"); a "select:LABEL"
// later in a statement (after "union all", "#view(", "insert into t (...)")
// loses its label. Statement directives are rows of the table in
// script_parser.cpp and inline directives rows of the table in
// script_macros.cpp. An unknown directive, and a "#replace(", "#replacet("
// or "#select(" naming neither a work table or view of the script nor a
// parameter of the call, is an error before anything runs.
#include <memory>
#include <string_view>
#include <vector>

#include "host/script/script_statement.h"

namespace kuv {

// Raises EScriptError (with the position) for a script that breaks the grammar.
TScript ParseScript(std::string_view script);

}  // namespace kuv
