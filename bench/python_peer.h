#pragma once
// The python3 that has a module a benchmark's peer needs: the one on the
// path, else Debian's; empty when neither has it.
#include <cstdlib>
#include <string>

inline std::string PeerPython(const std::string& module) {
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(python) + " -c 'import " + module + "' 2>/dev/null").c_str()) == 0) return python;
  return {};
}
