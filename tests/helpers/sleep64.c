// A 64-bit Windows program that only waits, for a minute at most: it stands
// for a running 64-bit IDE (bin64\bds.exe) in the running-IDE test.
#include <windows.h>

int main(void) {
  Sleep(60000);
  return 0;
}
