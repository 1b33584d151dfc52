#include "server/system/folder_names_in_errors.h"

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "server/system/file_service.h"
#include "server/system/metadata_names.h"

namespace kuv {

void ShowingFolderAs(const std::string& folder, const std::string& shownAs, const std::function<void()>& body) {
  try {
    body();
  } catch (Exception& e) {
    e.ReplaceInMessage(folder, shownAs);
    // The folder itself, named without its delimiter (making it, say).
    e.ReplaceInMessage(ExcludeTrailingPathDelimiter(folder), ExcludeTrailingPathDelimiter(shownAs));
    throw;
  }
}

void InFilesFolder(IkuvInput* in, const std::function<void()>& body) {
  ShowingFolderAs(FileServiceFolder(in->ServerFolder()), "files/", body);
}

void InMetadataFolder(const std::function<void()>& body) { ShowingFolderAs(MetadataFolder(), "mdmeta/", body); }

}  // namespace kuv
