/*
 * Checks an address by cutting it into user, name, top and country and testing each part's length
 * and letters. MailboxAddress first takes the address out of a recipient value and then applies
 * that check, with stricter rules on emptiness and separators.
 */
#include "platform/mail/email_address.h"

#include <algorithm>

namespace kuv {
namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A part is bad when shorter than 2, when a first letter is required and
// missing, when it holds a byte outside the allowed set, or a dot where
// dots are not allowed.
bool IsBadPart(const std::string& part, bool dotsAllowed, bool firstLetter) {
  static const std::string allowed = "&'*+,-./0123456789=?^_abcdefghijklmnopqrstuvwxyz{}~";
  if (part.size() < 2) return true;
  if (firstLetter && !(part[0] >= 'a' && part[0] <= 'z')) return true;
  if (part.find_first_not_of(allowed) != std::string::npos) return true;
  return !dotsAllowed && part.find('.') != std::string::npos;
}

}  // namespace

bool IsValidEmailAddress(const std::string& address) {
  if (address.empty()) return true;
  const std::string lower = LowerAscii(address);
  // Without an @ the user stays empty and fails as too short. A second @ ends up in the domain,
  // where it is not an allowed byte.
  const size_t at = lower.find('@');
  const std::string user = at == std::string::npos ? std::string() : lower.substr(0, at);
  const std::string domain = at == std::string::npos ? lower : lower.substr(at + 1);
  // More than two dots: the leading labels stay in the name part.
  size_t start = 0;
  // For mail.empresa.com.br, three dots move start to 5, so the name is mail.empresa, the top com
  // and the country br.
  for (auto dots = std::count(domain.begin(), domain.end(), '.'); dots > 2; --dots)
    start = domain.find('.', start) + 1;
  // The default country passes the checks, so a domain with one dot, such as empresa.com, needs no
  // country.
  std::string name, top, country = "aa";
  const size_t dot = domain.find('.', start);
  if (dot != std::string::npos) {
    name = domain.substr(0, dot);
    const std::string rest = domain.substr(dot + 1);
    const size_t next = rest.find('.');
    top = rest.substr(0, next);
    if (next != std::string::npos) country = rest.substr(next + 1);
  }
  // Handles a country in front: br.empresa.com is turned into name empresa, top com and country
  // br.
  if (name.size() == 2 && top.size() > 3 && country.size() == 3) {
    std::string formerName = name;
    name = top;
    top = country;
    country = formerName;
  }
  return !(IsBadPart(user, true, false) || IsBadPart(name, true, false) || IsBadPart(top, false, true) ||
           IsBadPart(country, false, true) || top.size() > 15 || country.size() > 3);
}

std::optional<std::string> MailboxAddress(const std::string& value) {
  const size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  std::string address = value.substr(first, value.find_last_not_of(" \t") - first + 1);
  if (address.back() == '>') {
    const size_t open = address.rfind('<');
    if (open == std::string::npos) return std::nullopt;
    address = address.substr(open + 1, address.size() - open - 2);
  }
  // The empty test is needed because IsValidEmailAddress passes an empty text, as "<>" would give.
  if (address.empty() || address.find_first_of(" \t\r\n,;<>\"") != std::string::npos ||
      std::count(address.begin(), address.end(), '@') != 1 || !IsValidEmailAddress(address))
    return std::nullopt;
  return address;
}

}  // namespace kuv
