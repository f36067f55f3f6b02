#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lockcore {

// A random (version 4) UUID; written in upper case, read in either case.
class Uuid {
public:
  using Bytes = std::array<std::uint8_t, 16>;

  constexpr Uuid() noexcept = default;
  constexpr explicit Uuid(const Bytes& bytes) noexcept : bytes_(bytes) {}

  // Draws from the system's secure random source.
  static Uuid random();

  // The standard 8-4-4-4-12 hexadecimal form; anything else gives no UUID.
  static std::optional<Uuid> fromString(std::string_view text) noexcept;

  std::string toString() const;
  const Bytes& bytes() const noexcept { return bytes_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend bool operator<(const Uuid& a, const Uuid& b) noexcept { return a.bytes_ < b.bytes_; }

private:
  Bytes bytes_{};
};

}  // namespace lockcore
