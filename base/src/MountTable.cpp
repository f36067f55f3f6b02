#include "TessaryBase/MountTable.h"

#include "TessaryBase/RegularFile.h"
#include "TessaryBase/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>

namespace tessarybase {
namespace {

constexpr const char* kMountTable = "/proc/self/mountinfo";
// Far beyond the tens of kilobytes of a desktop's table; a table that large is refused rather
// than read without end.
constexpr std::size_t kMaximumMountTableBytes = std::size_t{16} * 1024 * 1024;

bool isOctalDigit(char character) { return character >= '0' && character <= '7'; }

// The kernel writes space, tab, line feed and backslash as a backslash and three octal digits;
// one above \377 would not be a byte, and is no escape.
std::string decodeField(std::string_view field) {
  std::string decoded;
  decoded.reserve(field.size());
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] == '\\' && at + 3 < field.size() && field[at + 1] >= '0' && field[at + 1] <= '3' &&
        isOctalDigit(field[at + 2]) && isOctalDigit(field[at + 3])) {
      decoded += static_cast<char>(((field[at + 1] - '0') << 6) | ((field[at + 2] - '0') << 3) | (field[at + 3] - '0'));
      at += 3;
    } else {
      decoded += field[at];
    }
  }
  return decoded;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t end = line.find(' ');
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return fields;
}

// Fields: id, parent id, device, root, mount point, options, optional fields..., "-", type,
// source, superblock options.
std::optional<Mount> parseLine(std::string_view line) {
  const std::vector<std::string_view> fields = splitFields(line);
  constexpr std::size_t kFirstOptionalField = 6;
  if (fields.size() < kFirstOptionalField + 3) return std::nullopt;
  std::size_t separator = kFirstOptionalField;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 3 >= fields.size()) return std::nullopt;
  Mount mount;
  const std::string_view id = fields[0];
  if (std::from_chars(id.data(), id.data() + id.size(), mount.id).ec != std::errc{}) return std::nullopt;
  mount.mountPoint = MountPoint(decodeField(fields[4]));
  mount.type = decodeField(fields[separator + 1]);
  mount.source = decodeField(fields[separator + 2]);
  mount.superOptions = decodeField(fields[separator + 3]);
  return mount;
}

}  // namespace

std::vector<Mount> parseMountTable(std::string_view table) {
  std::vector<Mount> mounts;
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    if (auto mount = parseLine(table.substr(0, end))) mounts.push_back(std::move(*mount));
    table.remove_prefix(std::min(end + 1, table.size()));
  }
  return mounts;
}

std::vector<Mount> readMountTable() {
  std::optional<std::string> table;
  try {
    table = readRegularFileIfPresent(kMountTable, kMaximumMountTableBytes);
  } catch (const std::system_error& error) {
    throwErrno(error.code().value(), "cannot read /proc/self/mountinfo");
  }
  if (!table) throwErrno(ENOENT, "cannot read /proc/self/mountinfo");
  return parseMountTable(*table);
}

}  // namespace tessarybase
