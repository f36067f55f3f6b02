#pragma once

#include <utility>

namespace tessarybase {

// A value with a role of its own. Values of different roles (an image path and a mount point,
// the current password and the new one) cannot be passed for each other, and a plain value must
// be named to take a role: swapping two arguments no longer compiles.
template <class Value, class Role>
class Tagged {
public:
  Tagged() = default;
  explicit Tagged(Value value) : value_(std::move(value)) {}

  const Value& value() const noexcept { return value_; }

  friend bool operator==(const Tagged&, const Tagged&) = default;

private:
  Value value_{};
};

}  // namespace tessarybase
