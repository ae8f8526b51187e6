// Runs the current GoogleTest test again as the unprivileged user 65534.
//
// We run as root, and permission bits do not stop root, so a test of a
// read-only or unreadable file must drop its privileges. Begin such a test
// with:
//
//     TEST_F(SomeFixture, ReadOnlyFile) {
//         if (asnobody::RerunAsNobody()) return;  // root: a child ran the test
//         ... the test itself, running without privileges ...
//     }
//
// As root, RerunAsNobody runs this test program once more under
// `setpriv --reuid=65534 --regid=65534 --clear-groups` (or --groups=...),
// filtered to this one
// test, records a failure unless that child ran the test and it passed, and
// returns true. Otherwise (not root, or already the child) it returns false
// and the test goes on. The fixture runs in the child as well, so whatever
// it creates there belongs to uid 65534; the child gets TMPDIR=/tmp, so a
// fixture should make its folders under TMPDIR (or /tmp when unset). The
// child starts in /tmp too: the current folder may be one that only root
// can enter (a checkout in /root).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RunnableByAnyone.h"

namespace asnobody {

inline constexpr const char* kChildMark = "ZAK_AS_NOBODY";

inline std::string ThisProgram() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Whether this process is in the group, as its own or a supplementary one.
inline bool InGroup(gid_t group) {
    if (::getegid() == group) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// groups: the supplementary groups of the child ("100,200"), none when empty.
inline bool RerunAsNobody(const std::string& groups = "") {
    if (::geteuid() != 0) return false;
    if (std::getenv(kChildMark) != nullptr) {
        ADD_FAILURE() << "setpriv did not drop root";
        return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    // The child must not write the parent's report or run another shard.
    const std::string command =
        "cd /tmp && env -u GTEST_OUTPUT -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE " +
        std::string(kChildMark) + "=1 TMPDIR=/tmp " + "setpriv --reuid=65534 --regid=65534 " +
        (groups.empty() ? std::string("--clear-groups") : "--groups=" + groups) + " -- '" +
        runnable::RunnableByAnyone(ThisProgram()) + "' '--gtest_filter=" + filter + "' 2>&1";
    const child_process::TShellRun run = child_process::RunShell(command);
    if (run.Status == -1) {
        ADD_FAILURE() << "cannot start: " << command;
        return true;
    }
    const bool passed = run.Status == 0 && run.Output.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << "the test failed as uid 65534:\n" << run.Output;
    return true;
}

}  // namespace asnobody
