#pragma once
// TPersistent: the root of the report model's copyable objects. Assign
// copies what the destination knows of the source; a source it does not
// know gets the chance to copy itself (AssignTo), and otherwise the copy is
// refused.
#include <string>

namespace kuv::Reports {

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  // Raises EConvertError "Cannot assign a <source> to a <destination>" when
  // neither class knows the other.
  virtual void Assign(TPersistent& source);
  // The class name as the system's messages show it.
  virtual std::string ClassName() const { return "TPersistent"; }

 protected:
  TPersistent() = default;
  TPersistent(const TPersistent&) = default;
  TPersistent& operator=(const TPersistent&) = default;
  virtual void AssignTo(TPersistent& destination);
};

}  // namespace kuv::Reports
