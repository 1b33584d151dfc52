#pragma once
// The stored group record (the storage value under "GROUP=" + path):
//
//   body         the enciphered body, L bytes
//   signature a  16-bit length, then the bytes of the first half
//   signature b  16-bit length, then the bytes of the second half
//   L            32-bit signed little-endian
//
// The body before enciphering (integers little-endian, "text" a 16-bit
// length and its bytes):
//
//   2 bytes   version, written as 2
//   text      group name
//   4 bytes   change counter
//   4 bytes   parent counter
//   4 bytes   number of security lists; each: text name, 4 bytes checksum,
//             4 bytes number of accesses, each {1 byte state, text key},
//             4 bytes number of rules, each {text pattern, text second text, 1 byte kind}
//   4 bytes   number of data filters; each three texts, name first (from version 2)
//   4 bytes   number of members; each text name ("Grupo Mestre" for a
//             member named "root"), 1 byte: 1 when it has members
//
// Any record or body that does not follow this layout exactly raises
// "Could not load group. Security check failed (private data has changed)".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/common/security/elgamal.h"

namespace kuv {

inline constexpr const char* kGroupLoadError = "Could not load group. Security check failed (private data has changed)";
inline constexpr uint16_t kGroupBodyVersion = 2;

struct TGroupRecord {
  std::string Body;  // enciphered
  TSignature Signature;
};

std::string WriteGroupRecord(const TGroupRecord& record);
TGroupRecord ReadGroupRecord(std::string_view bytes);

struct TStoredAccess {
  uint8_t State = 0;
  std::string Key;
};

struct TStoredRule {
  std::string Pattern, Text;
  uint8_t Kind = 0;
};

struct TStoredSecurityList {
  std::string Name;
  int32_t Checksum = 0;
  std::vector<TStoredAccess> Accesses;
  std::vector<TStoredRule> Rules;
};

struct TStoredDataFilter {
  std::string Name, Text1, Text2;
};

struct TStoredMember {
  std::string Name;
  bool HasMembers = false;
};

struct TGroupBody {
  uint16_t Version = kGroupBodyVersion;
  std::string Name;
  int32_t ChangeCounter = 0;
  int32_t ParentCounter = -1;
  std::vector<TStoredSecurityList> Lists;
  std::vector<TStoredDataFilter> Filters;
  std::vector<TStoredMember> Members;
};

// Writes version 2, members named "root" as "Grupo Mestre".
std::string WriteGroupBody(const TGroupBody& body);
// Versions 1 and 2.
TGroupBody ReadGroupBody(std::string_view bytes);

}  // namespace kuv
