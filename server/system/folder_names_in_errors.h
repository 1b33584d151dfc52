#pragma once
// Failures of the methods that work in "files/" and "mdmeta/" name their
// files relative to those folders: a caller never learns where on the
// machine the server lives.
#include <functional>
#include <string>

#include "server/common/entry/method_registry.h"

namespace kuv {

// Runs body; a failure whose message names folder (an absolute path with its
// trailing delimiter) names it as shownAs instead.
void ShowingFolderAs(const std::string& folder, const std::string& shownAs, const std::function<void()>& body);

// The file service's folder shown as "files/".
void InFilesFolder(IkuvInput* in, const std::function<void()>& body);
// The metadata folder shown as "mdmeta/".
void InMetadataFolder(const std::function<void()>& body);

// A method routine run by InFilesFolder.
template <TKuvMethodProc Routine>
void FilesFolderMethod(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  InFilesFolder(in, [&] { Routine(in, out, context); });
}

// A method routine run by InMetadataFolder.
template <TKuvMethodProc Routine>
void MetadataFolderMethod(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  InMetadataFolder([&] { Routine(in, out, context); });
}

}  // namespace kuv
