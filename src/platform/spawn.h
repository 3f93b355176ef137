#pragma once
// Starting a program on its own: the one way the platform starts outside programs.

#include <string>
#include <vector>

namespace kelvo::platform {

// Starts `program` (a path, never looked up and never through a shell) with `args`, this
// process's environment and current folder, in a session of its own and not as a child of
// this process, so that it outlives it. It gets standard input, output and error and no other
// descriptor of this process: the browser engine's helper processes end when their channels to
// this process close, and a program holding one of them open would keep them running after
// this process has ended. True once the program is running; false when it could not be
// started (missing, not executable, no process to spare).
bool StartDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace kelvo::platform
