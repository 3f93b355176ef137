// A kill at any moment of a run of steps leaves a whole recovery archive, of the newest step or
// of the one before it: each step waits for the archive of the step before, and an archive is
// renamed into place only once whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "output/base64.h"
#include "recovery_page.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stepping program started with `args`, its output read through `out`; 0 when it could not
// be started.
pid_t Start(std::vector<std::string> args, int& out) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    args.insert(args.begin(), KELVO_STEPS_UNTIL_KILLED);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    out = pipeEnds[0];
    if (pid == 0) ::close(out);
    return pid;
}

// What the program says, up to the end of its first line.
std::string FirstLine(int out) {
    std::string said;
    char c;
    while (!said.ends_with('\n') && ::read(out, &c, 1) == 1) said += c;
    return said;
}

// Runs the stepping program on `folder` until its page is placed, lets it take steps for `ms`
// and kills it. False when it could not be started or ended on its own.
bool StepThenKill(const std::string& folder, int ms) {
    int out = -1;
    const pid_t pid = Start({folder}, out);
    if (pid == 0) return false;
    const bool ready = FirstLine(out) == "ready\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    int status = 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(out);
    return ready && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The page as the next start brings it back from the recovery archive in `folder`.
std::string Recover(const std::string& folder) {
    int out = -1;
    const pid_t pid = Start({"--recover", folder}, out);
    if (pid == 0) return "not started";
    std::string said = FirstLine(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " (ended badly)";
    return said;
}

// The newest step whose folder is in place; 0 for none but the empty page.
int NewestStep(const fs::path& snapshots) {
    int newest = 0;
    for (const auto& e : fs::directory_iterator(snapshots)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos)
            newest = std::max(newest, std::stoi(name));
    }
    return newest;
}

// Picture 1's left in pixels, as step `n` lists it and the page writes it.
int LeftInStep(const fs::path& snapshots, int n) {
    const std::string list = Read(snapshots / std::to_string(n) / "pictures.txt");
    const auto from = list.find(',') + 1;
    return std::stoi(list.substr(from, list.find(',', from) - from)) / 15;
}

std::string LeftStyle(int px) { return "left:" + std::to_string(px) + "px;"; }

TEST(RecoveryArchive, AKillAtAnyMomentLeavesTheNewestStepOrTheOneBeforeWhole) {
    // Kills early in a step's archive, late in one, and after several steps.
    for (int ms : {40, 150, 400, 900}) {
        const TempDir area;
        ASSERT_FALSE(area.path().empty());
        ASSERT_TRUE(StepThenKill(area.path(), ms)) << ms;
        const fs::path app = area.path(), snapshots = app / "snapshots";
        const int newest = NewestStep(snapshots);
        const std::string archive = Read(app / "_output.mht");
        if (newest >= 2) {
            ASSERT_FALSE(archive.empty()) << "killed after " << ms << " ms at step " << newest;
        }
        if (archive.empty()) continue;

        EXPECT_TRUE(archive.ends_with("\r\n------=_NextPart_message--\r\n")) << ms;
        const auto div = archive.find("<div id='picture1a'");
        ASSERT_NE(div, std::string::npos) << ms;
        const std::string line = archive.substr(div, archive.find("\r\n", div) - div);
        const int newestLeft = LeftInStep(snapshots, newest);
        const int beforeLeft = newest > 1 ? LeftInStep(snapshots, newest - 1) : newestLeft;
        const bool isNewest = line.find(LeftStyle(newestLeft)) != std::string::npos;
        EXPECT_TRUE(isNewest || line.find(LeftStyle(beforeLeft)) != std::string::npos)
            << "killed after " << ms << " ms at step " << newest << ": " << line;
        for (int i = 1; i <= RecoveryPictures; ++i) {
            const std::string head = "Content-Location: file://photo" + std::to_string(i) + ".bmp\r\n\r\n";
            const auto at = archive.find(head);
            ASSERT_NE(at, std::string::npos) << i;
            const std::string text = output::Base64Lines(RecoveryPictureBytes(i));
            EXPECT_TRUE(archive.compare(at + head.size(), text.size(), text) == 0) << "picture " << i;
        }

        // The next start brings that page back, every picture and no message.
        const std::string expected = "pictures " + std::to_string(RecoveryPictures) + " left " +
                                     std::to_string(isNewest ? newestLeft : beforeLeft) + " messages 0\n";
        EXPECT_EQ(Recover(app), expected) << "killed after " << ms << " ms at step " << newest;
        for (const auto& e : fs::directory_iterator(app))  // nor a half archive left on disk
            EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
    }
}

}  // namespace
}  // namespace kelvo::test
