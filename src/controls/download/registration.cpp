// The four exports of a self-registering control library, over the project's registry file.

#include "picture_downloader.h"

using namespace kelvo::controls;
using kelvo::download::CLSID_PictureDownloader;
using kelvo::download::IID__PictureDownloader;
using kelvo::download::IPictureDownloader;

namespace {

// The file this library was loaded from.
std::string LibraryPath() {
    static const int anchor = 0;
    return LibraryFileOf(&anchor);
}

class ClassFactory final : public SingleClassFactory {
public:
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
    return kelvo::download::InstanceCount() == 0 && !g_factory.Locked() ? S_OK : S_FALSE;
}
