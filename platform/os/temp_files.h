#pragma once
// The installation's private temporary folder and unique files in it.
// The folder is $TMPDIR (or /tmp) + "/kuv-<uid>-<hash of the program
// folder>/": one per user and installation, created mode 0700; an existing
// one is used only when it is a real folder (not a link) owned by this user
// and closed to group and others, otherwise the routines raise.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/stream.h"

namespace kuv {

// The private temporary folder, with the trailing delimiter; created when absent.
std::string TempFolder();
// The name of the temporary folder an installation in program_folder uses; not created.
std::string TempFolderOf(const std::string& program_folder);

// Creates folder with mode 0700 when absent; raises unless it then is a
// folder (not a link) owned by this user without group/other access.
void EnsurePrivateFolder(const std::string& folder);

// A new name in the private temporary folder: prefix + 16 random hex digits
// + ".tmp", naming no file at the time of the call.
std::string NewTempFileName(std::string_view prefix);

struct TTempFile {
  std::string FileName;
  std::unique_ptr<THandleStream> Stream;  // open for reading and writing; owns its descriptor
};

// Creates a new file (O_CREAT|O_EXCL, mode 0600) in the private temporary
// folder, trying a new name when one already exists. The file stays on disk
// until the caller deletes it.
TTempFile CreateTempFile(std::string_view prefix);
// The same in a folder of the caller's (which must exist): prefix + 16
// random hex digits + ".tmp".
TTempFile CreateTempFileIn(const std::string& folder, std::string_view prefix);

}  // namespace kuv
