#pragma once
// The screen-customisation methods: a settings registry over the user
// configuration store and a method-view customizer per call, exchanging the
// customised items with the client as rowsets of item rows.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

inline constexpr const char* kCustomItemType = "kuvsystem.internaltypes.intfcustitem";

// The caller may read or write another user's or group's customisations, and
// save at level 0 or 1, only as a member of ADMIN.
void CheckCustomizationAccess(IkuvInput* in, const std::string& userName, const std::string& groupName,
                              int saveLevel);

void IntfCustLoad(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void IntfCustSave(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void IntfCustGetVersion(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

// One key of the caller's own area in the settings registry ("context\key"
// below the level's user or group part, which the session gives): read
// with the level's version stamp, or written (an empty text deletes it).
// Levels 0 and 1 are written only by ADMIN.
void IntfCustReadKey(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void IntfCustWriteKey(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
