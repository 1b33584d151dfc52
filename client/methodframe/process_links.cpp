#include "client/methodframe/process_links.h"

#include <algorithm>

namespace kuv {

namespace {

std::string DocumentFileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool LinkAllowed(const TProcessLinkHost& host, const TProcessLink& link) {
  return !(host.IsDenied && host.IsDenied(link.AccessId));
}

}  // namespace

std::vector<std::string> FieldLinkItems(const TProcessLinkHost& host, const std::string& lookupKey,
                                        const std::string& fieldName,
                                        const std::function<bool(const std::string& field)>& hasField) {
  std::vector<std::string> items;
  if (host.LinksOf) {
    std::vector<TProcessLink> links = host.LinksOf(lookupKey);
    if (links.empty()) links = host.LinksOf(fieldName);
    for (const TProcessLink& link : links) {
      if ((link.Kind != 3 && link.Kind != 4) || !LinkAllowed(host, link) || !hasField(link.KeyField)) continue;
      std::string caption = DocumentFileName(link.DocumentPath);
      if (std::find(items.begin(), items.end(), caption) == items.end()) items.push_back(caption);
    }
  }
  if (!items.empty()) items.push_back(kMenuSeparator);
  items.push_back(kRefreshItem);
  return items;
}

std::vector<std::string> FramePopupItems(const TProcessLinkHost& host, const std::vector<TFieldInfo>& fields,
                                         const std::function<bool(const std::string& field)>& hasValue) {
  std::vector<std::string> items;
  if (host.IsRightDenied && !host.IsRightDenied(kCustomizeRight)) {
    items.push_back(kCustomizeItem);
    items.push_back(kMenuSeparator);
  }
  if (!host.LinksOf) return items;
  for (const TFieldInfo& f : fields) {
    if (f.Visible || f.NoLinks || f.DataType != 'N' || !hasValue(f.Name)) continue;
    for (const TProcessLink& link : host.LinksOf(f.Name)) {
      if (link.Kind == 4 && LinkAllowed(host, link)) {
        items.push_back(DocumentFileName(link.DocumentPath));
        break;
      }
    }
  }
  return items;
}

}  // namespace kuv
