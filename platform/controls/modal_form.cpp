#include "platform/controls/modal_form.h"

namespace kuv {

namespace {
TModalUser& ModalUser() {
  static TModalUser user;
  return user;
}
}  // namespace

TModalUser SetModalUser(TModalUser user) {
  TModalUser old = std::move(ModalUser());
  ModalUser() = std::move(user);
  return old;
}

void ShowModal(TCustomForm& form) {
  form.Show();
  if (ModalUser()) ModalUser()(form);
  if (form.Visible()) form.Close();
}

}  // namespace kuv
