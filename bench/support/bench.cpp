/*
 * Runs the peer tools and the cold child runs with posix_spawnp and measures them, reads
 * process-tree memory from /proc, and carries the failure path every benchmark shares. Failure
 * steps and folders to remove live in function-local statics: AtFailure, RemoveOnFailure,
 * MakeTempFolder and MakeTempFile fill them, and Fail drains them before it exits with status 1. A
 * cold run executes /proc/self/exe again with its standard output in a temporary file. The child's
 * ReportColdSeconds writes the last non-empty line of that file, and RunColdChild parses it as
 * seconds and peak kB.
 */
#include "bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/process_table.h"

// Passed to posix_spawnp so that children inherit the current environment, including an
// XDG_RUNTIME_DIR set by KeepQtRuntimeFolderOwn.
extern char** environ;

namespace kelvo::bench {

namespace {

// Spawns argv (looked up in PATH) with its output redirected and waits for it; its errors go
// to ours unless quiet. `whileRunning`, when given, is called with the child's id about every
// 20 ms until it has ended.
bool SpawnAndWait(const std::vector<std::string>& args, const std::string& stdoutPath, bool quietErrors,
                  const std::function<void(pid_t)>& whileRunning = {}) {
    std::vector<char*> argv;
    // posix_spawnp takes char* const[], hence the cast; the pointers stay valid because args
    // outlives the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty path sends the child's output to /dev/null.
    const std::string out = stdoutPath.empty() ? "/dev/null" : stdoutPath;
    // Opened as fd 1 in the child and truncated, so a reused file such as the cold-run file starts
    // empty.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (quietErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (whileRunning) {
        pid_t ended = 0;
        // WNOHANG gives 0 while the child runs; -1 on an error ends the loop and fails at the
        // check below.
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0) {
            whileRunning(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ended != pid) return false;
    } else if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    // Both a nonzero exit and death by a signal count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The Pss line of /proc/<pid>/smaps_rollup, kB; 0 when the process is gone.
long PssKb(pid_t pid) {
    std::istringstream in(kelvo::test::ReadProcFile("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
    return 0;
}

std::string JoinArgs(const std::vector<std::string>& args) {
    std::string s;
    // Single spaces with no quoting, for messages only: {"cp", "-r", "a"} gives "cp -r a".
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

// Built on first use and shared by RemoveOnFailure and Fail.
std::vector<std::string>& FoldersToRemove() {
    static std::vector<std::string> folders;
    return folders;
}

std::vector<void (*)()>& StepsAtFailure() {
    static std::vector<void (*)()> steps;
    return steps;
}

// <$TMPDIR or /tmp>/<prefix>XXXXXX, for mkdtemp and mkstemp.
std::string TempPattern(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    // temp_directory_path reports an error when $TMPDIR is not an existing folder.
    if (ec) dir = "/tmp";
    // mkdtemp and mkstemp replace the six X's in place.
    return (dir / (prefix + "XXXXXX")).string();
}

// The runtime folder this process made for Qt ("" when it made none).
std::string& OwnRuntimeFolder() {
    static std::string folder;
    return folder;
}

void RemoveOwnRuntimeFolder() {
    std::error_code ec;
    // Runs from exit handlers, so the error_code form keeps it from throwing.
    if (!OwnRuntimeFolder().empty()) std::filesystem::remove_all(OwnRuntimeFolder(), ec);
}

}  // namespace

bool TakeQuickFlag(int& argc, char** argv) {
    bool quick = false;
    // kept starts at 1 so argv[0] stays; the other arguments keep their order.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // "prog --quick x" becomes "prog x" with argc 2 and a null after it, as main expects.
    argv[argc] = nullptr;
    return quick;
}

void RemoveOnFailure(const std::string& folder) { FoldersToRemove().push_back(folder); }

void AtFailure(void (*step)()) { StepsAtFailure().push_back(step); }

void Fail(const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
    std::fflush(stderr);
    // A step may fail again: it runs once.
    std::vector<void (*)()> steps;
    // The list is emptied before any step runs, so a step that calls Fail finds no steps and none
    // runs twice.
    steps.swap(StepsAtFailure());
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
    for (const std::string& folder : FoldersToRemove()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // _Exit runs neither atexit nor at_quick_exit handlers; the runtime folder still goes, because
    // MakeTempFolder registered it in the folder list above.
    std::_Exit(1);
}

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = TempPattern(prefix);
    // Rewrites pattern in place, so the returned name is the real one.
    if (!mkdtemp(pattern.data())) Fail("no temporary folder " + pattern);
    RemoveOnFailure(pattern);
    return pattern;
}

std::string MakeTempFile(const std::string& prefix) {
    std::string pattern = TempPattern(prefix);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) Fail("no temporary file " + pattern);
    // Only the name is used, for example as a path that SpawnAndWait opens again as standard
    // output.
    close(fd);
    RemoveOnFailure(pattern);
    return pattern;
}

void KeepQtRuntimeFolderOwn() {
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    // A non-empty session value is kept, and a second call does nothing.
    if ((given && *given) || !OwnRuntimeFolder().empty()) return;
    OwnRuntimeFolder() = MakeTempFolder("kelvo-bench-runtime-");
    setenv("XDG_RUNTIME_DIR", OwnRuntimeFolder().c_str(), 1);
    // Covers both a normal exit and quick_exit.
    std::atexit(RemoveOwnRuntimeFolder);
    std::at_quick_exit(RemoveOwnRuntimeFolder);
}

void SettleDisk() { sync(); }

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) Fail("no values to take the median of");
    std::sort(values.begin(), values.end());
    // {1, 2, 3, 4} gives index 2, value 3.
    return values[values.size() / 2];
}

void PrintRatio(const std::string& what, double ours, double theirs) {
    // The negated tests also reject NaN, since NaN > 0 is false.
    if (!(ours > 0) || !(theirs > 0) || !std::isfinite(ours) || !std::isfinite(theirs))
        Fail("no ratio for " + what + ": ours " + std::to_string(ours) + ", theirs " +
             std::to_string(theirs));
    std::printf("ratio %s: %.2f (ours/theirs)\n", what.c_str(), ours / theirs);
    std::fflush(stdout);
}

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    ToolRun run;
    const auto t0 = Clock::now();
    run.ok = SpawnAndWait(argv, stdoutPath, true);
    run.seconds = SecondsSince(t0);
    return run;
}

