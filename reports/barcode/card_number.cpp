/*
 * Decrypts stored card numbers and formats them for display. FormatCardNumber runs the whole path:
 * hexadecimal text to bytes, key from the configured file, decipher, then digits, padding and
 * mask. An empty stored text skips the decryption but still gives a display of full width.
 */
#include "reports/barcode/card_number.h"

#include "platform/text/cp1252.h"
#include "reports/barcode/card_cipher.h"
#include "reports/barcode/product_barcode.h"
#include "server/common/config/server_settings_path.h"
#include "server/common/security/key_file.h"

namespace kuv {
namespace {

// The mask covers 12 of the 16 places; their difference is the number of digits left visible.
constexpr int32_t kCardDigits = 16;
constexpr size_t kHiddenDigits = 12;

}  // namespace

std::string DigitsOnly(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string MaskCardNumber(const std::string& number, bool mask) {
  // Separators are dropped before the cut, so spaces and dashes take up none of the 16 places.
  std::string display = PadField(DigitsOnly(number), kCardDigits, "0", std::nullopt);
  if (mask) display.replace(0, kHiddenDigits, kHiddenDigits, '*');
  return display;
}

std::string CardKey() {
  const std::string file = ServerSettingsPath("REPORTS", "CARD_KEY_FILE", "");
  if (file.empty()) throw Exception(std::string("Chave de cartão não configurada"_w));
  return ReadKeyFile(file);
}

std::string DecryptCardNumber(const std::string& cipherText) {
  if (cipherText.empty()) return cipherText;
  // A malformed text fails as such, whether a key is configured or not.
  const std::string cipher = HexToBytes(cipherText);
  return TCardCipher(CardKey()).Decipher(cipher);
}

std::string FormatCardNumber(const std::string& cipherText) {
  return MaskCardNumber(DecryptCardNumber(cipherText), true);
}

}  // namespace kuv
