#include "registration.h"

#include "glimmerax.h"

namespace kelvo::surface {

namespace {

class ClassFactory final : public controls::SingleClassFactory {
public:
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
};

ClassFactory g_factory;

}  // namespace

std::string RegistryPath() { return controls::registry::Path(); }

std::optional<std::string> RegisteredLibrary(const std::string& className) {
    return controls::registry::Lookup(className);
}

std::string LibraryPath() { return controls::LibraryFileOf(reinterpret_cast<void*>(&DllRegisterServer)); }

}  // namespace kelvo::surface

using namespace kelvo::surface;

extern "C" HRESULT DllRegisterServer() {
    return kelvo::controls::registry::Register(kClassName, LibraryPath());
}

extern "C" HRESULT DllUnregisterServer() { return kelvo::controls::registry::Unregister(kClassName); }

extern "C" HRESULT DllGetClassObject(const GUID* rclsid, const GUID* riid, void** ppv) {
    if (!ppv || !rclsid || !riid) return E_POINTER;
    *ppv = nullptr;
    if (!(*rclsid == CLSID_GlimmeraxOCXControl)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(*riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() {
    return GlimmeraxOCXControl::InstanceCount() == 0 && !g_factory.Locked() ? S_OK : S_FALSE;
}
