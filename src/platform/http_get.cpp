/*
 * Loads the download module on the first download and hands each download to its entry, with
 * blanks in the address sent as %20. The entry is looked up once, in a static, so when neither
 * path loads, every later call fails as Network without trying again.
 */
#include "platform/http_get.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

#include "platform/events.h"
#include "platform/http_module.h"

namespace kelvo::platform {

namespace {

using Entry = decltype(&KelvoHttpGet);

// The download module, beside the program or where the build put it; nullptr when neither
// loads. Loaded once and kept.
Entry LoadHttpModule() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libkelvo_http.so");
    // The copy beside the program is tried first, then the path the build names.
    for (const QString& path : {beside, QStringLiteral(KELVO_HTTP_MODULE)}) {
        QLibrary module(path);
        // The library stays loaded after the QLibrary object goes, so the entry stays callable.
        if (auto entry = reinterpret_cast<Entry>(module.resolve("KelvoHttpGet"))) return entry;
    }
    return nullptr;
}

}  // namespace

// For example, "a b" becomes "a%20b"; an existing "%20" or any other byte is copied as it is.
std::string EncodeBlanksInUrl(const std::string& url) {
    std::string out;
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options) {
    EnsureApplication();
    static const Entry entry = LoadHttpModule();
    HttpGetResult result;
    if (!entry) {
        result.error = HttpError::Network;
        result.description = "The download module could not be loaded.";
        return result;
    }
    entry(EncodeBlanksInUrl(url), options, result);
    return result;
}

}  // namespace kelvo::platform
