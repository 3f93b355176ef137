#pragma once
// What every control library shares with its hosts: the COM-shaped types of the registration exports
// (result codes, GUID, the class object) and the project's registry, a text file that maps each
// control class name to the library serving it, one "ClassName=/absolute/path/to/library" line per
// class. $KELVO_REGISTRY names the file when set; else $XDG_CONFIG_HOME/kelvo/registry, else
// ~/.config/kelvo/registry. Libraries registering into the same file keep each other's entries. Also
// the parts of the four exports that do not depend on the class: the class object and the library's
// own file. Header only, so a library needs no extra link step.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kelvo::controls {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    bool operator==(const GUID&) const = default;
};

inline constexpr GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The class object that a library's DllGetClassObject hands out.
class IClassFactory {
public:
    virtual HRESULT QueryInterface(const GUID& riid, void** ppv) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual HRESULT CreateInstance(void* outer, const GUID& riid, void** ppv) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The one static class object of a library serving one class: answers for IClassFactory and
// IUnknown and counts the server locks; the library makes its instances.
class SingleClassFactory : public IClassFactory {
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
    // A static object: the counts only keep the protocol.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT LockServer(bool lock) override {
        locks_ += lock ? 1 : -1;
        return S_OK;
    }
    // Whether a host holds the server (LockServer(true) not yet undone).
    bool Locked() const { return locks_.load() != 0; }

protected:
    ~SingleClassFactory() = default;

private:
    std::atomic<int> locks_{0};
};

// The file of the library that holds `anchor` (any address inside it), resolved; empty when the
// loader cannot tell.
inline std::string LibraryFileOf(const void* anchor) {
    Dl_info info{};
    if (!dladdr(anchor, &info) || !info.dli_fname) return {};
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

namespace registry {

struct Entry {
    std::string name;
    std::string path;
};

// The registry file in use.
inline std::string Path() {
    namespace fs = std::filesystem;
    if (const char* f = std::getenv("KELVO_REGISTRY"); f && *f) return f;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && x[0] == '/')
        return (fs::path(x) / "kelvo" / "registry").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".config" / "kelvo" / "registry").string();
}

namespace detail {
inline std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}
inline bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}
}  // namespace detail

// The well-formed entries of the file (a later line for the same class wins); *damaged tells whether
// the file held anything else. A missing file is empty and undamaged.
inline std::vector<Entry> Read(const std::string& file, bool* damaged) {
    namespace fs = std::filesystem;
    std::vector<Entry> out;
    *damaged = false;
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;
    std::ifstream in(file, std::ios::binary);
    if (!fs::is_regular_file(file, ec) || !in) {
        *damaged = true;
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (detail::Trim(line).empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        Entry e;
        if (eq != std::string::npos) {
            e.name = detail::Trim(line.substr(0, eq));
            e.path = detail::Trim(line.substr(eq + 1));
        }
        if (eq == std::string::npos || e.name.empty() || e.path.empty() || !detail::Printable(line) ||
            e.path[0] != '/') {
            *damaged = true;
            continue;
        }
        bool duplicate = false;
        for (Entry& o : out)
            if (o.name == e.name) {
                o.path = e.path;
                duplicate = true;
            }
        if (duplicate)
            *damaged = true;
        else
            out.push_back(e);
    }
    return out;
}

// Rewrites the file whole through a temporary file and a rename; false when it cannot, or when the
// path names something that is not a regular file (never removed).
inline bool Write(const std::string& file, const std::vector<Entry>& entries) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(file);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (fs::exists(p, ec) && !fs::is_regular_file(p, ec)) return false;
    const std::string tmp = file + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "# Kelvo control registry: class name = library path\n";
        for (const Entry& e : entries) out << e.name << '=' << e.path << '\n';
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

// The library registered for a class name, if any.
inline std::optional<std::string> Lookup(const std::string& className) {
    bool damaged = false;
    for (const Entry& e : Read(Path(), &damaged))
        if (e.name == className) return e.path;
    return std::nullopt;
}

// Enters className -> library; a damaged file is rewritten with its well-formed entries.
inline HRESULT Register(const std::string& className, const std::string& library) {
    if (library.empty() || library[0] != '/') return SELFREG_E_CLASS;
    const std::string file = Path();
    bool damaged = false;
    std::vector<Entry> entries = Read(file, &damaged);
    bool current = false, listed = false;
    for (Entry& e : entries)
        if (e.name == className) {
            listed = true;
            current = e.path == library;
            e.path = library;
        }
    if (current && !damaged) return S_OK;
    if (!listed) entries.push_back({className, library});
    return Write(file, entries) ? S_OK : SELFREG_E_CLASS;
}

// Takes className out; S_OK when it was not there.
inline HRESULT Unregister(const std::string& className) {
    const std::string file = Path();
    bool damaged = false;
    std::vector<Entry> entries = Read(file, &damaged);
    std::vector<Entry> kept;
    for (const Entry& e : entries)
        if (e.name != className) kept.push_back(e);
    if (kept.size() == entries.size()) return S_OK;
    return Write(file, kept) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace registry

}  // namespace kelvo::controls
