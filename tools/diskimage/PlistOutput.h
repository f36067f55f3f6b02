#pragma once

#include "TessaryBase/PropertyList.h"

namespace diskimage {

// Writes the XML text of the tree to standard output, the answer of the verbs that give one.
void printPlist(const tessarybase::PropertyList& root);

}  // namespace diskimage
