#include "views/PasswordText.h"

#include <cstring>

namespace corvina {

PasswordText::~PasswordText() {
  // The buffer may still be shared with a copy the model no longer reads; overwriting it in
  // place, rather than through a detaching write, wipes the one buffer that holds the text.
  // Static data (capacity 0) never held a typed password.
  if (text_.capacity() > 0) {
    explicit_bzero(const_cast<QChar*>(text_.constData()), static_cast<std::size_t>(text_.size()) * sizeof(QChar));
  }
}

}  // namespace corvina
