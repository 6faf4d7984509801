// The one way the tests read and write a whole file.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace pelmorvian::testing {

// The bytes of the file as they are; nothing when it cannot be opened.
inline std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's bytes, or "" when it cannot be opened.
inline std::string fileText(const std::filesystem::path& path) { return readFile(path).value_or(std::string()); }

// Replaces the file's content, for a test's own files.
inline void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace pelmorvian::testing
