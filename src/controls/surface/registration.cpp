#include "registration.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "glimmerax.h"

namespace fs = std::filesystem;

namespace kelvo::surface {

namespace {

std::atomic<int> g_locks{0};

struct Entry {
    std::string name;
    std::string path;
};

bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string TrimCopy(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The well-formed entries of the file; *damaged tells whether anything else was found in it.
std::vector<Entry> ReadRegistry(const std::string& file, bool* damaged) {
    std::vector<Entry> out;
    *damaged = false;
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;
    if (!fs::is_regular_file(file, ec)) {
        *damaged = true;
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *damaged = true;
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (TrimCopy(line).empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        Entry e;
        if (eq != std::string::npos) {
            e.name = TrimCopy(line.substr(0, eq));
            e.path = TrimCopy(line.substr(eq + 1));
        }
        if (eq == std::string::npos || e.name.empty() || e.path.empty() || !Printable(line) ||
            e.path[0] != '/') {
            *damaged = true;
            continue;
        }
        bool dup = false;
        for (auto& o : out)
            if (o.name == e.name) {
                o.path = e.path;
                dup = true;
            }
        if (dup)
            *damaged = true;
        else
            out.push_back(e);
    }
    return out;
}

bool WriteRegistry(const std::string& file, const std::vector<Entry>& entries) {
    std::error_code ec;
    fs::path p(file);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec)) return false;  // never remove what is not ours
    const std::string tmp = file + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "# Kelvo control registry: class name = library path\n";
        for (const auto& e : entries) out << e.name << '=' << e.path << '\n';
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // One static object: the counts only keep the protocol.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT CreateInstance(void* outer, const GUID& riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!(riid == IID_IUnknown || riid == IID__GlimmeraxOCXControl)) return E_NOINTERFACE;
        GlimmeraxOCXControl* c = GlimmeraxOCXControl::Create(nullptr);
        if (!c) return E_FAIL;
        *ppv = c;
        return S_OK;
    }
    HRESULT LockServer(bool lock) override {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

ClassFactory g_factory;

}  // namespace

std::string RegistryPath() {
    if (const char* f = std::getenv("KELVO_REGISTRY"); f && *f) return f;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && x[0] == '/')
        return (fs::path(x) / "kelvo" / "registry").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".config" / "kelvo" / "registry").string();
}

std::optional<std::string> RegisteredLibrary(const std::string& className) {
    bool damaged = false;
    for (const auto& e : ReadRegistry(RegistryPath(), &damaged))
        if (e.name == className) return e.path;
    return std::nullopt;
}

std::string LibraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return {};
    std::error_code ec;
    fs::path p = fs::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

}  // namespace kelvo::surface

using namespace kelvo::surface;

extern "C" HRESULT DllRegisterServer() {
    const std::string file = RegistryPath();
    const std::string lib = LibraryPath();
    if (lib.empty() || lib[0] != '/') return SELFREG_E_CLASS;
    bool damaged = false;
    auto entries = ReadRegistry(file, &damaged);
    bool found = false;
    for (auto& e : entries)
        if (e.name == kClassName) {
            found = found || e.path == lib;
            e.path = lib;
        }
    if (found && !damaged) return S_OK;
    if (!found) {
        bool listed = false;
        for (auto& e : entries) listed = listed || e.name == kClassName;
        if (!listed) entries.push_back({kClassName, lib});
    }
    return WriteRegistry(file, entries) ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() {
    const std::string file = RegistryPath();
    bool damaged = false;
    auto entries = ReadRegistry(file, &damaged);
    std::error_code ec;
    if (!fs::exists(file, ec)) return S_OK;
    std::vector<Entry> kept;
    for (auto& e : entries)
        if (e.name != kClassName) kept.push_back(e);
    if (kept.size() == entries.size()) return S_OK;  // not registered: nothing to remove
    return WriteRegistry(file, kept) ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllGetClassObject(const GUID* rclsid, const GUID* riid, void** ppv) {
    if (!ppv || !rclsid || !riid) return E_POINTER;
    *ppv = nullptr;
    if (!(*rclsid == CLSID_GlimmeraxOCXControl)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(*riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() {
    return GlimmeraxOCXControl::InstanceCount() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}
