// The log header's system line: every Windows version by its name, in one
// format, workstations and servers.
#include <gtest/gtest.h>

#include "Compile/SystemLine.h"

// Each case pins the whole line, so its layout is checked too: the name, a space, the service-pack
// text, a space, then major.minor.build in parentheses.
TEST(SystemLineTest, NamesEveryWindowsVersion) {
  struct Case {
    // The last field picks the server name: 6.1.7601 gives Windows 7 with false and Windows Server
    // 2008 R2 with true.
    platform::WindowsVersionInfo version;
    const char* line;
  };
  // On 10.0 the build decides the name: 21999 still gives Windows 10 and 22000 gives Windows 11,
  // and servers also go by build, with 26100 meaning Server 2025.
  const Case cases[] = {
      {{4, 0, 1381, "Service Pack 6", false}, "Windows NT4 Service Pack 6 (4.0.1381)"},
      {{5, 1, 2600, "Service Pack 3", false}, "Windows XP Service Pack 3 (5.1.2600)"},
      {{5, 2, 3790, "Service Pack 2", true}, "Windows Server 2003 Service Pack 2 (5.2.3790)"},
      {{6, 0, 6002, "Service Pack 2", false}, "Windows Vista Service Pack 2 (6.0.6002)"},
      {{6, 0, 6003, "Service Pack 2", true}, "Windows Server 2008 Service Pack 2 (6.0.6003)"},
      {{6, 1, 7601, "Service Pack 1", false}, "Windows 7 Service Pack 1 (6.1.7601)"},
      {{6, 1, 7601, "Service Pack 1", true}, "Windows Server 2008 R2 Service Pack 1 (6.1.7601)"},
      {{6, 2, 9200, "", false}, "Windows 8  (6.2.9200)"},
      {{6, 2, 9200, "", true}, "Windows Server 2012  (6.2.9200)"},
      {{6, 3, 9600, "", false}, "Windows 8.1  (6.3.9600)"},
      {{6, 3, 9600, "", true}, "Windows Server 2012 R2  (6.3.9600)"},
      {{10, 0, 10240, "", false}, "Windows 10  (10.0.10240)"},
      {{10, 0, 19045, "", false}, "Windows 10  (10.0.19045)"},
      {{10, 0, 21999, "", false}, "Windows 10  (10.0.21999)"},
      {{10, 0, 22000, "", false}, "Windows 11  (10.0.22000)"},
      {{10, 0, 26100, "", false}, "Windows 11  (10.0.26100)"},
      {{10, 0, 14393, "", true}, "Windows Server 2016  (10.0.14393)"},
      {{10, 0, 17763, "", true}, "Windows Server 2019  (10.0.17763)"},
      {{10, 0, 20348, "", true}, "Windows Server 2022  (10.0.20348)"},
      {{10, 0, 26100, "", true}, "Windows Server 2025  (10.0.26100)"},
      // A version without a name here keeps the line's format.
      {{6, 4, 9841, "", false}, "  (6.4.9841)"},
      {{11, 0, 30000, "", false}, "  (11.0.30000)"},
  };
  // The comparison is exact, so an empty service pack must still leave both spaces, as in "Windows
  // 8  (6.2.9200)".
  for (const auto& c : cases) EXPECT_EQ(SystemLine(c.version), c.line);
}
