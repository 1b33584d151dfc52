#pragma once
// A request tag of the host's own, read through IkuvRequestInfo: the
// workstation whose access count the host keeps the caller's calls in.
namespace kuv {

inline constexpr const char* kCallerWorkstationTag = "KUVHOST/WORKSTATION/1.0";

}  // namespace kuv
