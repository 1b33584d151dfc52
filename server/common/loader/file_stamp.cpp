/*
 * Turns file content and file times into the two values that local files are compared by.
 * DosDateTimeOf and TimeOfDosDateTime convert in opposite directions, both in local time, so a
 * stamp reads back the same as long as the time zone stays.
 */
#include "server/common/loader/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "server/common/hash/crc32.h"

namespace kuv {

uint32_t FileChecksum(const std::string& path) {
  TFileStream file(path, FileMode::OpenRead);
  return CRC32Stream(file);
}

uint32_t DosDateTimeOf(std::time_t time) {
  std::tm t{};
  localtime_r(&time, &t);
  int year = t.tm_year + 1900 - 1980;
  if (year < 0) return (1 << 5 | 1) << 16;  // before the format's first day: 1980-01-01 00:00
  uint32_t date = static_cast<uint32_t>(year) << 9 | static_cast<uint32_t>(t.tm_mon + 1) << 5 |
                  static_cast<uint32_t>(t.tm_mday);
  // Odd seconds are lost: 59 is stored as 29 and comes back as 58.
  uint32_t clock = static_cast<uint32_t>(t.tm_hour) << 11 | static_cast<uint32_t>(t.tm_min) << 5 |
                   static_cast<uint32_t>(t.tm_sec / 2);
  return date << 16 | clock;
}

std::time_t TimeOfDosDateTime(uint32_t dosDateTime) {
  uint32_t date = dosDateTime >> 16;
  uint32_t clock = dosDateTime & 0xFFFF;
  std::tm t{};
  t.tm_year = static_cast<int>(date >> 9) + 1980 - 1900;
  t.tm_mon = static_cast<int>(date >> 5 & 0x0F) - 1;
  t.tm_mday = static_cast<int>(date & 0x1F);
  t.tm_hour = static_cast<int>(clock >> 11);
  t.tm_min = static_cast<int>(clock >> 5 & 0x3F);
  t.tm_sec = static_cast<int>(clock & 0x1F) * 2;
  // Lets mktime find out whether daylight saving applies; a fixed 0 would shift summer times by an
  // hour.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

int64_t FileDosDateTime(const std::string& path) {
  std::optional<TFileInfo> info = GetFileInfo(path);
  if (!info) return -1;
  // The 64-bit result holds any 32-bit stamp and keeps -1 free for failure.
  return DosDateTimeOf(static_cast<std::time_t>(info->ModifiedNs / 1000000000));
}

bool SetFileDosDateTime(const std::string& path, uint32_t dosDateTime) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = TimeOfDosDateTime(dosDateTime);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace kuv
