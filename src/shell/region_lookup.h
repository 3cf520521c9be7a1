#pragma once
// The player's region from IP-geolocation services, looked up once per start
// only when all three addresses are set in the stored settings
// ("RegionLookupJson1", "RegionLookupJson2", "RegionLookupText"): none are set
// by default, so a desktop game sends nobody the player's address unasked.
// Nothing in the game reads the answers. Creating the object also switches
// the log off in release builds, unless --log asked for it.

#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/record.h"
#include "platform/single_instance.h"

namespace bb {

struct IpInfo {
  std::string status, country, countryCode, region, regionName, city, zip;
  float lat = 0, lon = 0;
  std::string timezone, isp, org, query, as;
  BB_RECORD(IpInfo, status, country, countryCode, region, regionName, city, zip, lat, lon, timezone, isp, org, query,
            as)
};

struct IpInfo1 {
  std::string country, short_name, province, city, area, isp, ip, code, desc;
  BB_RECORD(IpInfo1, country, short_name, province, city, area, isp, ip, code, desc)
};

class ExampleVi : public platform::SingleInstance<ExampleVi> {
 public:
  static constexpr const char* kJson1Key = "RegionLookupJson1";
  static constexpr const char* kJson2Key = "RegionLookupJson2";
  static constexpr const char* kTextKey = "RegionLookupText";
  // Set by --log: the log stays on in a release build.
  static inline bool keepLog = false;

  std::string selfcityregionname0 = "xxx";
  std::string selfcityregionname1 = "xxx";
  std::vector<std::string> BanCityList{"北京", "厦门", "成都"};
  bool lookupsStarted = false;
  int lookupsDone = 0;

  void GetIP0();
  void GetIP1();

 protected:
  void Awake() override;

 private:
  platform::Routine Lookup1(std::string url);
  platform::Routine Lookup2(std::string url, std::string fallback);
  platform::Routine Fallback(std::string url);
};

}  // namespace bb
