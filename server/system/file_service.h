#pragma once
// The file service: clients move files to and from "files/" under the server
// folder in chunks, and merge uploaded interface libraries into the server's.
//
// Every FILENAME and SOURCELIB stays inside "files/" (absolute paths, ".."
// and links that lead out are refused), letter case resolved as the file
// system holds it. Only regular files are read or written: a file is opened
// without waiting (a FIFO or device planted there holds no worker). A write drops the idle read handle cached for its file, so
// that the next read sees the new bytes.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// The largest chunk read or written ([KUVSYSTEM] FILE_CHUNK_MAX), a
// compressed BUFFER once decompressed included.
inline constexpr int64_t kDefaultFileChunkMax = 16 << 20;
// The largest file written ([KUVSYSTEM] FILE_MAX_SIZE; 0: no limit but
// POSITION's, about 2 GiB).
inline constexpr int64_t kDefaultFileMaxSize = 1073741824;
// Chunks up to this size are never compressed.
inline constexpr size_t kPlainChunkBytes = 4096;

// "FILES.FileInfo": DATE, SIZE, CRC of FILENAME; nothing when it cannot be opened.
void FilesFileInfo(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "FILES.ReadFile": NBYTES bytes of FILENAME from POSITION (what there is of
// them), compressed on request; more than FILE_CHUNK_MAX of them are refused
// ("Bloco de N bytes excede o limite de M bytes") before any is read.
void FilesReadFile(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
// "FILES.WriteFile": BUFFER into FILENAME at POSITION, or into a new
// "temp\kuv….tmp" when the call has no FILENAME. Only administrators write
// under "apps\", which clients install modules from. A file under "temp\"
// is read, examined and written only by its maker and administrators
// (upload_owners.h). A write that would end past FILE_MAX_SIZE is refused
// ("Escrita até o byte N excede o limite de M bytes por arquivo
// ([KUVSYSTEM] FILE_MAX_SIZE)") before any byte is written.
void FilesWriteFile(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

// The file-service folder of a server folder, with the trailing delimiter.
std::string FileServiceFolder(const std::string& serverFolder);
// A path under the file-service folder as the client names it: "sub\name.ext".
std::string FileServiceName(const std::string& folder, const std::string& path);

}  // namespace kuv
