// Runs a piece of work in a child process of its own and gives the child's processor
// time, so that every run starts from the same heap instead of the one the runs before
// it left behind (a large open fragments the heap and warms the allocator for the next).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace kalmet::bench {

// User plus system seconds of a child that ran work and exited; -1 when the child could
// not be started or did not exit normally with status 0.
inline double ChildCpuSeconds(const std::function<bool()>& work) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace kalmet::bench
