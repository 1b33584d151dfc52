#pragma once
// Resident memory of the benchmark process: now, and the peak since the last
// ResetPeakResident (so that each benchmark shows its own peak, not the
// largest of those that ran before it).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace kuv::bench {

inline double ResidentMB() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Linux resets the high-water mark that getrusage reports to the present size.
inline void ResetPeakResident() {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// Page faults served without reading a file: mostly first touches of fresh
// memory, each of a 4 KB page or of a 2 MB huge page.
inline long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Resident pages of mapped files: the page cache's, counted in the resident
// memory of each process that maps them but not a copy of their own.
inline double FileResidentMB() {
  long kb = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "RssFile: %ld", &kb) == 1) break;
    }
    std::fclose(status);
  }
  return static_cast<double>(kb) / 1024.0;
}

inline double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace kuv::bench
