#pragma once
// The editor's web downloads: FetchAndWait (fetch.h) run by the download module, libkelvo_fetch.so,
// which alone links libcurl; it is loaded on the first download, so that the program does not load
// libcurl and the libraries under it to start.

#include <functional>

#include "platform/net/fetch.h"

namespace kelvo::platform {

// FetchAndWait's contract, the application made first. A module that cannot be loaded fails every
// download as Network. Never throws but for want of memory.
FetchResult DownloadFromWeb(const FetchRequest& request, const std::function<bool()>& cancelled = {});

}  // namespace kelvo::platform
