/*
 * Serves metadata files from one folder. Read and ReadHeaders both start from a fresh, sorted
 * listing of the folder and match names against it ignoring case, so changes on disk show at the
 * next call. Read returns one file's bytes as a memory stream and can collect its extension files;
 * ReadHeaders parses each candidate file in full but keeps just the root element's name and
 * attributes.
 */
#include "dimmod/md_meta_storage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

// Cuts at the last dot: "a.b.mdo" gives "a.b". Without a dot rfind answers npos and the whole name
// stays.
std::string_view StoredNameWithoutExtension(std::string_view name) { return name.substr(0, name.rfind('.')); }

std::string_view ExtensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool StartsTextAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// The check is textual, so ".." is refused anywhere in the name, even in "a..b".
void RefuseOutsideNames(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
    throw Exception(std::string("Nome de arquivo inválido: "_w) + name);
}

std::string FileContent(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Exception(std::string("Não foi possível abrir "_w) + path.filename().string());
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TStringList TMDOFolderStorage::FileNames() const {
  TStringList names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order; sorting gives extensions and headers a stable one.
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<TStream> TMDOFolderStorage::Read(const std::string& name, TStringList* extensions) {
  RefuseOutsideNames(name);
  const TStringList files = FileNames();
  if (extensions) {
    // For "sales.mdo" the prefix is "sales!", which matches "Sales!north.mdo". This runs before
    // the lookup, so extensions are filled even when the file itself is missing.
    const std::string prefix = std::string(StoredNameWithoutExtension(name)) + "!";
    for (const std::string& file : files)
      if (StartsTextAscii(file, prefix) && !Listed(*extensions, file)) extensions->push_back(file);
  }
  // Opens the spelling found on disk, not the requested one, so a different case also works on a
  // case-sensitive file system.
  for (const std::string& file : files)
    if (SameTextAscii(file, name)) return std::make_unique<TMemoryStream>(FileContent(Folder + "/" + file));
  return nullptr;
}

void TMDOFolderStorage::ReadHeaders(const TStringList& objectNames, const TStringList& rootElementNames,
                                    TMDOHeaderInfoArray& headers) {
  for (const std::string& file : FileNames()) {
    const std::string_view extension = ExtensionOf(file);
    if (!SameTextAscii(extension, "mdo") && !SameTextAscii(extension, "mdc")) continue;
    const std::string name(StoredNameWithoutExtension(file));
    // Filtering by name first spares parsing files nobody asked for.
    if (!objectNames.empty() && !Listed(objectNames, name)) continue;
    TxpObjModelEx xml;
    try {
      xml.LoadMemory(FileContent(Folder + "/" + file));
    } catch (Exception& e) {
      // One unreadable file ends the whole scan; headers added before it stay in the caller's
      // array.
      e.PrefixMessage("Erro carregando " + file + ":");
      throw;
    }
    const TXmlElement root = xml.DocumentElement();
    const std::string element = root.Name();
    // Unlike file names, element names must match in exact case.
    if (std::find(rootElementNames.begin(), rootElementNames.end(), element) == rootElementNames.end()) continue;
    TMDOHeaderInfo& header = headers.emplace_back();
    header.Name = name;
    header.ElementName = element;
    for (auto& [attribute, value] : root.Attributes()) header.Attributes.push_back({attribute, value});
  }
}

}  // namespace kuv::MDModel
