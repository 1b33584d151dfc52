/*
 * Cuts schema files into SQL statements, groups them by the table they belong to, and brings a
 * database up to them. ParseSchemaText makes the groups; CreateMissingTables runs a whole group
 * when its table is absent, and AddMissingColumns, called after it, runs single ALTER TABLE
 * statements for columns that older tables lack. What is missing is looked up in Firebird's rdb$
 * tables, so names are first put into the form stored there. Each executed statement commits by
 * itself, so no transaction may be running on the connection.
 */
#include "host/datasource/system_tables.h"

#include <optional>
#include <regex>
#include <utility>

#include "host/datasource/firebird_statement.h"
#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"

namespace kuv {
namespace {

std::string Trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The statements of a text, comments taken out.
std::vector<std::string> SplitStatements(const std::string& text, const std::string& fileName) {
  std::vector<std::string> statements;
  std::string current;
  auto finish = [&] {
    // Blank text is dropped, so a doubled semicolon or a comment after the last statement yields
    // no empty statement.
    if (std::string s = Trimmed(current); !s.empty()) statements.push_back(std::move(s));
    current.clear();
  };
  auto unterminated = [&] { return Exception("Schema file " + fileName + ": unterminated text"); };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'' || c == '"') {  // a doubled quote stays inside the text
      size_t end = i + 1;
      // Finds the closing quote, stepping over doubled ones. In 'a''b' the search stops at index
      // 2, sees another quote at 3, goes on from 4 and ends at 5. The text is copied whole, so a
      // semicolon or "--" inside it splits nothing.
      for (;; ++end) {
        end = text.find(c, end);
        if (end == std::string::npos) throw unterminated();
        if (end + 1 >= text.size() || text[end + 1] != c) break;
        ++end;
      }
      current.append(text, i, end - i + 1);
      i = end;
    } else if (text.compare(i, 2, "--") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      // The line break stays, or the words before and after the comment would run together.
      current += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) throw unterminated();
      current += ' ';
      i = end + 1;
    } else if (c == ';') {
      finish();
    } else {
      current += c;
    }
  }
  finish();
  return statements;
}

// A name as the database keeps it: upper case unless quoted.
constexpr const char* kNamePattern = R"re((?:"((?:[^"]|"")+)"|([A-Za-z][A-Za-z0-9_$]*)))re";

std::string StoredName(const std::ssub_match& quoted, const std::ssub_match& plain) {
  // Firebird stores unquoted names in upper case, and the lookups in the rdb$ tables compare
  // exactly: kuvmd_x must be sought as KUVMD_X.
  if (!quoted.matched) return AnsiUpperCase(plain.str());
  const std::string text = quoted.str();
  std::string name;  // a doubled quote is one quote of the name
  for (size_t i = 0; i < text.size(); i += text[i] == '"' ? 2 : 1) name += text[i];
  return name;
}

// The table a statement creates; empty when it creates none.
std::string CreatedTable(const std::string& statement) {
  static const std::regex create(std::string(R"re(^CREATE\s+TABLE\s+)re") + kNamePattern, std::regex::icase);
  std::smatch m;
  if (!std::regex_search(statement, m, create)) return {};
  return StoredName(m[1], m[2]);
}

// The table and column a statement adds; none when it adds no column.
std::optional<std::pair<std::string, std::string>> AddedColumn(const std::string& statement) {
  static const std::regex add(
      std::string(R"re(^ALTER\s+TABLE\s+)re") + kNamePattern + R"re(\s+ADD\s+)re" + kNamePattern, std::regex::icase);
  std::smatch m;
  if (!std::regex_search(statement, m, add)) return std::nullopt;
  return std::make_pair(StoredName(m[1], m[2]), StoredName(m[3], m[4]));
}

bool ColumnExists(TFirebirdConnection& connection, const std::string& table, const std::string& column) {
  bool found = false;
  TTransactionScope work(connection, TTransactionKind::ReadOnly);
  TFirebirdStatement(connection,
                     "select 1 from rdb$relation_fields where rdb$relation_name = ? and rdb$field_name = ?")
      .Run({Variant(table), Variant(column)}, [&](std::vector<Variant>&) {
        found = true;
        return false;
      });
  return found;
}

void ExecuteCommitted(TFirebirdConnection& connection, const std::string& statement) {
  // Firebird carries out DDL at commit, so a later statement can rely on this one's table or
  // column only after its own commit.
  TTransactionScope work(connection);
  connection.ExecuteImmediate(statement);
  work.Commit();
}

std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  // Doubles the quotes inside the name, undoing StoredName: A"B becomes "A""B".
  for (char c : name) (quoted += c) += c == '"' ? "\"" : "";
  return quoted + "\"";
}

}  // namespace

