#pragma once
// The entry of the download module (libkelvo_fetch.so), which alone links libcurl for the editor.
// DownloadFromWeb (web_download.h) loads it on the first download and calls this.

#include <functional>

#include "platform/net/fetch.h"

// FetchAndWait (fetch.h) into `result`; the application exists. Never throws.
extern "C" void KelvoFetchAndWait(const kelvo::platform::FetchRequest& request,
                                  const std::function<bool()>& cancelled,
                                  kelvo::platform::FetchResult& result);
