#pragma once
// A working area and a page folder for the reader's file-level tests (no window).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "support/temp_dir.h"

namespace kelvo::test {

class ReaderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        work = root.path() + "/work";
        pages = root.path() + "/pages";
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(pages);
        SetAppPath(work);
        S().reset();
    }
    void TearDown() override {
        ResetAppPath();
        S().reset();
    }
    // Writes a file below the page folder (creating folders) and returns its path.
    std::string PageFile(const std::string& relative, const std::string& bytes) {
        const std::string path = pages + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
    void LoadFrom(const std::string& path) {
        S().LoadPagePath = path;
        S().LoadPageFolder = std::filesystem::path(path).parent_path().string();
        S().PageLoadPending = 1;
    }
    std::set<std::string> Downloaded() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(work + "/download", ec))
            names.insert(e.path().filename().string());
        return names;
    }
    // Every file below the test's root, as relative paths.
    std::set<std::string> AllFiles() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root.path()))
            if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), root.path()).string());
        return names;
    }
    void EmptyWork() {
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
    }
    std::string Read(const std::string& path) const { return ReadWholeFile(path).value_or("<missing>"); }

    TempDir root;
    std::string work, pages;
};

}  // namespace kelvo::test
