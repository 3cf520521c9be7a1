/*
 * Looks up a region name over HTTP in two separate coroutine chains, both started from Awake.
 * Neither chain starts unless all three addresses are stored. The first writes selfcityregionname0
 * and the second selfcityregionname1, from a JSON reply or else from a plain-text fallback. A
 * failed request leaves its field as it was. Each chain raises lookupsDone once when it ends, so
 * after Awake a count of 2 means both are over.
 */
#include "shell/region_lookup.h"

#include "platform/engine.h"
#include "platform/json_record.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace bb {
namespace {

using platform::Log;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string Trim(std::string s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && space(s[i])) ++i;
  return s.substr(i);
}

}  // namespace

void ExampleVi::Awake() {
  // A duplicate that cannot claim the instance stops here, before it touches the log or sends a
  // request.
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
#ifdef NDEBUG
  if (!keepLog) Log::SetEnabled(false);
#endif
  GetIP0();
  GetIP1();
}

void ExampleVi::GetIP0() {
  const std::string url = platform::Prefs::GetString(kJson1Key);
  // All three keys are checked though only the first address is used here, so a partly filled
  // setup sends nothing.
  if (url.empty() || platform::Prefs::GetString(kJson2Key).empty() || platform::Prefs::GetString(kTextKey).empty()) return;
  lookupsStarted = true;
  StartRoutine(Lookup1(url));
}

void ExampleVi::GetIP1() {
  const std::string url = platform::Prefs::GetString(kJson2Key);
  const std::string fallback = platform::Prefs::GetString(kTextKey);
  if (url.empty() || fallback.empty() || platform::Prefs::GetString(kJson1Key).empty()) return;
  lookupsStarted = true;
  StartRoutine(Lookup2(url, fallback));
}

// The url is taken by value so that it lives in the coroutine frame across the co_await.
platform::Routine ExampleVi::Lookup1(std::string url) {
  platform::HttpRequest request = platform::HttpRequest::Get(url);
  co_await request;
  const platform::HttpResponse& r = request.Response();
  ++lookupsDone;
  if (!r.ok) {
    Log::Error(r.error);
    co_return;
  }
  const auto info = platform::ReadJson<IpInfo>(r.text);
  if (!info) {
    Log::Error("IP1:Error");
    co_return;
  }
  // These cities are reported by region, other places by city: regionName "Chongqing" is kept,
  // while "Fujian" with city "Xiamen" gives "Xiamen".
  const bool municipality = Contains(info->regionName, "Beijing") || Contains(info->regionName, "Shanghai") ||
                            Contains(info->regionName, "Chongqing");
  selfcityregionname0 = municipality ? info->regionName : info->city;
}

platform::Routine ExampleVi::Lookup2(std::string url, std::string fallback) {
  platform::HttpRequest request = platform::HttpRequest::Get(url);
  co_await request;
  const platform::HttpResponse& r = request.Response();
  if (!r.ok) {
    ++lookupsDone;
    Log::Error(r.error);
    co_return;
  }
  const auto info = platform::ReadJson<IpInfo1>(r.text);
  if (!info) {
    // lookupsDone is not raised here, because Fallback counts the end of this chain.
    StartRoutine(Fallback(fallback));
    co_return;
  }
  ++lookupsDone;
  const bool municipality = Contains(info->city, "北京") || Contains(info->city, "上海") ||
                            Contains(info->city, "重庆") || Contains(info->city, "天津");
  selfcityregionname1 = municipality ? info->province : info->city;
}

platform::Routine ExampleVi::Fallback(std::string url) {
  platform::HttpRequest request = platform::HttpRequest::Get(url);
  co_await request;
  const platform::HttpResponse& r = request.Response();
  ++lookupsDone;
  if (!r.ok) {
    Log::Error(r.error);
    co_return;
  }
  // front() on an empty list is undefined behaviour, so the routine ends first and the name stays
  // unchanged.
  if (BanCityList.empty()) co_return;
  selfcityregionname1 = Contains(r.text, BanCityList.front().c_str()) ? BanCityList.front() : Trim(r.text);
}

}  // namespace bb
