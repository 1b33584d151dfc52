#pragma once
// What the module update loader compares a local file by: its checksum (the
// CRC-32 register without final complement over every byte) and its age,
// the DOS date-time of its modification in local time (date in the high
// word, time in the low word, two-second steps).
#include <cstdint>
#include <ctime>
#include <string>

namespace kuv {

// Raises when the file cannot be read.
uint32_t FileChecksum(const std::string& path);

// -1 when the file cannot be examined.
int64_t FileDosDateTime(const std::string& path);
// Sets the file's access and modification times; false when refused.
bool SetFileDosDateTime(const std::string& path, uint32_t dosDateTime);

uint32_t DosDateTimeOf(std::time_t time);
std::time_t TimeOfDosDateTime(uint32_t dosDateTime);

}  // namespace kuv
