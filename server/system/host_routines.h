#pragma once
// Routines the system methods share: the server's adapter addresses, the
// check of e-mail addresses, and tests of variants.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/istream.h"
#include "platform/mail/email_address.h"
#include "platform/values/variant.h"
#include "server/common/entry/host_interfaces.h"
#include "server/system/caller_rights.h"

namespace kuv {

// Fills list with the hardware addresses of the network adapters (from
// /sys/class/net; loopback and all-zero addresses left out), as
// FormatMacAddress writes them, or the one entry "00-00-00-00-00-00" when
// none is left. name picks one adapter by name (ignoring case); empty or "*"
// takes all. Answers the number of adapters, -1 when they cannot be listed.
int GetMacAddresses(const std::string& name, std::vector<std::string>& list);
int GetMacAddressesIn(const std::string& netFolder, const std::string& name, std::vector<std::string>& list);
// "%2.2x-%2.2x-%2.2x-%2.2x-%2.2x-%2.2x" of six bytes.
std::string FormatMacAddress(const uint8_t (&address)[6]);


bool IsEmptyOrNull(const Variant& value);
bool HasValue(const Variant& value);
// The value when it is a 32-bit integer variant, else def.
int32_t IntegerOrDefault(const Variant& value, int32_t def);

// A positive number of the settings; the default when it is absent, not a
// number or not positive.
class TCustomIniFile;
int64_t PositiveSetting(TCustomIniFile& ini, const std::string& section, const std::string& key, int64_t defaultValue);
// The same of [KUVSYSTEM] in the settings file of the program folder.
int64_t NumberSettingIn(const std::string& programFolder, const std::string& key, int64_t defaultValue);
// A byte count of [KUVSYSTEM], read as text: 0 or more (0: none); the
// default when absent or empty; raises "Valor inválido em [KUVSYSTEM] KEY:
// text" for anything else.
int64_t SizeSettingIn(const std::string& programFolder, const std::string& key, int64_t defaultValue);

// Moves the rows to their first row; false when there is none (or no rows).
struct IkuvData;
bool FirstRow(IkuvData* rows);

// The bytes a value carries: a stream's, else the value's text (empty for null).
std::string ValueBytes(const Variant& value);

}  // namespace kuv
