/*
 * Picks the process links for a field's label menu and for the frame's own menu by filtering what
 * the host's callbacks return. Without a LinksOf callback both lists stay empty.
 */
#include "client/methodframe/process_links.h"

#include <algorithm>

namespace kuv {

namespace {

// A host without the callback denies nothing.
bool LinkAllowed(const TProcessLinkHost& host, const TProcessLink& link) {
  return !(host.IsDenied && host.IsDenied(link.AccessId));
}

}  // namespace

std::string LinkCaption(const TProcessLink& link) {
  // Either kind of slash separates, so docs\a/b.doc gives b.doc.
  const size_t slash = link.DocumentPath.find_last_of("\\/");
  return slash == std::string::npos ? link.DocumentPath : link.DocumentPath.substr(slash + 1);
}

std::vector<TProcessLink> FieldLinks(const TProcessLinkHost& host, const std::string& lookupKey,
                                     const std::string& fieldName,
                                     const std::function<bool(const std::string& field)>& hasField) {
  std::vector<TProcessLink> chosen;
  if (!host.LinksOf) return chosen;
  std::vector<TProcessLink> links = host.LinksOf(lookupKey);
  // The field name is tried only when the key has no links at all, not when the filter below
  // rejects them.
  if (links.empty()) links = host.LinksOf(fieldName);
  for (TProcessLink& link : links) {
    if ((link.Kind != 3 && link.Kind != 4) || !LinkAllowed(host, link) || !hasField(link.KeyField)) continue;
    const std::string caption = LinkCaption(link);
    // The first link with a caption wins, even if a later one lies in another folder.
    if (std::none_of(chosen.begin(), chosen.end(), [&](const TProcessLink& c) { return LinkCaption(c) == caption; }))
      chosen.push_back(std::move(link));
  }
  return chosen;
}

bool CustomizeAllowed(const TProcessLinkHost& host) {
  // Here a missing callback means no, the opposite of LinkAllowed.
  return host.IsRightDenied && !host.IsRightDenied(kCustomizeRight);
}

std::vector<TProcessLink> HiddenFieldLinks(const TProcessLinkHost& host, const std::vector<TFieldInfo>& fields,
                                           const std::function<bool(const std::string& field)>& hasValue) {
  std::vector<TProcessLink> chosen;
  if (!host.LinksOf) return chosen;
  for (const TFieldInfo& f : fields) {
    if (f.Visible || f.NoLinks || f.DataType != 'N' || !hasValue(f.Name)) continue;
    for (TProcessLink& link : host.LinksOf(f.Name)) {
      if (link.Kind == 4 && LinkAllowed(host, link)) {
        chosen.push_back(std::move(link));
        // One link per field at most.
        break;
      }
    }
  }
  return chosen;
}

}  // namespace kuv
