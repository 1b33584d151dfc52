#include "reports/schedule/delivery_file.h"

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/safe_join.h"
#include "platform/text/cp1252.h"
#include "server/common/log/log_files.h"

namespace kuv::Reports {
namespace {

constexpr int32_t kDeliveryLogLevel = 0;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The folder inside the root, or empty when the schedule's folder may not be used.
std::string FolderInsideRoot(const std::string& root, const std::string& folder) {
  try {
    std::string path = ResolveFileCase(root, folder);
    if (DirectoryExists(path)) return path;
  } catch (const Exception&) {
  }
  LogWrite(kDeliveryLogLevel, "Pasta de entrega \"" + folder + "\" inexistente ou fora de " + root + ": usando " + root,
           "LOG");
  return {};
}

// The schedules write "\vendas" for the folder vendas of the delivery root:
// one leading backslash stands for the root. "\\server" and "/x" stay absolute.
std::string FolderUnderRoot(const std::string& folder) {
  return folder.starts_with('\\') && !folder.starts_with("\\\\") ? folder.substr(1) : folder;
}

// The last element of a stored name ("\" or "/" separated); "." and ".." name nothing.
std::string BaseName(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return base == "." || base == ".." ? std::string() : base;
}

}  // namespace

std::string DeliveryFilePath(const std::string& deliveryRoot, const std::string& folder,
                             const std::string& description) {
  std::string target = FolderInsideRoot(deliveryRoot, FolderUnderRoot(Trimmed(folder)));
  if (target.empty()) {
    if (!ForceDirectories(deliveryRoot)) throw Exception(std::string("Não foi possível criar a pasta "_w) + deliveryRoot);
    target = deliveryRoot;
  }
  const std::string base = BaseName(description);
  return target + "/" + (base.empty() ? std::string("unamed.pdf") : base + ".pdf");
}

}  // namespace kuv::Reports