double RunToolOrFail(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    const ToolRun run = RunTool(argv, stdoutPath);
    if (!run.ok) Fail("the peer tool failed: " + JoinArgs(argv));
    return run.seconds;
}

TreeMemory TreePss(pid_t root) {
    const std::vector<test::ProcessEntry> all = test::ProcessTable();
    TreeMemory tree;
    // One snapshot of the process table; when the root is not in it, a zeroed tree is returned.
    if (std::none_of(all.begin(), all.end(), [root](const auto& e) { return e.pid == root; })) return tree;
    std::vector<pid_t> todo{root};
    // Depth-first over the snapshot: processes started after it are missed, and one that ended
    // since adds 0 kB.
    while (!todo.empty()) {
        const pid_t p = todo.back();
        todo.pop_back();
        const long pss = PssKb(p);
        tree.pssKb += pss;
        if (p == root) tree.rootPssKb = pss;
        ++tree.processes;
        for (const test::ProcessEntry& e : all)
            if (e.parent == p) todo.push_back(e.pid);
    }
    return tree;
}

ColdRun RunColdChild(const std::vector<std::string>& args, bool sampleTree) {
    // The same binary by its resolved path, so the child runs this benchmark's code.
    std::vector<std::string> argv{std::filesystem::read_symlink("/proc/self/exe").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Receives the child's output; registered, so Fail removes it as well.
    const std::string pattern = MakeTempFile("kelvo-bench-cold-");
    TreeMemory treePeak;
    long peakPss = 0;
    auto sample = [&treePeak, &peakPss](pid_t child) {
        const TreeMemory now = TreePss(child);
        // treePeak keeps the whole sample with the largest sum, while peakPss follows the root
        // alone, so the two may come from different samples.
        if (now.pssKb > treePeak.pssKb) treePeak = now;
        peakPss = std::max(peakPss, now.rootPssKb);
    };
    // Without sampling, the null function makes SpawnAndWait block in waitpid; the child's errors
    // reach our stderr.
    const bool ok = SpawnAndWait(argv, pattern, false, sampleTree ? std::function<void(pid_t)>(sample) : nullptr);
    std::ifstream in(pattern);
    std::string line, last, said;
    // The last non-empty line is the report; every line is kept for a failure message.
    while (std::getline(in, line))
        if (!line.empty()) {
            last = line;
            said += "\n  " + line;
        }
    std::remove(pattern.c_str());
    // What the child said (its own failure) comes with the failure.
    if (!ok) Fail("the cold run failed: " + JoinArgs(args) + said);
    ColdRun run;
    // Reads "<seconds> <kB>"; a line that is not a report leaves seconds at 0, which the check
    // below fails.
    std::istringstream(last) >> run.seconds >> run.peakKb;
    run.treePeak = treePeak;
    run.peakPssKb = peakPss;
    if (!(run.seconds > 0)) Fail("the cold run measured nothing: " + JoinArgs(args));
    return run;
}

void ReportColdSeconds(double seconds) {
    // VmHWM: this process's own high-water mark (wait4's figure would include the parent's
    // memory, shared until the exec).
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) std::istringstream(line.substr(6)) >> peakKb;
    // The leading newline puts the report on a line of its own even when earlier output left a
    // line open.
    std::printf("\n%.9f %ld\n", seconds, peakKb);
    std::fflush(stdout);
}

}  // namespace kelvo::bench