std::vector<TSystemTable> ParseSchemaText(const std::string& text, const std::string& fileName) {
  std::vector<TSystemTable> tables;
  for (std::string& statement : SplitStatements(text, fileName)) {
    // A CREATE TABLE opens a new group and any other statement joins the latest one, so the first
    // statement of a group is the one that creates its table. CREATE TABLE A, CREATE INDEX, CREATE
    // TABLE B gives A two statements and B one.
    if (std::string name = CreatedTable(statement); !name.empty())
      tables.push_back({std::move(name), {}});
    else if (tables.empty())
      throw Exception("Schema file " + fileName + ": statement before the first CREATE TABLE");
    tables.back().Statements.push_back(std::move(statement));
  }
  return tables;
}

std::vector<TSystemTable> ReadSchemaFolder(const std::string& folder) {
  std::vector<TSystemTable> tables;
  for (const std::string& file : ListFiles(folder, "*.sql")) {
    std::vector<TSystemTable> more = ParseSchemaText(ReadFileBytes(folder + "/" + file), file);
    tables.insert(tables.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return tables;
}

bool TableExists(TFirebirdConnection& connection, const std::string& name) {
  bool found = false;
  TTransactionScope work(connection, TTransactionKind::ReadOnly);
  TFirebirdStatement(connection, "select 1 from rdb$relations where rdb$relation_name = ?")
      .Run({Variant(name)}, [&](std::vector<Variant>&) {
        found = true;
        return false;
      });
  return found;
}

std::string SystemTablesFolder() { return ProgramFolder() + "schema"; }

std::vector<std::string> CreateMissingTables(TFirebirdConnection& connection,
                                             const std::vector<TSystemTable>& tables) {
  std::vector<std::string> created;
  for (const TSystemTable& table : tables) {
    // An existing table is skipped with all its statements; columns added to its file later are
    // left to AddMissingColumns.
    if (TableExists(connection, table.Name)) continue;
    ExecuteCommitted(connection, table.Statements.front());
    try {
      for (size_t i = 1; i < table.Statements.size(); ++i) ExecuteCommitted(connection, table.Statements[i]);
    } catch (const std::exception&) {
      // The half-made table is dropped, because the next run would find it present and never run
      // its remaining statements.
      try {
        ExecuteCommitted(connection, "DROP TABLE " + QuotedName(table.Name));  // its indexes go with it
      } catch (const std::exception&) {
        // the statement's failure is the one to report
      }
      throw;
    }
    created.push_back(table.Name);
  }
  return created;
}

std::vector<std::string> AddMissingColumns(TFirebirdConnection& connection, const std::vector<TSystemTable>& tables) {
  std::vector<std::string> added;
  for (const TSystemTable& table : tables)
    for (const std::string& statement : table.Statements) {
      // A table just created has already run its ALTER TABLE statements, so its columns are found
      // here. A table that does not exist at all makes the statement raise.
      const auto column = AddedColumn(statement);
      if (!column || ColumnExists(connection, column->first, column->second)) continue;
      ExecuteCommitted(connection, statement);
      added.push_back(column->first + "." + column->second);
    }
  return added;
}

}  // namespace kuv
