#pragma once

#include <stdexcept>

namespace tessarybase {

// Bytes that the property-list reader could not read at all, or a tree it could not write.
class PropertyListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace tessarybase
