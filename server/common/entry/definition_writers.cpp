#include "server/common/entry/definition_writers.h"

#include "platform/core/exception.h"
#include "server/common/entry/broker_bridge.h"

namespace kuv {

std::string WriterGroupOf(const std::string& groupAndUser) { return groupAndUser.substr(0, groupAndUser.find('\\')); }

std::string DefinitionWritersTag(const std::vector<std::string>& groups) {
  std::string tag;
  for (const std::string& group : groups) tag += group + "\\";
  return tag;
}

std::vector<std::string> DefinitionWriterGroups(const std::string& tag) {
  std::vector<std::string> groups;
  for (size_t start = 0, end; (end = tag.find('\\', start)) != std::string::npos; start = end + 1)
    groups.push_back(tag.substr(start, end - start));
  return groups;
}

TDefinitionWriterScope::TDefinitionWriterScope(std::string writerGroup) : group_(std::move(writerGroup)) {
  const IntfPtr<IkuvServerContext> server = CurrentServerContext();
  if (!server) return;
  writers_ = Supports<IkuvDefinitionWriters>(server.get());
  if (!writers_) throw Exception("The host checks no stored definition's writer");
  writers_->EnterDefinition(group_);
}

TDefinitionWriterScope::~TDefinitionWriterScope() {
  if (writers_) writers_->LeaveDefinition(group_);
}

}  // namespace kuv
