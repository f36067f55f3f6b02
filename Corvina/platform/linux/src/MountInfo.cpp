#include "platform/linux/MountInfo.h"

#include <vector>

namespace corvina {

namespace {

std::string unescape(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                       field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7';
    if (octal) {
      text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      text.push_back(field[i]);
    }
  }
  return text;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const auto begin = line.find_first_not_of(' ');
    if (begin == std::string_view::npos) break;
    line.remove_prefix(begin);
    const auto end = line.find(' ');
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) break;
    line.remove_prefix(end);
  }
  return fields;
}

// ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
std::optional<MountEntry> parseLine(std::string_view line) {
  const auto fields = words(line);
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (fields.size() < 5 || separator + 2 >= fields.size()) return std::nullopt;
  return MountEntry{unescape(fields[4]), unescape(fields[separator + 1]), unescape(fields[separator + 2])};
}

bool contains(std::string_view mountPoint, std::string_view path) {
  if (mountPoint == "/") return path.starts_with('/');
  return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::optional<MountEntry> mountHolding(std::string_view mountInfo, std::string_view path) {
  std::optional<MountEntry> best;
  while (!mountInfo.empty()) {
    const auto end = mountInfo.find('\n');
    const auto entry = parseLine(mountInfo.substr(0, end));
    if (entry && contains(entry->mountPoint, path) && (!best || entry->mountPoint.size() >= best->mountPoint.size())) {
      best = entry;
    }
    if (end == std::string_view::npos) break;
    mountInfo.remove_prefix(end + 1);
  }
  return best;
}

}  // namespace corvina
