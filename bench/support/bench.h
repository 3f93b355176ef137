#pragma once
// What every benchmark shares: the quick mode, timing, the peer tools run without a shell, the
// one ratio line the quick tests look for, and failing loudly. Plain C++, no Qt.
//
// A benchmark prints each comparison with its peer as one line
//   ratio <what>: <ours/theirs> (ours/theirs)
// (below 1: ours is faster), and exits non-zero with "benchmark failed: ..." on stderr when a
// measured run did not do its job, so that no figure of a failed run is ever printed.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvo::bench {

using Clock = std::chrono::steady_clock;

// Takes "--quick" out of argv (small inputs, a few rounds: the mode the tests run); true when
// it was there.
bool TakeQuickFlag(int& argc, char** argv);

// Prints "benchmark failed: <what>" on stderr, runs the steps given to AtFailure (newest first),
// removes the folders given to RemoveOnFailure and ends the process at once with status 1 (no
// destructors run: a half-torn-down editor must not hang or crash the exit).
[[noreturn]] void Fail(const std::string& what);
void RemoveOnFailure(const std::string& folder);
// A step that must run before those folders go (work still writing into one of them ends).
void AtFailure(void (*step)());

// A fresh folder, or an empty file, under $TMPDIR (else /tmp) named <prefix>XXXXXX, removed when
// the benchmark fails; the caller removes it when done. Fails the benchmark when none can be
// made.
std::string MakeTempFolder(const std::string& prefix);
std::string MakeTempFile(const std::string& prefix);

// Qt keeps a runtime folder, and makes one in the temporary folder when the session names none
// (XDG_RUNTIME_DIR): then this process and the programs it starts get one of their own there,
// removed when the benchmark ends. Call before Qt starts and before any program is started.
void KeepQtRuntimeFolderOwn();

double SecondsSince(Clock::time_point start);

template <typename F>
double Seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    return SecondsSince(t0);
}

// Writes out what the file systems hold unwritten and waits until it is written (sync), so that
// a timed run starts on a settled disk and does not pay for the writes of the run before it.
void SettleDisk();

// The fastest of `rounds` runs of f, in seconds.
template <typename F>
double Best(int rounds, F&& f) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const double s = Seconds(f);
        if (s < best) best = s;
    }
    return best;
}

// The middle value (the upper one of an even count); fails on an empty list.
double Median(std::vector<double> values);

// Prints the ratio line for ours against theirs. Fails when either time is not a positive,
// finite number (a run that measured nothing).
void PrintRatio(const std::string& what, double ours, double theirs);

// A peer tool run without a shell: the program is looked up in PATH, its standard output goes
// to `stdoutPath` ("" for /dev/null), its standard error to /dev/null.
struct ToolRun {
    bool ok = false;  // started and exited with status 0
    double seconds = 0;
};
ToolRun RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath = "");
// RunTool, failing the benchmark when the tool does not run to a zero exit.
double RunToolOrFail(const std::vector<std::string>& argv, const std::string& stdoutPath = "");

// The memory a process and all its descendants hold together: the proportional set size (each
// shared page divided among the processes that map it, on the whole machine) summed over the
// tree, from /proc/<pid>/smaps_rollup. A process that ends meanwhile is left out; an ended root
// gives an empty tree.
struct TreeMemory {
    long pssKb = 0;
    long rootPssKb = 0;  // the root's own part
    int processes = 0;
};
TreeMemory TreePss(pid_t root);

// This benchmark run again in a fresh process with `args`, for a cold measure: the child ends
// its output with ReportColdSeconds. With `sampleTree`, the child's process tree (the programs
// it starts, theirs, ...) is sampled every 20 ms while it runs. Fails when the child fails.
struct ColdRun {
    double seconds = 0;
    long peakKb = 0;  // the child's own peak resident memory (its high-water mark)
    // With sampleTree: the sample with the largest sum of the tree's PSS, and the child's own
    // largest PSS.
    TreeMemory treePeak;
    long peakPssKb = 0;
};
ColdRun RunColdChild(const std::vector<std::string>& args, bool sampleTree = false);
// In the child: prints the seconds it measured and its peak resident memory so far, as
// RunColdChild reads them.
void ReportColdSeconds(double seconds);

}  // namespace kelvo::bench
