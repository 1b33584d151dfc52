/*
 * Derives the path of a caller's cube file: CubeFileName refuses a bad name first, then joins
 * folder, name and a key hashed from the caller that CurrentCubeCaller reads from the request.
 */
#include "reports/rendering/cube/cube_file_name.h"

#include <cryptopp/sha.h>

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "server/common/entry/lib_entry.h"

namespace kuv::Reports {
namespace {

bool CubeNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '{' || c == '}' ||
         c == '-' || c == '_';
}

std::string CallerKey(const TCubeCaller& caller) {
  // The zero byte keeps the two parts apart: without it group "ab" with user "c" would hash the
  // same text as group "a" with user "bc".
  const std::string text = caller.Group + std::string(1, '\0') + caller.User;
  CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
  CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 8; ++i) {
    // High half first, so a byte 0x3A gives "3a".
    key += kHex[digest[i] >> 4];
    key += kHex[digest[i] & 0x0F];
  }
  return key;
}

}  // namespace

TCubeCaller CurrentCubeCaller() {
  IntfPtr<IkuvInput> input = KuvGetInput();
  return input ? TCubeCaller{input->GroupName(), input->UserName()} : TCubeCaller{};
}

void CheckCubeName(const std::string& name) {
  // Neither a dot nor a slash passes, so the name stays one component of the path.
  if (!std::all_of(name.begin(), name.end(), CubeNameCharacter))
    throw Exception(std::string("Nome de cubo inválido: "_w) + name);
}

std::string CubeFileName(const std::string& folder, const std::string& name, const TCubeCaller& caller) {
  CheckCubeName(name);
  return folder + name + "." + CallerKey(caller) + ".cubedata.tmp";
}

std::string CubeFolder() { return ProgramFolder() + "mdreports/"; }

}  // namespace kuv::Reports
