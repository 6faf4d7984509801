// Output files written whole or not at all, so a failed or killed write never costs the old file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "console/result.h"

namespace pelmorvian {

// An output opened before its content exists, so that a path that cannot be written is known at
// the start of a session, and written at its end by commit(). What the path names decides how:
// - "-", /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are the program's own
//   descriptor as it is (appending if it appends); it is never opened anew nor closed.
// - A symbolic link is followed, never replaced, as a shell redirect does; a dangling one has
//   its target created. A file the effective user may not write (its mode or ACL) is refused, as
//   a redirect refuses it.
// - A regular file, or a new one, is written to an unnamed temporary file in its folder, synced,
//   given a hidden name (".NAME.pelmorvian-PLACE-PID-XXXXXX", PLACE the writer's PID namespace on
//   this machine) and renamed over the target, with an old file's owner, group, mode and extended
//   attributes (its ACL among them) exactly. The program's ending signals wait while the hidden
//   name exists, and a write into the folder removes the hidden files of writers of this PLACE
//   known gone (killed outright); another namespace's or machine's are left alone. On any
//   failure the target keeps its old content.
// - A regular file with several hard links, or one the program could not make again as it is
//   (another owner or group, attributes it cannot set), is rewritten in place, locked against
//   other writers of this program and with the ending signals held; its message says whether
//   the old content is kept.
// - Devices, FIFOs (waited for a reader for about two seconds) and Unix sockets are written where
//   they are.
// Messages are "PATH: reason", with PATH as given.
class PendingFile {
 public:
  explicit PendingFile(const std::string& path);
  ~PendingFile();  // an uncommitted file is discarded and leaves the target as it was
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Whether the path can be written, and why not.
  const Outcome& opened() const { return opened_; }
  // Writes content; its failure is the open's when there was one. Called once.
  Outcome commit(std::string_view content);

 private:
  enum class Way { Stream, Device, Shared, Replace };
  // Attributes of the old file a replacement could not be given.
  static constexpr int kAttributesDiffer = -1;
  void writeInPlace();
  Outcome writeShared(std::string_view content);
  Outcome replace(std::string_view content);
  int keepOwnerAndMode(int fd) const;
  int install(int fd, const std::string& temporary);

  std::string path_;
  Outcome opened_ = Outcome::done();
  Way way_ = Way::Stream;
  int fd_ = -1;      // where the content goes; when replacing, the unnamed temporary file if any
  int folder_ = -1;  // the replaced file's folder and its name in it
  std::string name_;
  bool existing_ = false;  // a replaced file's mode and owner, for its successor
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
};

// Opens path and commits content at once, as PendingFile.
Outcome writeFileAtomically(const std::string& path, std::string_view content);

}  // namespace pelmorvian
