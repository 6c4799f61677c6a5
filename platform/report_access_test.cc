// Who may read and write a replaced report, as tables: the rules that
// platform_posix.cc carries out.

#include "platform/report_access.h"

#include <cerrno>
#include <optional>
#include <ostream>

#include "gtest/gtest.h"

namespace ilo {

void PrintTo(const OldReport& old, std::ostream* out) {
  *out << std::oct << "0" << old.mode << std::dec << " " << old.uid << ":"
       << old.gid << " acl " << static_cast<int>(old.acl);
}

namespace {

constexpr std::uint32_t kRoot = 0;
constexpr std::uint32_t kPupil = 1001;
constexpr std::uint32_t kTeacher = 1002;
constexpr std::uint32_t kPupils = 1001;  // the pupil's own group
constexpr std::uint32_t kClass = 2000;

constexpr AclKind kNone = AclKind::kNone;
constexpr AclKind kAcl = AclKind::kPresent;
constexpr AclKind kUnknown = AclKind::kUnknown;

TEST(ReportAccessTest, WhatReadingTheAclTells) {
  EXPECT_EQ(kAcl, AclFromRead(0));
  EXPECT_EQ(kNone, AclFromRead(ENODATA));
  EXPECT_EQ(kNone, AclFromRead(ENOTSUP));
  for (const int error : {EACCES, EIO, ERANGE, ENOMEM, E2BIG}) {
    EXPECT_EQ(kUnknown, AclFromRead(error)) << error;
  }
  EXPECT_TRUE(AclRemovalLeftNone(0));
  EXPECT_TRUE(AclRemovalLeftNone(ENODATA));
  EXPECT_TRUE(AclRemovalLeftNone(ENOTSUP));
  for (const int error : {EPERM, EACCES, EIO, EROFS}) {
    EXPECT_FALSE(AclRemovalLeftNone(error)) << error;
  }
}

TEST(ReportAccessTest, ATemporaryFileIsPrivateWhileItReplacesAnother) {
  EXPECT_EQ(0600u, TemporaryMode(true));
  EXPECT_EQ(0666u, TemporaryMode(false));
}

// What the new file is given, for a temporary file made as the pupil
// (kPupil:kPupils) or made in a folder whose set-group-ID bit gives it the
// class.
TEST(ReportAccessTest, PlanKeepsModeOwnerGroupAndAcl) {
  struct Case {
    OldReport old;
    std::uint32_t made_uid, made_gid;
    KeepPlan plan;
  };
  const Case cases[] = {
      // The pupil's own report: nothing to give but the bits, with the
      // owner's write bit; any inherited ACL goes.
      {{0640, kPupil, kPupils, kNone},
       kPupil,
       kPupils,
       {false, false, false, 0640}},
      {{0444, kPupil, kPupils, kNone},
       kPupil,
       kPupils,
       {false, false, false, 0644}},
      {{0400, kPupil, kPupils, kNone},
       kPupil,
       kPupils,
       {false, false, false, 0600}},
      {{0600, kPupil, kPupils, kAcl},
       kPupil,
       kPupils,
       {false, false, true, 0600}},
      // Only the bits are kept, not the set-ID or sticky ones.
      {{06755 & 0777, kPupil, kPupils, kNone},
       kPupil,
       kPupils,
       {false, false, false, 0755}},
      // The teacher's class report: owner and group, each by itself.
      {{0664, kTeacher, kClass, kNone},
       kPupil,
       kPupils,
       {true, true, false, 0664}},
      {{0664, kTeacher, kClass, kNone},
       kPupil,
       kClass,
       {true, false, false, 0664}},
      // Root replacing the pupil's report.
      {{0600, kPupil, kPupils, kAcl}, kRoot, kRoot, {true, true, true, 0600}},
      {{0640, kPupil, kClass, kNone}, kRoot, kRoot, {true, true, false, 0640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.old));
    const KeepPlan plan = PlanKeeping(c.old, c.made_uid, c.made_gid);
    EXPECT_EQ(c.plan.give_owner, plan.give_owner);
    EXPECT_EQ(c.plan.give_group, plan.give_group);
    EXPECT_EQ(c.plan.copy_acl, plan.copy_acl);
    EXPECT_EQ(c.plan.mode, plan.mode);
  }
}

// Whether the new file, as the attempt left it, lets the same users read
// and write it: every combination of a kept or new owner and group, with
// and without an ACL, over modes where each class matters or none does.
TEST(ReportAccessTest, WhoMayReadAndWriteTheNewFile) {
  struct Case {
    const char* name;
    OldReport old;
    GivenFile given;
    bool keeps;
  };
  const Case cases[] = {
      {"all kept",
       {0640, kTeacher, kClass, kNone},
       {kTeacher, kClass, true},
       true},
      {"all kept with the ACL",
       {0600, kPupil, kClass, kAcl},
       {kPupil, kClass, true},
       true},
      {"the ACL not copied",
       {0600, kPupil, kClass, kAcl},
       {kPupil, kClass, false},
       false},
      {"an inherited ACL left",
       {0640, kPupil, kClass, kNone},
       {kPupil, kClass, false},
       false},
      {"an ACL that could not be read",
       {0644, kPupil, kClass, kUnknown},
       {kPupil, kClass, true},
       false},
      // A new owner: matters where the owner reads otherwise than others.
      {"new owner of a private report",
       {0600, kTeacher, kClass, kNone},
       {kPupil, kClass, true},
       false},
      {"new owner of a group-read report",
       {0640, kTeacher, kClass, kNone},
       {kPupil, kClass, true},
       false},
      {"new owner of a report everyone reads",
       {0644, kTeacher, kClass, kNone},
       {kPupil, kClass, true},
       true},
      {"new owner of a report the class writes",
       {0664, kTeacher, kClass, kNone},
       {kPupil, kClass, true},
       true},
      {"new owner where the others read as the owner does",
       {0604, kTeacher, kClass, kNone},
       {kPupil, kClass, true},
       true},
      {"new owner where only the owner and the class read",
       {0660, kTeacher, kClass, kNone},
       {kPupil, kClass, true},
       false},
      {"new owner of root's report",
       {0600, kRoot, kClass, kNone},
       {kPupil, kClass, true},
       true},
      {"new owner with an ACL",
       {0644, kTeacher, kClass, kAcl},
       {kPupil, kClass, true},
       false},
      // A new group: matters where the group reads or writes otherwise.
      {"new group of a report the class writes",
       {0664, kTeacher, kClass, kNone},
       {kTeacher, kPupils, true},
       false},
      {"new group of a report the class reads",
       {0640, kPupil, kClass, kNone},
       {kPupil, kPupils, true},
       false},
      {"new group of a private report",
       {0600, kPupil, kClass, kNone},
       {kPupil, kPupils, true},
       true},
      {"new group of a report everyone reads",
       {0644, kPupil, kClass, kNone},
       {kPupil, kPupils, true},
       true},
      {"new group of a report everyone writes",
       {0666, kPupil, kClass, kNone},
       {kPupil, kPupils, true},
       true},
      {"new group where others read more",
       {0604, kPupil, kClass, kNone},
       {kPupil, kPupils, true},
       false},
      {"new group with an ACL",
       {0600, kPupil, kClass, kAcl},
       {kPupil, kPupils, true},
       false},
      // Both new.
      {"both new, everyone alike",
       {0666, kTeacher, kClass, kNone},
       {kPupil, kPupils, true},
       true},
      {"both new, the class writes",
       {0664, kTeacher, kClass, kNone},
       {kPupil, kPupils, true},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.keeps, KeepsWhoMayReadAndWrite(c.old, c.given)) << c.name;
  }
}

TEST(ReportAccessTest, WhichWayTheReportIsWritten) {
  const OldReport plain{0640, kPupil, kPupils, kNone};
  const OldReport with_acl{0600, kPupil, kPupils, kAcl};
  const OldReport unknown{0600, kPupil, kPupils, kUnknown};
  struct First {
    bool keeps_every_name;
    std::optional<OldReport> old;
    ReportWay way;
    bool cannot_keep;
  };
  const First firsts[] = {
      {false, std::nullopt, ReportWay::kReplace, false},
      {false, plain, ReportWay::kReplace, false},
      {false, with_acl, ReportWay::kReplace, false},
      {false, unknown, ReportWay::kInPlace, true},
      {true, std::nullopt, ReportWay::kInPlace, false},
      {true, plain, ReportWay::kInPlace, false},
      {true, unknown, ReportWay::kInPlace, true},
  };
  for (const First& f : firsts) {
    SCOPED_TRACE(::testing::Message()
                 << f.keeps_every_name << " "
                 << (f.old ? ::testing::PrintToString(*f.old) : "no file"));
    const FirstStep step = FirstWay(f.keeps_every_name, f.old);
    EXPECT_EQ(f.way, step.way);
    EXPECT_EQ(f.cannot_keep, step.cannot_keep);
  }
  // After a failed replacement: refused for lack of permission, or unable
  // to keep who may read, it writes in place; any other failure is said.
  EXPECT_EQ(ReportWay::kInPlace, AfterReplaceFailed(true, false));
  EXPECT_EQ(ReportWay::kInPlace, AfterReplaceFailed(false, true));
  EXPECT_EQ(ReportWay::kInPlace, AfterReplaceFailed(true, true));
  EXPECT_EQ(ReportWay::kRefuse, AfterReplaceFailed(false, false));
  // A write in place that could not even open the file gives the
  // replacement's reason, unless the replacement could not keep access.
  EXPECT_TRUE(InPlaceReasonWins(true, false));
  EXPECT_TRUE(InPlaceReasonWins(false, true));
  EXPECT_TRUE(InPlaceReasonWins(true, true));
  EXPECT_FALSE(InPlaceReasonWins(false, false));
}

}  // namespace
}  // namespace ilo
