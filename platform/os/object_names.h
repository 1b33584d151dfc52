#pragma once
// Names of operating-system objects (lock files, shared memory, private
// folders) made from the system's free-form names: readable where the name
// allows, unique through a 64-bit FNV-1a hash of the whole name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

uint64_t NameHash(std::string_view text);
std::string NameHashHex(std::string_view text);  // 16 lower-case hex digits

// The name with every byte outside [A-Za-z0-9._-] replaced by '_', cut to
// maxPrefix bytes, then "-" and NameHashHex of the whole name.
std::string SafeObjectName(std::string_view name, std::size_t maxPrefix);
// Its readable part: the name cut to maxPrefix bytes, unsafe bytes replaced.
std::string SafeObjectPrefix(std::string_view name, std::size_t maxPrefix);

// 16 random hex digits (from the kernel's random source), for unique names.
std::string RandomHex();

}  // namespace kuv
