#pragma once
// The entry of the download module (libkelvo_http.so), which alone links Qt Network. HttpGet
// (http_get.h) loads it on the first download and calls this.

#include <string>

#include "platform/http_get.h"

// Downloads `encodedUrl` (blanks already sent as %20) with the contract of HttpGet; the
// application exists. Never throws.
extern "C" void KelvoHttpGet(const std::string& encodedUrl, const kelvo::platform::HttpGetOptions& options,
                             kelvo::platform::HttpGetResult& result);
