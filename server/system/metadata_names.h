#pragma once
// Names of metadata files as the metadata methods use them: every name a
// caller sends is reduced to its file-name part before a file is opened or a
// folder listed, so that no name reaches outside "mdmeta/" under the server
// folder. Extension files of "<base>.<ext>" are "<base>!*.<ext>"; a name
// without extension has "<name>!*".
#include <string>
#include <vector>

namespace kuv {

// The server folder's "mdmeta/".
std::string MetadataFolder();

// The file-name part of name ("/" and "\" both separate folders); an empty
// part, "." or ".." raises "Nome de arquivo inválido: " + name.
std::string MetadataFileName(const std::string& name);

// The listing pattern of name's extension files ("sales.mdu" gives
// "sales!*.mdu", "kpis" gives "kpis!*"), from its file-name part.
std::string ExtensionPattern(const std::string& name);

// Every entry of the folder that matches mask, folders and hidden entries
// included, in name order ignoring case; none when the folder is absent.
std::vector<std::string> ListMetadataEntries(const std::string& folder, const std::string& mask);

// The path of an existing metadata file by name (its letter case found as
// the file system has it); the name's file-name part only.
std::string MetadataFilePath(const std::string& folder, const std::string& name);

}  // namespace kuv
