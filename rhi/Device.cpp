/*
 * Defines the shared device pointer and texture settings, and frees the device.
 */
#include "rhi/Device.h"

namespace rhi {

Device* g = nullptr;
int g_aniso = -1;
bool g_noMips = false;

void Shutdown() {
  delete g;
  g = nullptr;
}

}  // namespace rhi
