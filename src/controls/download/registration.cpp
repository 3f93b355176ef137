// The four exports of a self-registering control library, over the project's registry file.

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "picture_downloader.h"

using namespace kelvo::controls;
using kelvo::download::CLSID_PictureDownloader;
using kelvo::download::IID__PictureDownloader;
using kelvo::download::IPictureDownloader;

namespace {

std::atomic<int> g_locks{0};

// The file this library was loaded from, resolved; empty when the loader cannot tell.
std::string LibraryPath() {
    static const int anchor = 0;
    Dl_info info{};
    if (!dladdr(&anchor, &info) || !info.dli_fname) return {};
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : p.string();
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
        if (!(riid == IID_IUnknown || riid == IID__PictureDownloader)) return E_NOINTERFACE;
        IPictureDownloader* control = kelvo::download::CreatePictureDownloader();
        if (!control) return E_FAIL;
        *ppv = control;
        return S_OK;
    }
    HRESULT LockServer(bool lock) override {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }
};

ClassFactory g_factory;

}  // namespace

extern "C" HRESULT DllRegisterServer() {
    return registry::Register(kelvo::download::kClassName, LibraryPath());
}

extern "C" HRESULT DllUnregisterServer() { return registry::Unregister(kelvo::download::kClassName); }

extern "C" HRESULT DllGetClassObject(const GUID* rclsid, const GUID* riid, void** ppv) {
    if (!ppv || !rclsid || !riid) return E_POINTER;
    *ppv = nullptr;
    if (!(*rclsid == CLSID_PictureDownloader)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(*riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() {
    return kelvo::download::InstanceCount() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}
