/*
 * Runs a download through the module, which is loaded on demand. The application is made first,
 * the module's entry is looked up once and kept, and the request, the cancel test and the result
 * are passed through it. Without the module, every call fails as Network with a sentence of its
 * own.
 */
#include "platform/net/web_download.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

#include "platform/core/events.h"
#include "platform/core/platform_p.h"
#include "platform/net/fetch_module.h"
#include "shared/web_address.h"

namespace kelvo::platform {

namespace {

using Entry = decltype(&KelvoFetchAndWait);

// The download module, beside the program or where the build put it; nullptr when neither
// loads. Loaded once and kept.
Entry LoadFetchModule() {
    // The first place whose library yields the entry wins; one that loads without the symbol is
    // passed over.
    for (const QString& path : ShippedFilePlaces("libkelvo_fetch.so", KELVO_FETCH_MODULE)) {
        QLibrary module(path);
        if (auto entry = reinterpret_cast<Entry>(module.resolve("KelvoFetchAndWait"))) return entry;
    }
    return nullptr;
}

}  // namespace

FetchResult DownloadFromWeb(const FetchRequest& request, const std::function<bool()>& cancelled) {
    EnsureApplication();
    // Looked up on the first call only, so a module that failed to load is never tried again.
    static const Entry entry = LoadFetchModule();
    FetchResult result;
    if (!entry) {
        result.error = FetchError::Network;
        result.address = AddressWithoutCredentials(request.address);
        result.description = "The download of " + result.address +
                             " could not start: the download module could not be loaded.";
        return result;
    }
    entry(request, cancelled, result);
    return result;
}

}  // namespace kelvo::platform
