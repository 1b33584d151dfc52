#pragma once
// Stored card numbers shown masked: only the last four digits remain.
//
// The card key is the text of the file that [REPORTS] CARD_KEY_FILE of
// kuvserver.ini names (relative names beside the program). The file must be
// private to its owner (mode 0600); the key is never logged. Without the
// setting no card number can be decrypted.
#include <string>

namespace kuv {

// The characters "0" to "9" of text, in order.
std::string DigitsOnly(const std::string& text);
// The first 16 digits of number, "0"-filled on the left to 16; with mask,
// the first twelve become "*".
std::string MaskCardNumber(const std::string& number, bool mask);
// The card key of the server's settings; raises when none is configured or
// the file may be read by others.
std::string CardKey();
// The plain number of a stored (hexadecimal, enciphered) one; an empty text
// gives an empty text without asking for the key.
std::string DecryptCardNumber(const std::string& cipherText);
// The masked display text of a stored number ("FormatCardNumber").
std::string FormatCardNumber(const std::string& cipherText);

}  // namespace kuv
