// The children that a test starts, ended with the binary where it runs past its deadline: they
// run in sessions of their own and would otherwise go on after it.
#pragma once

#include <sys/types.h>

namespace testdeadline {

void StartedChild(pid_t pid);
void EndedChild(pid_t pid);

}  // namespace testdeadline
