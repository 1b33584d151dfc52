/*
 * Turns free text in a single-byte code page into database names, field identifiers and display
 * captions, and checks names before they reach the database. NormalizeName cuts long names so that
 * they still fit behind the table prefix, DetailTableName builds on it, and CheckDatabaseName
 * tests the joined length and the characters of a name. The caption routines work on
 * blank-separated words and differ in how they choose which words get a capital. The text routines
 * keep no changing state, while KeyAttributeName moves the cursor of the rowset it is given and
 * puts it back.
 */
#include "server/system/doc_model_names.h"

#include <cstdint>
#include <vector>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/hash/crc32.h"

namespace kuv {

namespace {

// 31 less the four bytes of "USR_" leaves 27, so the prefixed name stays within the 31 bytes
// CheckDatabaseName accepts.
constexpr size_t kGeneratedNameLimit = 31 - GeneratedTablePrefix.size();

bool BecomesUnderscore(char c) {
  static constexpr std::string_view kSigns = "~\"#$%'()*+,-./:<=>\\{}";
  return kSigns.find(c) != std::string_view::npos;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char LowerAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A lower-case letter of the code page, accented ones included.
bool IsLowerLetter(char c) {
  // Plain char may be signed, and bytes from 0xE0 up would then compare as negative numbers.
  const auto b = static_cast<uint8_t>(c);
  return (c >= 'a' && c <= 'z') || (b >= 0xE0 && b <= 0xF6) || b >= 0xF9;
}

// Splits at blanks alone, so a tab stays inside its word. Runs of blanks yield no empty words, and
// blank text yields an empty list.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::string Capitalised(std::string word) {
  if (!word.empty()) word[0] = AnsiUpperChar(word[0]);
  return word;
}

}  // namespace

std::string NormalizeName(std::string_view text) {
  const std::string upper = AnsiUpperCase(text);
  std::string result;
  uint32_t hash = kCRC32Start;
  for (char c : upper) {
    // Blanks are skipped before hashing, so they affect neither the name nor its digits.
    if (c == ' ') continue;
    // The name gets "_" but the hash below reads the original sign, so long texts that differ in
    // their signs alone can still get different digits.
    result.push_back(BecomesUnderscore(c) ? '_' : c);
    // Each step replaces the hash by one table entry; nothing is shifted.
    hash = CRC32Byte(static_cast<uint8_t>((hash ^ static_cast<uint8_t>(c)) & 0xFF), 0);
  }
  if (result.size() > kGeneratedNameLimit) {
    const std::string digits = std::to_string(static_cast<int32_t>(hash));
    // The digits take at most 11 characters with the minus sign, so at least 27 - 11 - 1 = 15
    // characters of the text remain.
    result = result.substr(0, kGeneratedNameLimit - digits.size() - 1) + "_" + digits;
  }
  return result;
}

std::string DetailTableName(const std::string& modelName, const std::string& listName) {
  // The list name is shortened by itself first; the joined text is then shortened again if it
  // passes 27. "Pedido" and "Itens" give PEDIDO_ITENS.
  return NormalizeName(modelName + "_" + NormalizeName(listName));
}

std::string CaptionCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerAsciiLetter(c);
  if (result.empty()) return result;
  if (result.size() <= 2) {
    result[0] = UpperAscii(result[0]);
    return result;
  }
  bool lastWord = true;
  size_t lastUpper = 0;
  // Walks backwards because each word is judged by its distance to the capital on its right. In
  // "ordem de um item" the word starts are 12, 9, 6 and 0: 12 is the last word, 12 - 9 = 3 stays
  // lower, 12 - 6 = 6 is raised, and 0 is raised as the first.
  for (size_t i = result.size(); i-- > 0;) {
    if (i != 0 && result[i - 1] != ' ') continue;
    // The lastWord test comes before the subtraction, which would wrap around while lastUpper is
    // still 0.
    if (i == 0 || lastWord || lastUpper - i > 3) {
      result[i] = UpperAscii(result[i]);
      lastUpper = i;
    }
    lastWord = false;
  }
  return result;
}

