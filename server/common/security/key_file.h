#pragma once
// A file holding the root's public-key text ("p;g;y;x;" in base 2, x left out
// by holders that only verify). The text holds the signing exponent, so the
// file is private to its owner: one that others may read is refused.
#include <string>

#include "server/common/security/elgamal.h"

namespace kuv {

// Writes a new key pair of that size into path with mode 0600.
void GenerateKeyFile(const std::string& path, unsigned bits);
// Writes the key's text (its present numbers) into path with mode 0600.
void WriteKeyFile(const std::string& path, const TPublicKey& key);
// The key text of the file; raises unless the file is private to its owner
// (private_file.h).
std::string ReadKeyFile(const std::string& path);

}  // namespace kuv
