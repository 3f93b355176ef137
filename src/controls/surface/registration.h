#pragma once
// Self-registration of the control library over the project's own registry: a text file that maps each
// control class name to the library that serves it, one "ClassName=/path/to/library" line per class.
// $KELVO_REGISTRY names the file when set; else $XDG_CONFIG_HOME/kelvo/registry, else
// ~/.config/kelvo/registry.

#include <cstdint>
#include <optional>
#include <string>

#include "glimmerax_api.h"

class QWidget;

namespace kelvo::surface {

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

// Fixed identities: a host's stored design names the class by them.
inline constexpr GUID LIBID_GlimmeraxOCX = {
    0x5B2E7C41, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID CLSID_GlimmeraxOCXControl = {
    0x5B2E7C42, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID IID__GlimmeraxOCXControl = {
    0x5B2E7C43, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID DIID___GlimmeraxOCXControl = {
    0x5B2E7C44, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The class object that DllGetClassObject hands out. CreateInstance gives a GlimmeraxOCXControl*
// (a top-level window until the host reparents it) through *ppv.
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

// The registry file in use.
GLIMMERAX_API std::string RegistryPath();
// The library registered for a class name, if any.
GLIMMERAX_API std::optional<std::string> RegisteredLibrary(const std::string& className);
// The file this library was loaded from.
GLIMMERAX_API std::string LibraryPath();

}  // namespace kelvo::surface

extern "C" {
// Writes this library's class into the registry; a missing or damaged registry file is rewritten,
// keeping the well-formed entries of other classes.
GLIMMERAX_API kelvo::surface::HRESULT DllRegisterServer();
GLIMMERAX_API kelvo::surface::HRESULT DllUnregisterServer();
GLIMMERAX_API kelvo::surface::HRESULT DllGetClassObject(const kelvo::surface::GUID* rclsid,
                                                        const kelvo::surface::GUID* riid, void** ppv);
// S_OK when no instance is alive and no lock is held, else S_FALSE.
GLIMMERAX_API kelvo::surface::HRESULT DllCanUnloadNow();
}