std::string FoldAccents(std::string_view text) {
  // Both lists must keep the same order and length, with one byte per accented letter, since a
  // position found here indexes kPlain.
  static const std::string kAccented("áàâäãéèêëíìîïóòôöõúùûüçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÇ"_w);
  static constexpr std::string_view kPlain = "aaaaaeeeeiiiiooooouuuucAAAAAEEEEIIIIOOOOOUUUUC";
  std::string result(text);
  for (char& c : result)
    if (size_t at = kAccented.find(c); at != std::string::npos) c = kPlain[at];
  return result;
}

std::string MakeFieldIdentifier(std::string_view text) {
  std::string result = UpperCaseAscii(text);
  for (char& c : result)
    if (c == ' ') c = '_';
  // The second upper-casing is needed because folding turns a lower-case "ã", which the first pass
  // leaves alone, into "a".
  return UpperCaseAscii(FoldAccents(result));
}

// Compares with lower-case numerals, so the caller lowers the word first; "I" is no match.
bool IsRomanNumeral(std::string_view word) {
  static constexpr std::string_view kNumerals[] = {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};
  for (std::string_view numeral : kNumerals)
    if (word == numeral) return true;
  return false;
}

std::string NormalizeCaption(std::string_view text) {
  static const std::string kConnectors("ás|às|das|é|de|dos|dó|aos"_w);
  const std::vector<std::string> words = Words(text);
  if (words.empty()) return {};
  // The first word skips the connector and numeral tests: "ii de X" starts with "Ii".
  std::string result = Capitalised(AnsiLowerCase(words[0]));
  for (size_t i = 1; i < words.size(); ++i) {
    std::string word = AnsiLowerCase(words[i]);
    std::string sign;
    // Splits off one closing character so that the word can be matched without it: "ii." becomes
    // "ii" and ".", then "II.". A word that is a lone sign leaves an empty word and comes out
    // unchanged.
    if (char last = word.back(); !IsDigit(last) && !IsLowerLetter(last)) {
      sign = std::string(1, last);
      word.pop_back();
    }
    // A plain substring search: single letters such as "a" or "e" stay lower.
    if (word.empty() || kConnectors.find(word) == std::string::npos)
      word = IsRomanNumeral(word) ? AnsiUpperCase(word) : Capitalised(word);
    result += " " + word + sign;
  }
  return result;
}

std::string LookupAttribute(std::string_view member) {
  const size_t dot = member.find('.');
  return std::string(dot == std::string_view::npos ? member : member.substr(dot + 1));
}

bool IsModuleBaseClass(std::string_view text) { return !text.empty() && text != "0" && text != "1"; }

std::string KeyAttributeName(IkuvData* attributes) {
  if (attributes == nullptr) return {};
  // Taken before First, since the search moves the cursor the caller may be reading with.
  const std::string position = attributes->Position();
  std::string key;
  for (attributes->First(); !attributes->Eof(); attributes->Next())
    if (attributes->FieldText("TYPE") == "+") {
      key = attributes->FieldText("NAME");
      break;
    }
  attributes->GoTo(position);
  return key;
}

void CheckDatabaseName(std::string_view name, std::string_view prefix) {
  // The empty test must precede name[0]. Of the prefix, only the length is looked at.
  bool plain = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == '_') &&
               prefix.size() + name.size() <= 31;
  for (size_t i = 1; plain && i < name.size(); ++i)
    plain = IsAsciiLetter(name[i]) || IsDigit(name[i]) || name[i] == '_' || name[i] == '$';
  if (!plain) throw Exception(std::string("Nome inválido para o banco de dados: "_w) + std::string(prefix) + std::string(name));
}

}  // namespace kuv
