#include "server/system/folder_names_in_errors.h"

#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "server/system/file_service.h"
#include "server/system/metadata_names.h"

namespace kuv {

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

void ShowingFolderAs(const std::string& folder, const std::string& shownAs, const std::function<void()>& body) {
  try {
    body();
  } catch (const Exception& e) {
    // The folder itself is named without its delimiter (making it, say).
    const std::string text = Replaced(e.Message(), folder, shownAs);
    const std::string shown = Replaced(text, ExcludeTrailingPathDelimiter(folder), ExcludeTrailingPathDelimiter(shownAs));
    if (shown == e.Message()) throw;
    // The method's caller reads only the text, so the exception's class may go.
    throw Exception(shown);
  }
}

void InFilesFolder(IkuvInput* in, const std::function<void()>& body) {
  ShowingFolderAs(FileServiceFolder(in->ServerFolder()), "files/", body);
}

void InMetadataFolder(const std::function<void()>& body) { ShowingFolderAs(MetadataFolder(), "mdmeta/", body); }

}  // namespace kuv
