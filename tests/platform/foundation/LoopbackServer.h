// The ad engine's tests still include the loopback server from here, where it lived before
// it joined the test support library; remove once they include it from there.
#pragma once

#include "tests/support/LoopbackServer.h"
