// Documents in the styles of other word processors: the reader keeps, in order, the words a
// reference reader (unrtf --text) finds in them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtf/rtf_reader.h"
#include "support/temp_dir.h"

namespace {

const std::string Fixtures = std::string(KELVO_SOURCE_DIR) + "/tests/platform/fixtures/";

// Words as runs of ASCII letters and digits, lower case: the two readers spell quotes, dashes
// and accented letters differently, the words themselves must agree.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        std::string w;
        for (char c : token)
            if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
                w += char(std::tolower(static_cast<unsigned char>(c)));
        if (!w.empty()) words.push_back(w);
    }
    return words;
}

// unrtf's text without its own remarks (### comments, the document info block, picture files).
std::string UnrtfText(const std::string& file, const std::string& workDir) {
    const std::string cmd = "cd '" + workDir + "' && unrtf --text '" + file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out, line;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    std::istringstream in(out);
    std::string kept;
    while (std::getline(in, line)) {
        if (line.rfind("-----------------", 0) == 0) continue;
        if (line.rfind("TITLE:", 0) == 0 || line.rfind("AUTHOR:", 0) == 0) continue;
        if (line.rfind("pict", 0) == 0 && line.find(' ') == std::string::npos)
            continue;  // a picture file it wrote
        if (auto at = line.find("###"); at != std::string::npos) line.erase(at);
        // Where it prints a hyperlink's target ("http...") in place of the link's text: the target
        // is the field's instruction, not text of the document.
        for (size_t at; (at = line.find("\"http")) != std::string::npos;) {
            const size_t end = line.find('"', at + 1);
            line.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
        kept += line + "\n";
    }
    return kept;
}

// How many of `reference`, in order, `ours` has (longest common subsequence).
size_t InOrder(const std::vector<std::string>& reference, const std::vector<std::string>& ours) {
    std::vector<size_t> prev(ours.size() + 1, 0), cur(ours.size() + 1, 0);
    for (const std::string& r : reference) {
        for (size_t j = 0; j < ours.size(); ++j)
            cur[j + 1] = r == ours[j] ? prev[j] + 1 : std::max(prev[j + 1], cur[j]);
        std::swap(prev, cur);
    }
    return prev[ours.size()];
}

class KeepsTheWords : public ::testing::TestWithParam<const char*> {};

TEST_P(KeepsTheWords, OfTheReferenceReaderInOrder) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0) GTEST_SKIP() << "unrtf is not installed";
    const std::string file = Fixtures + GetParam();
    std::ifstream in(file, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(rtf.empty());
    kelvo::test::TempDir dir;  // unrtf writes the pictures it finds to its working folder
    const std::vector<std::string> reference = Words(UnrtfText(file, dir.path()));
    const std::vector<std::string> ours =
        Words(kelvo::platform::rtf::PlainText(kelvo::platform::rtf::Read(rtf)));
    ASSERT_GT(reference.size(), 40u);
    const size_t kept = InOrder(reference, ours);
    const double share = double(kept) / double(reference.size());
    std::printf("%s: %zu of %zu words (%.1f%%)\n", GetParam(), kept, reference.size(), 100 * share);
    EXPECT_GE(share, 0.99);
}

INSTANTIATE_TEST_SUITE_P(Programs, KeepsTheWords,
                         ::testing::Values("word.rtf", "libreoffice.rtf", "pandoc.rtf", "wordpad.rtf",
                                           "textedit.rtf"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
