#pragma once

#include <stdexcept>

namespace lockcore {

// Bytes that the property-list reader could not read at all.
class PropertyListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace lockcore
