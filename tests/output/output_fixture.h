#pragma once
// A fresh working area in a temporary folder, and small helpers to fill it.

#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "output/mht_export.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "support/file_url.h"

namespace kelvo::output::testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A golden file of this folder with @APPURL@ replaced by the working area's file URL.
inline std::string Golden(const std::string& name, const std::string& appUrl = "") {
    std::string text = ReadBytes(fs::path(KELVO_OUTPUT_GOLDEN_DIR) / name);
    const std::string mark = "@APPURL@";
    for (auto p = text.find(mark); p != std::string::npos; p = text.find(mark, p + appUrl.size()))
        text.replace(p, mark.size(), appUrl);
    return text;
}

class WorkingArea : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<test::TempDir>();
        root_ = temp_->path();
        app_ = root_ / "My App";  // a blank in App.Path, as in "C:\My Editor"
        fs::create_directories(app_);
        SetAppPath(app_.string());
        ui_ = std::make_unique<platform::ScopedScriptedInteraction>();
        S().reset();
        S().PageBackgroundColour = 0xFFFFFF;
        for (const char* f : {"title.txt", "description.txt", "keywords.txt", "scrollbar.txt"})
            WriteBytes(app_ / "header" / f, "");
        fs::create_directories(app_ / "wallpaper");
        fs::create_directories(app_ / "snapshots" / "0");
    }
    void TearDown() override {
        // An archive a test left being written (one that failed half-way) lands before its area
        // goes, not in the folder being removed.
        Finish_MHT_Archive();
        ui_.reset();
        ResetAppPath();
        temp_.reset();
    }

    fs::path App(const std::string& rel = "") const { return rel.empty() ? app_ : app_ / rel; }
    void Put(const std::string& rel, const std::string& bytes) const { WriteBytes(app_ / rel, bytes); }
    std::string Get(const std::string& rel) const { return ReadBytes(app_ / rel); }
    std::string AppUrl() const { return test::FileUrl(app_.string()); }
    fs::path Root() const { return root_; }
    // Message boxes, dialogs, pointer and beeps of the run, and the dialog answers to give.
    platform::ScriptedInteraction& Ui() { return **ui_; }

private:
    std::unique_ptr<test::TempDir> temp_;
    fs::path root_, app_;
    std::unique_ptr<platform::ScopedScriptedInteraction> ui_;
};

// Lines joined with CR LF, each line ended.
inline std::string Crlf(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace kelvo::output::testing

namespace kelvo::output::testing {

// Snapshot 3 of a page with every kind of block: a wallpaper and pictures whose names hold
// blanks, text with and without its files, the four link kinds, a missing link record and a
// record of an unknown kind.
class SamplePage : public WorkingArea {
protected:
    void SetUp() override {
        WorkingArea::SetUp();
        S().UndoIndex = 3;
        S().PageBackgroundColour = 255;
        Put("header/title.txt", "Home & <Away>\r\n");
        Put("header/description.txt", "First line\r\nIt's second\r\nthird\r\n");
        Put("header/keywords.txt", "kelvo, pages\r\n");
        Put("header/scrollbar.txt", "1\r\n");
        Put("transparent.gif", TransparentGif);

        const std::string k = "snapshots/3/";
        Put(k + "wallpaper/my wall.gif", WallBytes);
        Put(k + "wallpaper/notes.txt", "not a picture");
        Put(k + "pictures.txt",
            "1,0,0,150,150\r\n2,1200,480,2400,1500\r\n3,15,15,15,15\r\n"
            "7,30,30,30,30\r\n");
        Put(k + "pictures/1_a_x.jpg", XBytes);
        Put(k + "pictures/12_a_y.jpg", "twelve");
        Put(k + "pictures/2_a_sun set.jpg", SunBytes);
        Put(k + "pictures/7x.jpg", "bare index prefix");
        Put(k + "texts.txt", "1,1200,480,2400,1500\r\n2,487,7,300,300\r\n");
        Put(k + "RTFs/1.htm",
            "<HTML>\r\n<HEAD>\r\n<META NAME=x>\r\n<TITLE></TITLE>\r\n"
            "</HEAD>\r\n<STYLE></STYLE>\r\n<BODY>\r\n"
            "<P>Hello &amp; welcome</P>\r\n<P>second</P>\r\n</BODY>\r\n</HTML>\r\n");
        Put(k + "RTFs/1.rtf",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
            "\\pard arrow --> here\\par\r\n}\r\n");
        Put(k + "hotspots.txt",
            "1,0,0,1200,600\r\n2,1200,0,1200,600\r\n3,2400,0,1200,600\r\n"
            "4,1200,480,1200,600\r\n5,0,600,1200,600\r\n6,0,1200,1200,600\r\n");
        Put(k + "hotspots/1.txt", "\"same browser\",\"www.\"\r\n");
        Put(k + "hotspots/2.txt", "\"different browser\",\"tom's page.htm\"\r\n");
        Put(k + "hotspots/3.txt", "\"email\",\"me@example.com\"\r\n");
        Put(k + "hotspots/4.txt", "\"popup\",\"page2.htm\",1,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"\r\n");
        Put(k + "hotspots/6.txt", "\"ftp\",\"x\"\r\n");
    }

    inline static const std::string TransparentGif = "GIF89a transparent";
    inline static const std::string WallBytes = std::string("GIF89a wall\0\xff\r\n", 15);
    inline static const std::string XBytes = "\xff\xd8 x picture";
    inline static const std::string SunBytes = std::string("\xff\xd8\x00\x01 sun set", 12);
};

}  // namespace kelvo::output::testing
