#pragma once
// The installation's private runtime folder: files that must stay writable
// when the data disk is full. The embedded database engine maps its lock
// files into memory, and a mapped page that a full disk cannot back ends
// the process with SIGBUS; in /dev/shm (a tmpfs) they never touch the data
// disk. The folder is "/dev/shm/kuv-<uid>-<hash of the program folder>/",
// one per user and installation, private as the temporary folder is
// (temp_files.h); without /dev/shm it is a folder "runtime/" in the
// temporary folder.
#include <string>

namespace kuv {

// "kuv-<uid>-<hash of the program folder>": the name of an installation's
// own folders in a place that every installation shares.
std::string InstallationFolderName(const std::string& program_folder);
// The runtime folder, with the trailing delimiter; created when absent.
std::string RuntimeFolder();
// The name of the runtime folder an installation in program_folder uses; not created.
std::string RuntimeFolderOf(const std::string& program_folder);

}  // namespace kuv
