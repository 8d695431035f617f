#pragma once
// The draw-list text helper lives in the lowest interface layer.
#include "ui/base/DrawText.h"
