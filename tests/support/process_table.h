#pragma once
// The machine's processes as /proc lists them, for tests and benchmarks that count or time a
// program's processes. A process that ends while the table is read is left out.

#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kelvo::test {

struct ProcessEntry {
    pid_t pid = 0, parent = 0, group = 0;
    char state = '?';     // 'Z' and 'X': ended, not yet reaped or being reaped
    long long ticks = 0;  // its own processor time and that of its children it has waited for
};

inline std::vector<ProcessEntry> ProcessTable() {
    std::vector<ProcessEntry> all;
    DIR* proc = opendir("/proc");
    while (dirent* d = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(d->d_name);
        if (pid <= 0) continue;
        std::string text;
        try {
            std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;  // it ended between the open and the read (ESRCH)
        }
        // The name (field 2) may hold blanks and parentheses: the fields after it follow the last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos || close + 2 > text.size()) continue;
        std::istringstream rest(text.substr(close + 2));
        ProcessEntry e;
        e.pid = pid;
        std::string field;
        for (int i = 3; i <= 17 && rest >> field; ++i) {
            if (i == 3) e.state = field[0];
            if (i == 4) e.parent = std::atoi(field.c_str());
            if (i == 5) e.group = std::atoi(field.c_str());
            if (i >= 14) e.ticks += std::atoll(field.c_str());  // utime, stime, cutime, cstime
        }
        all.push_back(e);
    }
    if (proc) closedir(proc);
    return all;
}

}  // namespace kelvo::test
