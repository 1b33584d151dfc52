#pragma once
// The names the module update loader derives from a file name: the cached
// descriptor's name, the mutex name part, the remote path and the label of
// an attempt. In all of them "/" counts as "\".
#include <string>
#include <string_view>

namespace kuv {

// The cache folder of descriptors and file lists, under the base folder.
inline constexpr std::string_view kUpdateCacheFolder = "_updcache";
inline constexpr std::string_view kDescriptorExt = ".upd";
inline constexpr std::string_view kVersionFileName = "_version.ini";

// "*", ":" and "\" become "_", "_" becomes "__", everything else stays:
// apps\my_lib.kuv.upd -> apps_my__lib.kuv.upd.
std::string EscapedUpdateName(std::string_view name);
// ".", ":" and "\" become "_", "_" becomes "__", everything else is
// upper-cased (ASCII): C:\srv\apps\my_lib.kuv -> C__SRV_APPS_MY__LIB_KUV.
std::string MutexNamePart(std::string_view path);
// "apps\" + name, or for a name that begins with "\\" "\apps\" + the rest.
std::string RemoteFileName(std::string_view name);
// "" for the first attempt, " n. 2", " n. 3" for the others.
std::string AttemptLabel(int attempt);
// Whether the name's extension is ".upd" (ignoring case).
bool IsDescriptorName(std::string_view name);
// The folder part of a name in either form, with its trailing separator.
std::string NameFolder(std::string_view name);

}  // namespace kuv
