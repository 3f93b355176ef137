// The download module: the editor's downloads over libcurl (fetch.h), in a module of their own,
// loaded on the first download (fetch_module.h), so that the program does not load libcurl and its
// libraries to start.

#include "platform/net/fetch_module.h"

#include <new>

extern "C" __attribute__((visibility("default"))) void KelvoFetchAndWait(
    const kelvo::platform::FetchRequest& request, const std::function<bool()>& cancelled,
    kelvo::platform::FetchResult& result) {
    try {
        result = kelvo::platform::FetchAndWait(request, cancelled);
    } catch (const std::bad_alloc&) {
        result = {};
        result.error = kelvo::platform::FetchError::Network;
        try {
            result.address = kelvo::platform::WithoutCredentials(request.address);
            result.description = "There was not enough memory for the download of " + result.address + ".";
        } catch (const std::bad_alloc&) {
            result.description = "There was not enough memory for the download.";
        }
    }
}
