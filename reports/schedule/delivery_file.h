#pragma once
// Where a report delivered as a file is written. The schedule names a
// folder relative to the delivery root (a leading "\" stands for the root,
// as the schedules write it: "\vendas"); a folder that is missing, absolute,
// climbs out with "..", or leaves the root through a symbolic link is not
// used: the file goes to the delivery root itself (made when missing), with
// a log line. The file name is the base name of the description plus
// ".pdf", "unamed.pdf" when that is empty.
#include <string>

namespace kuv::Reports {

// The full path of the file; makes the delivery root when it is needed and missing.
std::string DeliveryFilePath(const std::string& deliveryRoot, const std::string& folder,
                             const std::string& description);

}  // namespace kuv::Reports
