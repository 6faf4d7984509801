// Reads the log of the preloaded tests/support/sync_trace.c and says whether an output was made
// durable, in order: its bytes written to one file, that file synced, renamed over the output,
// then the output's folder synced; or, for a file rewritten in place, synced after its writes.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelmorvian::testing {

struct SyncCall {
  std::string call;   // write, fsync, fdatasync, rename or link
  std::string inode;  // "DEV:INO": the descriptor's, or a rename's or link's source
  std::string type;   // write and the syncs: file, dir or other
  long long bytes = 0;
  std::string fromFolder, fromName, toFolder, toName;
  int result = 0;
};

inline std::vector<SyncCall> readSyncLog(const std::filesystem::path& log) {
  std::vector<SyncCall> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    SyncCall c;
    words >> c.call;
    if (c.call == "write") {
      words >> c.inode >> c.type >> c.bytes;
    } else if (c.call == "fsync" || c.call == "fdatasync") {
      words >> c.inode >> c.type >> c.result;
    } else {
      words >> c.inode >> c.fromFolder >> c.fromName >> c.toFolder >> c.toName >> c.result;
    }
    calls.push_back(c);
  }
  return calls;
}

// "DEV:INO" as the log writes it, or "?".
inline std::string inodeOf(const std::filesystem::path& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) return "?";
  return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
}

namespace sync_detail {

inline bool isSync(const SyncCall& c) { return (c.call == "fsync" || c.call == "fdatasync") && c.result == 0; }

// What is wrong with the writes to file before `before`, and the sync that must follow the last.
inline std::string writtenThenSynced(const std::vector<SyncCall>& calls, const std::string& file, std::size_t before,
                                     long long size, const std::string& what) {
  long long written = 0;
  std::size_t last = 0;
  bool any = false;
  for (std::size_t i = 0; i < before; ++i) {
    if (calls[i].call == "write" && calls[i].inode == file) {
      written += calls[i].bytes;
      last = i;
      any = true;
    }
  }
  if (!any) return "no write to " + what;
  if (written != size)
    return std::to_string(written) + " bytes written to " + what + ", not its " + std::to_string(size);
  for (std::size_t i = last + 1; i < before; ++i) {
    if (isSync(calls[i]) && calls[i].inode == file) return "";
  }
  return what + " is not synced after its last write" + (before < calls.size() ? " and before the rename" : "");
}

}  // namespace sync_detail

// "" when target was replaced durably; else what is missing or out of order.
inline std::string replacedDurably(const std::vector<SyncCall>& calls, const std::filesystem::path& target) {
  const std::string file = inodeOf(target);
  const std::string folder = inodeOf(target.parent_path().empty() ? "." : target.parent_path());
  const std::string name = target.filename().string();
  std::size_t renamed = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const SyncCall& c = calls[i];
    if (c.call == "rename" && c.result == 0 && c.inode == file && c.toFolder == folder && c.toName == name) renamed = i;
  }
  if (renamed == calls.size()) return "no rename of the file now at " + name + " over it";
  std::error_code error;
  const auto size = static_cast<long long>(std::filesystem::file_size(target, error));
  if (error) return "no size of " + name;
  const std::string what = "the file renamed over " + name;
  if (std::string wrong = sync_detail::writtenThenSynced(calls, file, renamed, size, what); !wrong.empty())
    return wrong;
  for (std::size_t i = renamed + 1; i < calls.size(); ++i) {
    if (calls[i].call == "write" && calls[i].inode == file) return what + " is written after the rename";
  }
  for (std::size_t i = renamed + 1; i < calls.size(); ++i) {
    if (sync_detail::isSync(calls[i]) && calls[i].inode == folder && calls[i].type == "dir") return "";
  }
  return "the folder of " + name + " is not synced after the rename";
}

// "" when target, kept as the same file, was written whole and then synced; else what is wrong.
inline std::string rewrittenInPlaceDurably(const std::vector<SyncCall>& calls, const std::filesystem::path& target,
                                           const std::string& inodeBefore) {
  const std::string file = inodeOf(target);
  if (file != inodeBefore) return target.filename().string() + " is another file than before";
  std::error_code error;
  const auto size = static_cast<long long>(std::filesystem::file_size(target, error));
  if (error) return "no size of " + target.filename().string();
  return sync_detail::writtenThenSynced(calls, file, calls.size(), size, target.filename().string());
}

// LD_PRELOAD for the library: an AddressSanitizer runtime this process has loaded goes first, as
// the runtime refuses to start behind another library; the program is built as this process is.
inline std::string preloadList(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t path = line.find('/');
    if (path != std::string::npos && line.find("/libasan.so", path) != std::string::npos) {
      return line.substr(path) + ":" + library;
    }
  }
  return library;
}

}  // namespace pelmorvian::testing
