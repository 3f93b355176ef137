// Self-registration over the registry file, and the class object.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "registration.h"
#include "support.h"

namespace fs = std::filesystem;

namespace kelvo::surface::testing {
namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        file_ = fs::path(dir_.path()) / "conf" / "registry";
        setenv("KELVO_REGISTRY", file_.c_str(), 1);
    }
    void TearDown() override { unsetenv("KELVO_REGISTRY"); }

    std::string Line() const { return std::string(kClassName) + "=" + LibraryPath() + "\n"; }

    kelvo::test::TempDir dir_;
    fs::path file_;
};

TEST_F(Registration, RegisterAndUnregisterRoundTrip) {
    ASSERT_FALSE(LibraryPath().empty());
    EXPECT_TRUE(fs::exists(LibraryPath()));
    const std::string other = "Drovane.PictureDownloader=/opt/kelvo/libdrovane.so\n";
    WriteAll(file_, other);

    EXPECT_EQ(DllRegisterServer(), S_OK);
    const std::string registered = ReadAll(file_);
    EXPECT_NE(registered.find(other), std::string::npos);
    EXPECT_NE(registered.find(Line()), std::string::npos);
    EXPECT_EQ(RegisteredLibrary(kClassName), LibraryPath());
    // Registering again changes nothing.
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(ReadAll(file_), registered);

    EXPECT_EQ(DllUnregisterServer(), S_OK);
    const std::string after = ReadAll(file_);
    EXPECT_EQ(after.find(kClassName), std::string::npos);
    EXPECT_NE(after.find(other), std::string::npos);
    EXPECT_EQ(RegisteredLibrary(kClassName), std::nullopt);
    EXPECT_EQ(RegisteredLibrary("Drovane.PictureDownloader"), "/opt/kelvo/libdrovane.so");
}

TEST_F(Registration, MissingFileAndFolderAreCreated) {
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(RegisteredLibrary(kClassName), LibraryPath());
}

TEST_F(Registration, DamagedFileIsRewrittenKeepingGoodEntries) {
    const std::string junk = std::string("\x89PNG\r\n\x1a\n\0\0\0garbage", 19) +
                             "\nno equals sign\n=/lib/x.so\n" + "Relative.Class=lib/relative.so\n" +
                             std::string(kClassName) + "=/stale/path.so\n" + std::string(kClassName) +
                             "=/stale/again.so\n" + "Drovane.PictureDownloader=/opt/kelvo/libdrovane.so\r\n";
    WriteAll(file_, junk);
    EXPECT_EQ(DllRegisterServer(), S_OK);
    const std::string text = ReadAll(file_);
    EXPECT_EQ(text, "# Kelvo control registry: class name = library path\n" + Line() +
                        "Drovane.PictureDownloader=/opt/kelvo/libdrovane.so\n");
}

TEST_F(Registration, UnwritableRegistryFailsWithoutHarm) {
    fs::create_directories(file_);  // a folder where the file should be
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(RegisteredLibrary(kClassName), std::nullopt);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST(RegistryPathTest, EnvironmentChoosesTheFile) {
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/r/file", "/x", "/h", "/tmp/r/file"},
        {nullptr, "/x/conf", "/h", "/x/conf/kelvo/registry"},
        {nullptr, "relative", "/h", "/h/.config/kelvo/registry"},
        {nullptr, nullptr, "/h", "/h/.config/kelvo/registry"},
    };
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    for (const auto& c : cases) {
        auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
        set("KELVO_REGISTRY", c.registry);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(RegistryPath(), c.expected);
    }
    unsetenv("KELVO_REGISTRY");
    unsetenv("XDG_CONFIG_HOME");
    if (savedHome) setenv("HOME", home.c_str(), 1);
}

TEST(ClassObject, CreatesInstancesAndKeepsTheLibraryWhileTheyLive) {
    EnsureApp();
    void* p = nullptr;
    EXPECT_EQ(DllGetClassObject(&IID_IUnknown, &IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(DllGetClassObject(&CLSID_GlimmeraxOCXControl, &IID__GlimmeraxOCXControl, &p), E_NOINTERFACE);
    ASSERT_EQ(DllGetClassObject(&CLSID_GlimmeraxOCXControl, &IID_IClassFactory, &p), S_OK);
    auto* factory = static_cast<IClassFactory*>(p);

    const int before = GlimmeraxOCXControl::InstanceCount();
    void* obj = nullptr;
    EXPECT_EQ(factory->CreateInstance(&obj, IID__GlimmeraxOCXControl, &obj), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__GlimmeraxOCXControl, &obj), S_OK);
    auto* ctl = static_cast<GlimmeraxOCXControl*>(obj);
    EXPECT_EQ(ctl->widget()->width() * 15, kDesignWidth);
    EXPECT_EQ(GlimmeraxOCXControl::InstanceCount(), before + 1);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    ctl->Unload();
    ASSERT_EQ(GlimmeraxOCXControl::InstanceCount(), before);
    factory->LockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    factory->LockServer(false);
    if (before == 0) {
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
    }
}

}  // namespace
}  // namespace kelvo::surface::testing
