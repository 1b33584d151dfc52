#pragma once
// The host's side of the module update loader's file requests (the records
// of file_request.h after "KVFT"), served from one folder, by default
// "files/" beside the program ([SERVER] FILES). The requests carry no
// session, so they reach only what the loader needs: the published modules
// and their update files under "apps\" (any other name is refused, also
// in lists):
//   - a path loses one leading "\"; "\" means "/"; names resolve ignoring
//     case and may not leave the folder "apps" (no "..", absolute paths or
//     links out);
//   - command 2 answers the file's bytes from the offset on (value 0); a
//     missing file, or an offset past its end, gets an empty reply: the
//     loader takes empty as "not published", while a refusal fails it;
//   - command 3 answers the files matching the mask's name part ("*" and
//     "?", ignoring case) in its folder, as paths relative to the folder
//     with "\", one per line (CR LF), sorted;
//   - a batch (command 4 items, then command 5) comes whole, and is
//     answered item by item;
//   - text refusals: a path leaving the folder, a negative offset, an
//     unknown command, a batch of more than 1,000 items (the connection is
//     then closed, as the rest of the batch is not read).
// A file is opened without waiting (a FIFO or device planted in the folder
// holds no worker) and only a regular file is answered.
// Files are sent a piece at a time as the client takes them (no worker
// waits on a client that reads slowly or not at all); every request is
// written to the log "KVFT" with its command, name, offset and the bytes
// answered.
#include <memory>
#include <string>

#include "server/common/loader/file_request.h"
#include "server/common/remote/package_server.h"
#include "server/common/remote/package_writer.h"

namespace kuv {

class THostFileServer {
 public:
  explicit THostFileServer(std::string folder) : folder_(std::move(folder)) {}
  const std::string& Folder() const { return folder_; }

  // The answer to the request records that followed "KVFT".
  std::unique_ptr<IkuvAnswerPieces> Serve(const std::string& requests) const;

 private:
  class TAnswer;
  // The bytes answered; a file's are left to TAnswer to send, its reply begun.
  int64_t StartFile(const std::string& name, int32_t offset, TkuvPackageWriter& writer,
                    std::unique_ptr<TStream>& file) const;
  int64_t SendList(const std::string& mask, TkuvPackageWriter& writer) const;
  // The local path of a requested name; raises with the refusal's text.
  std::string Resolve(const std::string& name) const;

  std::string folder_;
};

}  // namespace kuv
