#include "Arguments.h"
#include "Attachments.h"
#include "Gocryptfs.h"
#include "Image.h"
#include "Passwords.h"
#include "ToolError.h"
#include "Verbs.h"

#include <array>
#include <string>

namespace diskimage::verbs {

// Re-keys a detached image: the current password, then the new one, on standard input.
void changePassword(Arguments arguments) {
  static constexpr std::array kSyntax{value("PATH"), literal("-oldstdinpass"), literal("-newstdinpass")};
  const auto values = matchArguments("chpass", arguments, kSyntax);
  const auto passwords = readPasswords(2);
  const Image image = Image::open(std::string(values[0]));
  if (findAttached(image.path())) throw ToolError("the image is attached; detach it first");
  gocryptfs::changePassword(image.store(), passwords[0], passwords[1]);
}

}  // namespace diskimage::verbs
