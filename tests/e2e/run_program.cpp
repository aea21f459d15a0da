/*
 * Starts a child process with its stdout and stderr joined into one pipe, then collects what it
 * wrote and how it ended. SpawnProgram hands back the pid and the pipe's read end. Finish or
 * FinishWithin takes both over, closing the pipe and reaping the child, so a Child goes to one of
 * them, once. A failed start travels as pid -1 and comes out as exit code -1.
 */
#include "run_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

std::string KeyOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Everything the child writes, up to its end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(fd);
    return text;
}

// Follows the shell's convention: a child ended by SIGTERM (15) gives 143.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Whole names are compared, so "SKYLIFT_LOG=" displaces an inherited "SKYLIFT_LOG=info"
        // but not "SKYLIFT_LOGS=1".
        for (const auto& o : overrides) replaced = replaced || KeyOf(o) == KeyOf(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

Child SpawnProgram(std::vector<std::string> argv, const std::vector<std::string>& environment) {
    std::vector<char*> argvPtrs;
    // These pointers reach into the strings of argv, which must stay unchanged until the spawn.
    for (auto& a : argv) argvPtrs.push_back(a.data());
    argvPtrs.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envPtrs;
    for (auto& e : env) envPtrs.push_back(e.data());
    envPtrs.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    Child child;
    const int rc = posix_spawn(&child.pid, argvPtrs[0], &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or ReadAll would never see the end of the
    // output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    child.output = fds[0];
    return child;
}

Result Finish(Child child) {
    if (child.pid < 0) return {};
    Result r;
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
    // would never exit.
    r.output = ReadAll(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    r.exitCode = ExitCode(status);
    return r;
}

Result FinishWithin(Child child, int seconds) {
    if (child.pid < 0) return {};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // WNOHANG returns 0 while the child still runs; once it has ended, this call also reaps it and
    // fills status.
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(child.pid, SIGKILL);
            // Called only to drain and close the pipe and reap the killed child; its result is
            // dropped.
            Finish(child);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Result r;
    // Output written before the exit stays in the pipe, so it can still be read after the child is
    // reaped.
    r.output = ReadAll(child.output);
    r.exitCode = ExitCode(status);
    return r;
}

Result RunProgram(std::vector<std::string> argv, const std::vector<std::string>& environment) {
    return Finish(SpawnProgram(std::move(argv), environment));
}

}  // namespace e2e
