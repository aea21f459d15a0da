#pragma once
// Starting programs from the end-to-end tests (the game, and what the tests run beside it) and
// reading what they leave behind.

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

/// The whole text of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

/// This process's environment with these "NAME=value" entries put in (replacing ones of the
/// same name).
std::vector<std::string> Environment(const std::vector<std::string>& overrides = {});

struct Child {
    pid_t pid = -1;
    int output = -1;  ///< read end of the child's stdout + stderr
};

struct Result {
    int exitCode = -1;   ///< 128 + N when killed by signal N; -1 when it could not run
    std::string output;  ///< stdout and stderr together
};

/// Starts argv[0] (a path) with exactly this environment.
Child SpawnProgram(std::vector<std::string> argv, const std::vector<std::string>& environment);
/// Reads the child's output to its end and waits for it.
Result Finish(Child child);
/// Waits at most `seconds` for the child; one still running then is killed (exit code -1).
Result FinishWithin(Child child, int seconds);

/// Runs a program to its end with this environment (by default ours).
Result RunProgram(std::vector<std::string> argv, const std::vector<std::string>& environment = Environment());

}  // namespace e2e
