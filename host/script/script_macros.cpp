/*
 * Holds the table of inline directives and the functions that write their SQL. A caller looks a
 * name up with FindScriptMacro and calls the entry's Expand, which appends text, renders argument
 * templates and binds values on the TSqlRender it is given. The expanders do not check how many
 * arguments they get; the limits stand in the table beside them.
 */
#include "host/script/script_macros.h"

#include <array>

#include "host/script/returned_key.h"
#include "host/script/script_run.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/expr_text.h"

namespace kuv {

namespace {

// name(arg, arg, ...) in SQL, with the arguments rendered in order.
void Function(TSqlRender& out, std::string_view name, const std::vector<TSqlTemplate>& args,
              std::string_view extra = {}) {
  out.Append(name);
  out.Append("(");
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out.Append(",");
    out.Render(args[i]);
  }
  // The extra text brings its own comma, so it needs at least one argument before it:
  // #null_to_z(x) becomes coalesce(x, 0).
  out.Append(extra);
  out.Append(")");
}

void If(TSqlRender& out, const std::vector<TSqlTemplate>& args) { Function(out, "iif", args); }
void Coalesce(TSqlRender& out, const std::vector<TSqlTemplate>& args) { Function(out, "coalesce", args); }
void NullToZero(TSqlRender& out, const std::vector<TSqlTemplate>& args) { Function(out, "coalesce", args, ", 0"); }
void Lpad(TSqlRender& out, const std::vector<TSqlTemplate>& args) { Function(out, "lpad", args); }
// Marks of compiled queries with no effect on this host: work tables are
// private to the run, and the host has no data filters or replication.
void NoEffect(TSqlRender&, const std::vector<TSqlTemplate>&) {}
void Now(TSqlRender& out, const std::vector<TSqlTemplate>&) { out.Append("current_timestamp"); }
void User(TSqlRender& out, const std::vector<TSqlTemplate>&) { out.Bind(out.Run().Environment().UserName); }
void Group(TSqlRender& out, const std::vector<TSqlTemplate>&) { out.Bind(out.Run().Environment().GroupName); }

// The name an argument holds when it is plain text ("ID"); empty otherwise.
std::string PlainName(const TSqlTemplate& arg) {
  // An argument made of several parts, or of one part that is not text, has no plain name.
  if (arg.Parts.size() != 1 || arg.Parts[0].Kind != TSqlPart::TKind::Text) return {};
  return std::string(TrimBlanks(arg.Parts[0].Text));
}

void Return(TSqlRender& out, const std::vector<TSqlTemplate>& args) {
  std::vector<std::string> names;
  // An argument without a plain name still adds an empty string, so names[i] and args[i] stay the
  // same column.
  for (const TSqlTemplate& arg : args) names.push_back(PlainName(arg));
  // This runs before the clause is appended, while the output ends with the text that precedes the
  // directive.
  FillReturnedKeys(out, names);
  out.Append(" returning ");
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out.Append(",");
    out.Render(args[i]);
  }
}

constexpr size_t kAny = 64;

// The parser takes private, nofilter and rpl itself at the start of a statement; these rows serve
// the marks met inside one.
constexpr std::array kMacros = {
    TScriptMacro{"if", 3, 3, If},
    TScriptMacro{"null_to_z", 1, 1, NullToZero},
    TScriptMacro{"null_to_n", 2, 2, Coalesce},
    TScriptMacro{"null_to_s", 2, 2, Coalesce},
    TScriptMacro{"lpad", 2, 3, Lpad},
    TScriptMacro{"private", 0, 0, NoEffect},
    TScriptMacro{"nofilter", 0, 0, NoEffect},
    TScriptMacro{"rpl", 0, 1, NoEffect},
    TScriptMacro{"now", 0, 0, Now},
    TScriptMacro{"user", 0, 0, User},
    TScriptMacro{"group", 0, 0, Group},
    TScriptMacro{"return", 1, kAny, Return},
};

}  // namespace

const TScriptMacro* FindScriptMacro(std::string_view name) {
  for (const TScriptMacro& macro : kMacros)
    if (SameTextAscii(macro.Name, name)) return &macro;
  return nullptr;
}

}  // namespace kuv
