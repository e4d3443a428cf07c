// The anchor of the ad-loading benchmarks: a plain, blocking libcurl GET on its own handle,
// with compressed answers accepted as the engine accepts them, so the server does the same
// work for both.
#pragma once

#include <string>

// The body; empty when the load failed.
std::string plainCurlGet(const std::string& url);
