#pragma once
// The names and captions of document models: the database identifier of a
// caption ("Nota fiscal" -> NOTAFISCAL), the field identifier of a caption
// ("Data de Emissão" -> DATA_DE_EMISSAO), caption casing, the key attribute of
// a model and the check that a generated name is a plain database identifier.
#include <string>
#include <string_view>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// Put in front of every generated table name.
inline constexpr std::string_view GeneratedTablePrefix = "USR_";

// Upper-cased by the code page; the tilde and "#$%'()*+,-./:<=>\{} and the
// double quote become "_", blanks are dropped. Over 27 characters the text
// keeps its first 27 - len(H) - 1, then "_" and H, the CRC-32 table walk
// over the kept characters as a signed decimal.
std::string NormalizeName(std::string_view text);

// Lower-cased (A to Z); a word start is upper-cased when it is the text's
// first, starts its last word, or lies more than three positions before
// the word start upper-cased after it: "ordem De um Item".
std::string CaptionCase(std::string_view text);

// The detail table of a list attribute, without the prefix: the data
// dictionary, the scripts and the metadata name it alike.
std::string DetailTableName(const std::string& modelName, const std::string& listName);

// The attribute a field's "LOOKUP_KEY", "LOOKUP_CODE" or "LOOKUP_DISPLAY"
// names in its lookup object: the lookup list offers them as
// "object.attribute", so the text after the first "." (all of it without
// one). The interfaces' list query and the universe's relation both read it.
std::string LookupAttribute(std::string_view member);

// Upper-cased (A to Z), blanks to "_", accents folded.
std::string MakeFieldIdentifier(std::string_view text);
std::string FoldAccents(std::string_view text);
// Trimmed, one blank between words, first word capitalised, connectors in
// lower case, Roman numerals (i to x) upper-cased, a trailing sign kept
// after its word.
std::string NormalizeCaption(std::string_view text);
bool IsRomanNumeral(std::string_view word);
// Not empty, "0" nor "1".
bool IsModuleBaseClass(std::string_view text);

// The "NAME" of the first attribute of type "+" (empty when none); the
// rowset's position is kept.
std::string KeyAttributeName(IkuvData* attributes);

// Raises "Nome inválido para o banco de dados: " + name unless name is an
// ASCII letter or "_" followed by letters, digits, "_" or "$", and the
// prefix and name together take at most 31 bytes.
void CheckDatabaseName(std::string_view name, std::string_view prefix = {});

}  // namespace kuv
