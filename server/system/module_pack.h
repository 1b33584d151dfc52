#pragma once
// The installation pack of a module (".minst"): one zlib stream (level 9)
// whose content is, integers 32-bit little-endian signed:
//
// | field      | size | meaning                                               |
// |------------|------|-------------------------------------------------------|
// | Count      | 4    | entries that follow                                   |
// | PathLength | 4    | length L of the path (at most 4096 here)              |
// | Path       | L    | target path below the installation root (kuv\...)    |
// | Size       | 4    | length S of the file's bytes                          |
// | Data       | S    | the file's bytes                                      |
// | End        | 1    | 0                                                     |
//
// Extraction checks every entry before it writes anything: a path must be
// relative, under the kuv folder, without "..", drive or leading separator,
// and every length must fit the stream. Files are written through temporary
// names and renamed; nothing extracted is run.
#include <functional>
#include <string>
#include <vector>

namespace kuv {

struct TModulePackEntry {
  std::string Path;    // target path, "\" separated, relative to the root
  std::string Source;  // the file whose bytes are packed
};

inline constexpr int32_t kMaxPackPathLength = 4096;

// Writes the pack, replacing an existing file; each source path is reported
// to progress before it is packed.
void WriteModulePack(const std::string& packFile, const std::vector<TModulePackEntry>& entries,
                     const std::function<void(const std::string&)>& progress);

// Extracts the pack into root (which holds the kuv folder named kuvFolder),
// calling extracted with each destination in pack order. Raises
// "Caminho inválido no pacote: X" or "Pacote de instalação corrompido" with
// nothing written.
void ExtractModulePack(const std::string& packFile, const std::string& root, const std::string& kuvFolder,
                       const std::function<void(const std::string&)>& extracted);

}  // namespace kuv
