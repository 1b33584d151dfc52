#pragma once
// The configuration of the system: the row of "Quillomar.CONFIGURACOES.Consulta",
// kept per process in one cached method view and called again only when
// the configuration stamp has changed since the last use. The stamp is a
// 32-bit value in the shared memory block "KUV_QUILLOMAR_CONFIG_INFO" (4
// bytes, POSIX shared memory, mode 0600); a 0 found there becomes this
// process's tick count, and any process may write another value to tell the
// others that the configuration changed. The first use in a process always
// refreshes. The cache takes a lock, so threads of the server may read and
// clone it at once.
#include <cstdint>
#include <memory>
#include <string>

namespace kuv {

class TField;
class TkuvMethodView;

inline constexpr const char* kConfigurationTransaction = "Quillomar.CONFIGURACOES.Consulta";
inline constexpr const char* kConfigurationStampName = "KUV_QUILLOMAR_CONFIG_INFO";

// Refreshes the cache when needed and answers its field of that name (none
// for an empty name); an unknown name raises the dataset's field-not-found error.
TField* ConfigurationField(const std::string& name);
// A view on the same transaction with a private copy of the cached rows; it
// never calls the transaction.
std::unique_ptr<TkuvMethodView> KuvCloneConfiguration();

// The server part of the configuration's calls (empty: the client's default).
void SetConfigurationServer(const std::string& server);
// The configuration stamp of the machine, and a new value for it.
uint32_t ConfigurationStamp();
void SetConfigurationStamp(uint32_t value);
// Another shared block for the stamp (tests, which must not disturb the
// machine's other processes).
void UseConfigurationStampBlock(const std::string& name);

}  // namespace kuv
