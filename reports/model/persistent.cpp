/*
 * Hands a copy by default to the source's AssignTo, whose base version throws, naming both
 * classes.
 */
#include "reports/model/persistent.h"

#include "platform/values/value_errors.h"

namespace kuv::Reports {

void TPersistent::Assign(TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& destination) {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + destination.ClassName());
}

}  // namespace kuv::Reports
