/*
 * Stores a key as one line of text and reads it back without its line ends, so the newline that
 * WriteKeyFile adds does not reach users of the key text.
 */
#include "server/common/security/key_file.h"

#include "platform/os/files.h"
#include "server/common/security/private_file.h"

namespace kuv {

void GenerateKeyFile(const std::string& path, unsigned bits) { WriteKeyFile(path, GenerateElGamalKey(bits)); }

void WriteKeyFile(const std::string& path, const TPublicKey& key) {
  WriteFileAtomic(path, PublicKeyToStr(key) + "\n", 0600);
}

std::string ReadKeyFile(const std::string& path) {
  std::string text = ReadPrivateFile(path, "Arquivo de chave");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace kuv
