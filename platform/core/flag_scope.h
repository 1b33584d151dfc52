#pragma once
// TFlagScope: sets a flag for as long as it lives and gives it back the value
// it had, so that nested scopes leave an outer scope's flag set.
namespace kuv {

class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = saved_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace kuv
