/*
 * Turns the tree into XML text and writes it to standard output.
 */
#include "PlistOutput.h"

#include "TessaryBase/WriteAll.h"

#include <unistd.h>

namespace diskimage {

void printPlist(const tessarybase::PropertyList& root) {
  tessarybase::writeAll(STDOUT_FILENO, root.toXml(), "cannot write to standard output");
}

}  // namespace diskimage
