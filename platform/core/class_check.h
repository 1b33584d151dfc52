#pragma once
// TClassCheck<T>: casts an object to T, remembering the answer for the last
// class it met. A dynamic_cast across a deep class tree costs hundreds of
// instructions, and a caller that meets the same class row after row (a
// renderer asking its data sets) asks once; another class asks again.
#include <typeinfo>

namespace kuv {

template <class T>
class TClassCheck {
 public:
  template <class Base>
  T* Cast(Base& object) {
    const std::type_info& objectClass = typeid(object);
    if (&objectClass != class_) {
      derives_ = dynamic_cast<T*>(&object) != nullptr;
      class_ = &objectClass;
    }
    return derives_ ? static_cast<T*>(&object) : nullptr;
  }

 private:
  const std::type_info* class_ = nullptr;
  bool derives_ = false;
};

}  // namespace kuv
