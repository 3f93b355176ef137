// Speed of the RTF-to-HTML converter on a large document as the rich text box writes it, side by side with
// `unrtf --html` on the same file, and the converter's growth from a half-sized to a full-sized document.
// Warm: the best of several runs; cold: each side's first run.
// Usage: bench_rtf2html [--quick] [megabytes=5]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "rtf_to_html.h"

namespace {

// Paragraphs with the formatting the editor writes: faces, sizes, colours, toggles, alignment, lists,
// escapes.
std::string GenerateDocument(std::size_t bytes) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 "
        "Times New "
        "Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\viewkind4\\uc1";
    static const char* kParagraphs[] = {
        "\\pard\\cf0\\f0\\fs20 The quick brown fox jumps over the lazy dog, \\b again\\b0  and \\i again\\i0 "
        ".\\par\r\n",
        "\\pard\\qc\\cf1\\f1\\fs24\\b Centred heading\\b0\\par\r\n",
        "\\pard\\cf2\\f0\\fs20 Caf\\'e9 cr\\'e8me br\\'fbl\\'e9e costs \\'80 5 \\'96 \\'93quoted\\'94\\tab "
        "next\\par\r\n",
        "\\pard\\qr\\cf3\\fs28\\ul Right aligned\\ulnone  text with \\strike struck\\strike0  words\\par\r\n",
        "\\pard\\cf0\\fs20 E = mc\\super 2\\nosupersub  and H\\sub 2\\nosupersub O, Brand\\'99 \\\\ \\{ "
        "\\}\\par\r\n",
        // One entry: a two-item list and the paragraph after it.
        ("{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 first "
         "item\\par\r\n"
         "{\\pntext\\f2\\'b7\\tab}second item with \\b bold\\b0\\par\r\n\\pard\\fi0\\li0 after the "
         "list\\par\r\n"),
    };
    for (std::size_t i = 0; rtf.size() < bytes; ++i) rtf += kParagraphs[i % std::size(kParagraphs)];
    rtf += "}\r\n";
    return rtf;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kelvo::bench;
    const bool quick = TakeQuickFlag(argc, argv);
    const double megabytes = quick ? 0.25 : argc > 1 ? std::atof(argv[1]) : 5.0;
    const auto full = GenerateDocument(static_cast<std::size_t>(megabytes * 1024 * 1024));
    const auto half = GenerateDocument(full.size() / 2);

    // The two sizes alternate, so that both meet the same machine load; the best of each counts.
    std::size_t htmlSize = 0;
    double tFull = 1e30, tHalf = 1e30, tFirst = 0;
    for (int round = 0; round < (quick ? 2 : 7); ++round) {
        tHalf = std::min(tHalf, Seconds([&] { kelvo::content::RTF_To_HTML(half, "+H+G+CR+I"); }));
        const double t = Seconds([&] { htmlSize = kelvo::content::RTF_To_HTML(full, "+H+G+CR+I").size(); });
        if (round == 0) tFirst = t;
        tFull = std::min(tFull, t);
    }
    if (htmlSize < full.size() / 10) Fail("the converter wrote only " + std::to_string(htmlSize) + " bytes");
    std::printf("document            %10zu bytes -> %zu bytes of HTML\n", full.size(), htmlSize);
    std::printf("RTF_To_HTML         %10.4f s (%.1f MB/s), first run %.4f s\n", tFull,
                full.size() / tFull / 1e6, tFirst);
    std::printf("half-sized document %10.4f s; growth x%.2f for twice the input (limit 2.2)\n", tHalf,
                tFull / tHalf);

    const auto path =
        (std::filesystem::temp_directory_path() / ("bench_rtf2html_" + std::to_string(getpid()) + ".rtf"));
    RemoveOnFailure(path.string());
    std::ofstream(path, std::ios::binary) << full;
    double tUnrtf = 1e30, tUnrtfFirst = 0;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        const double t = RunToolOrFail({"unrtf", "--html", path.string()});
        if (round == 0) tUnrtfFirst = t;
        tUnrtf = std::min(tUnrtf, t);
    }
    std::filesystem::remove(path);
    std::printf("unrtf --html        %10.4f s, first run %.4f s\n", tUnrtf, tUnrtfFirst);
    PrintRatio("RTF to HTML vs unrtf --html, warm", tFull, tUnrtf);
    PrintRatio("RTF to HTML vs unrtf --html, cold", tFirst, tUnrtfFirst);
    return 0;
}
