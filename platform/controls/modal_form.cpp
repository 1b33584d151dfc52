/*
 * Keeps the process's modal user in one static slot and calls it between showing a form and
 * closing it.
 */
#include "platform/controls/modal_form.h"

#include <utility>

namespace kuv {

namespace {
TModalUser& ModalUser() {
  static TModalUser user;
  return user;
}
}  // namespace

TModalUser SetModalUser(TModalUser user) {
  return std::exchange(ModalUser(), std::move(user));
}

void ShowModal(TCustomForm& form) {
  form.Show();
  if (ModalUser()) ModalUser()(form);
  if (form.Visible()) form.Close();
}

}  // namespace kuv
