/*
 * Turns modes, ids and errno values into decisions, with no state kept between calls. AclFromRead
 * yields the AclKind that FirstWay, PlanKeeping and KeepsWhoMayReadAndWrite branch on; the last
 * compares the finished file with the old one, and AfterReplaceFailed and InPlaceReasonWins settle
 * what follows a failure.
 */
#include "platform/report_access.h"

#include <cerrno>

namespace ilo {
namespace {

constexpr std::uint32_t kOwnerWrite = 0200;

// The read and write bits of each class.
constexpr std::uint32_t kReadWrite = 06;
// For 0640 the three helpers give 06, 04 and 0; execute bits are dropped.
std::uint32_t OwnerBits(std::uint32_t mode) { return (mode >> 6) & kReadWrite; }
std::uint32_t GroupBits(std::uint32_t mode) { return (mode >> 3) & kReadWrite; }
std::uint32_t OtherBits(std::uint32_t mode) { return mode & kReadWrite; }
constexpr std::uint32_t kRead = 04;

// Only the read bit counts here: 0664 gives false though the owner also writes, 0640 gives true.
bool OwnerDecides(const OldReport& old) {
  return old.acl != AclKind::kNone ||
         (old.uid != 0 &&
          (OwnerBits(old.mode) & kRead) != (OtherBits(old.mode) & kRead));
}

// Any difference counts, even a group with fewer rights: 0604 gives true, since group members
// never fall through to the others' bits.
bool GroupDecides(const OldReport& old) {
  return old.acl != AclKind::kNone ||
         GroupBits(old.mode) != OtherBits(old.mode);
}

// No ACL to read: the file has none (ENODATA), or its file system keeps
// none (ENOTSUP, which Linux also calls EOPNOTSUPP).
bool NoAcl(int error) { return error == ENODATA || error == ENOTSUP; }

}  // namespace

AclKind AclFromRead(int error) {
  if (error == 0) return AclKind::kPresent;
  return NoAcl(error) ? AclKind::kNone : AclKind::kUnknown;
}

bool AclRemovalLeftNone(int error) { return error == 0 || NoAcl(error); }

std::uint32_t TemporaryMode(bool replacing) { return replacing ? 0600 : 0666; }

KeepPlan PlanKeeping(const OldReport& old, std::uint32_t made_uid,
                     std::uint32_t made_gid) {
  KeepPlan plan;
  plan.give_owner = made_uid != old.uid;
  plan.give_group = made_gid != old.gid;
  plan.copy_acl = old.acl == AclKind::kPresent;
  // 0444 becomes 0644; the mask drops set-ID and sticky bits.
  plan.mode = (old.mode & 0777) | kOwnerWrite;
  return plan;
}

bool KeepsWhoMayReadAndWrite(const OldReport& old, const GivenFile& given) {
  if (!given.acl_kept || old.acl == AclKind::kUnknown) return false;
  if (given.uid != old.uid && OwnerDecides(old)) return false;
  return given.gid == old.gid || !GroupDecides(old);
}

FirstStep FirstWay(bool directory_keeps_every_name,
                   const std::optional<OldReport>& old) {
  // Tested before the directory, so that cannot_keep is set even where both conditions hold.
  if (old && old->acl == AclKind::kUnknown) {
    return {ReportWay::kInPlace, true};
  }
  if (directory_keeps_every_name) return {ReportWay::kInPlace, false};
  return {ReportWay::kReplace, false};
}

ReportWay AfterReplaceFailed(bool permission_refused, bool cannot_keep) {
  return permission_refused || cannot_keep ? ReportWay::kInPlace
                                           : ReportWay::kRefuse;
}

bool InPlaceReasonWins(bool opened, bool cannot_keep) {
  return opened || cannot_keep;
}

}  // namespace ilo
