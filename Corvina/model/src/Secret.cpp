/*
 * Copies a password's UTF-8 bytes into a SecretBuffer sized exactly for them, then zeroes the
 * temporary array.
 */
#include "model/Secret.h"

#include <QByteArray>

namespace corvina {

Secret utf8Secret(const QString& password) {
  QByteArray utf8 = password.toUtf8();
  auto secret = std::make_shared<tessarybase::SecretBuffer>(static_cast<std::size_t>(utf8.size()));
  secret->append(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  utf8.fill('\0');
  return secret;
}

}  // namespace corvina
