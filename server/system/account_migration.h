#pragma once
// "MESSENGER.ACCOUNTS.MigrationOldConfig": moves the older e-mail settings
// (the messenger configuration's sending account, per-branch senders and
// receive accounts, and the customer-service inbox settings) into the
// account table and the branch settings, only while the account table is
// empty, so that a second call changes nothing. Settings every user shares:
// called from outside by administrators only.
#include "server/common/entry/host_interfaces.h"

namespace kuv {

void MessengerMigrationOldConfig(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
