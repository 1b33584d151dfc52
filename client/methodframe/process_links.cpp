#include "client/methodframe/process_links.h"

#include <algorithm>

namespace kuv {

namespace {

bool LinkAllowed(const TProcessLinkHost& host, const TProcessLink& link) {
  return !(host.IsDenied && host.IsDenied(link.AccessId));
}

}  // namespace

std::string LinkCaption(const TProcessLink& link) {
  const size_t slash = link.DocumentPath.find_last_of("\\/");
  return slash == std::string::npos ? link.DocumentPath : link.DocumentPath.substr(slash + 1);
}

std::vector<TProcessLink> FieldLinks(const TProcessLinkHost& host, const std::string& lookupKey,
                                     const std::string& fieldName,
                                     const std::function<bool(const std::string& field)>& hasField) {
  std::vector<TProcessLink> chosen;
  if (!host.LinksOf) return chosen;
  std::vector<TProcessLink> links = host.LinksOf(lookupKey);
  if (links.empty()) links = host.LinksOf(fieldName);
  for (TProcessLink& link : links) {
    if ((link.Kind != 3 && link.Kind != 4) || !LinkAllowed(host, link) || !hasField(link.KeyField)) continue;
    const std::string caption = LinkCaption(link);
    if (std::none_of(chosen.begin(), chosen.end(), [&](const TProcessLink& c) { return LinkCaption(c) == caption; }))
      chosen.push_back(std::move(link));
  }
  return chosen;
}

std::vector<std::string> FieldLinkItems(const TProcessLinkHost& host, const std::string& lookupKey,
                                        const std::string& fieldName,
                                        const std::function<bool(const std::string& field)>& hasField) {
  std::vector<std::string> items;
  for (const TProcessLink& link : FieldLinks(host, lookupKey, fieldName, hasField)) items.push_back(LinkCaption(link));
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
        items.push_back(LinkCaption(link));
        break;
      }
    }
  }
  return items;
}

}  // namespace kuv
