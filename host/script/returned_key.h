#pragma once
// Inserts that return a key they do not set ("insert into T (A) values (:A)
// #return(K)"). Tables that installed modules create have plain key columns,
// with no identity and no default, so the host fills such a key from a
// sequence of its own for that table and column: created on first use,
// started past the table's largest key, and never rolled back.
#include <cstdint>
#include <string>
#include <vector>

namespace kuv {

class TFirebirdConnection;
class TSqlRender;

// Called with the statement rendered up to its "#return(...)": when it reads
// "insert into T (columns) values (values)" and a returned name is an
// integer column of T that the columns leave out and that has no identity
// or default, the column and the sequence's next value join the lists.
void FillReturnedKeys(TSqlRender& out, const std::vector<std::string>& returned);

// The answers about a table's key columns are remembered for the host
// process (key_column_cache.h); a statement that changes the table's
// definition (create, recreate, alter or drop table) forgets them.
void ForgetChangedKeyColumns(const TFirebirdConnection& db, const std::string& sql);

// How many catalog queries about key columns and their sequences this
// process has run.
int64_t KeyCatalogQueries();

// The sequence of a table's column: "KUV$KEY_" and 16 hexadecimal digits
// of a hash of "TABLE.COLUMN" (Firebird names hold 31 bytes at most).
std::string KeySequenceName(const std::string& table, const std::string& column);

}  // namespace kuv
