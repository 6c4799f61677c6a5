// Who may read and write a replaced report: what the POSIX platform keeps
// of the old file (its permission bits, owner, group and access ACL) and
// when it writes the old file in place or refuses instead of replacing it,
// decided from what was read of the old file and what the process
// achieved, without a system call. platform_posix.cc reads the attributes,
// makes the calls and does what these rules say.

#ifndef ILOCZYNEK_PLATFORM_REPORT_ACCESS_H_
#define ILOCZYNEK_PLATFORM_REPORT_ACCESS_H_

#include <cstdint>
#include <optional>

namespace ilo {

// The old file's access ACL, the entries beyond the permission bits.
enum class AclKind {
  kNone,     // it has none, or the file system keeps none
  kPresent,  // it has one
  kUnknown,  // it could not be read
};

// What the attempt to read the ACL came to: `error` 0 when it was read,
// else the errno of the failure.
AclKind AclFromRead(int error);

// What a new file keeps of the old one: nothing of an ACL inherited from
// the folder is left when the old file had none. The removal of such an
// ACL that failed with `error` (0: it succeeded) left none when the file
// had none to remove or its file system keeps none.
bool AclRemovalLeftNone(int error);

// What the platform read of the old report.
struct OldReport {
  std::uint32_t mode = 0;  // the permission bits (0777)
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  AclKind acl = AclKind::kNone;
};

// The permission bits a temporary file is created with: a file that will
// replace another is private until it has what it keeps of that file; a
// new report gets 0666 less the umask, as any new file.
std::uint32_t TemporaryMode(bool replacing);

// What the temporary file that replaces `old` is given, the temporary file
// having been made with owner `made_uid` and group `made_gid`: the owner
// and the group, each given by itself where it differs (the process may
// be allowed to give the group and not the owner); the old ACL, or the
// removal of any ACL inherited from the folder; then the old permission
// bits with the owner's write bit, so that a private report stays private
// and a read-only one is replaced by an ordinary file.
struct KeepPlan {
  bool give_owner = false;
  bool give_group = false;
  bool copy_acl = false;  // else remove an inherited one
  std::uint32_t mode = 0;
};
KeepPlan PlanKeeping(const OldReport& old, std::uint32_t made_uid,
                     std::uint32_t made_gid);

// What the temporary file has once the plan was carried out.
struct GivenFile {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  bool acl_kept = false;  // the old ACL copied, or none left
};

// Whether the new file lets the same users read and write it as the old
// one did. A new owner changes that where the owner class reads and the
// others do not, or the other way round (unless the old owner is root, who
// reads whatever the bits say; the process writing the report becomes the
// owner and may write it, as it could replace it); a new group, where the
// group class reads or writes otherwise than the others; an ACL names users
// and groups beside the owner, so with one either changes it, and so does
// an ACL not kept.
bool KeepsWhoMayReadAndWrite(const OldReport& old, const GivenFile& given);

// How the report is written.
enum class ReportWay {
  kReplace,  // a temporary file renamed over the old one
  kInPlace,  // the old file's own contents overwritten
  kRefuse,   // not written; the reason is said
};

// The way tried first: in place where the directory refuses to lose a name
// (a temporary file there could never be removed) or where the old file's
// ACL could not be read, so that a new file could not be given it
// (`cannot_keep`: that is said); else by a replacement.
struct FirstStep {
  ReportWay way = ReportWay::kReplace;
  bool cannot_keep = false;
};
FirstStep FirstWay(bool directory_keeps_every_name,
                   const std::optional<OldReport>& old);

// After the replacement failed: in place where it was refused for lack of
// permission, or the new file could not keep who may read and write the
// old one; refused for any other reason.
ReportWay AfterReplaceFailed(bool permission_refused, bool cannot_keep);

// Which reason a failed write in place gives: its own where it could open
// the old file (or where it was taken because the new file could not keep
// the old one's access), else the replacement's.
bool InPlaceReasonWins(bool opened, bool cannot_keep);

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_REPORT_ACCESS_H_
