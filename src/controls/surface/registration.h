#pragma once
// Self-registration of the control library over the project's registry (control_registry.h: the file,
// its format and the COM-shaped types every control library shares).

#include <optional>
#include <string>

#include "../control_registry.h"
#include "glimmerax_api.h"

class QWidget;

namespace kelvo::surface {

using controls::CLASS_E_CLASSNOTAVAILABLE;
using controls::CLASS_E_NOAGGREGATION;
using controls::E_FAIL;
using controls::E_NOINTERFACE;
using controls::E_POINTER;
using controls::GUID;
using controls::HRESULT;
using controls::IClassFactory;
using controls::IID_IClassFactory;
using controls::IID_IUnknown;
using controls::S_FALSE;
using controls::S_OK;
using controls::SELFREG_E_CLASS;

// Fixed identities: a host's stored design names the class by them.
inline constexpr GUID LIBID_GlimmeraxOCX = {
    0x5B2E7C41, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID CLSID_GlimmeraxOCXControl = {
    0x5B2E7C42, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID IID__GlimmeraxOCXControl = {
    0x5B2E7C43, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
inline constexpr GUID DIID___GlimmeraxOCXControl = {
    0x5B2E7C44, 0x9D3A, 0x4F68, {0xA1, 0x7E, 0x2C, 0x94, 0x60, 0xD3, 0x8B, 0x15}};
// The class object that DllGetClassObject hands out (IClassFactory) gives, through CreateInstance,
// a GlimmeraxOCXControl* (a top-level window until the host reparents it).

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
