#pragma once
// Runs a check in a forked child that file permissions apply to: when the tests run as root the
// child first becomes the user "nobody" (root ignores read-only folders). The child reports a
// failed check through CHILD_CHECK (exit status 3).
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "testsupport/child_check.hpp"

namespace testsupport {

inline constexpr uid_t unprivileged_id = 65534;

// The child's exit status: 0 when `body` returned, 3 when a CHILD_CHECK failed, -1 when the
// child could not be made or was killed.
inline int run_unprivileged(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0) {
            CHILD_CHECK(::setgroups(0, nullptr) == 0);
            CHILD_CHECK(::setgid(unprivileged_id) == 0);
            CHILD_CHECK(::setuid(unprivileged_id) == 0);
        }
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
