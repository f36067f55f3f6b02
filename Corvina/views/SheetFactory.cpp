#include "views/SheetFactory.h"

namespace corvina {

SheetFactory standardSheets() {
  // The vault form, the unlock form and the password editor are added here as they are built.
  return {};
}

}  // namespace corvina
