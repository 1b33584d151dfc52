#pragma once
// A call context for test fakes that use only some of its operations: the
// others do nothing and answer nothing, and a fake overrides what it uses.
#include <optional>
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

struct TQuietDataPoolForTests : IkuvDataPool {
  IntfPtr<IkuvCommand> Command(const std::string&) override { return {}; }
  IntfPtr<IkuvWriteData> NewRowset(const std::string&, IInterface*) override { return {}; }
  void DatabaseChanged() override {}
  IntfPtr<IkuvData> MetadataObjects(const std::optional<std::string>&, const std::string&,
                                    const std::optional<std::string>&) override {
    return {};
  }
  void TableChanged(const std::string&, const std::string&) override {}
  void SignalEvent(const std::string&) override {}
  void PreparePassThrough(const std::string&) override {}
  void SetCallOption(bool) override {}
  void SavePoint(const std::string&) override {}
  void RollbackToSavePoint(const std::string&) override {}
};

}  // namespace kuv
