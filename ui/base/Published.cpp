#include "ui/base/Published.h"

namespace ui {

float g_uiScale = 1.0f;
int g_chatLines = 7;

}  // namespace ui
