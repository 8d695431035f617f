#pragma once
// The payload builders live with the shared test support now.
#include "tests/support/WorldPayload.h"
