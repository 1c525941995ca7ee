// Compiled with the game library's include paths by a test: the layers below it are in reach.
#include "engine/component.h"
#include "sdk/analytics.h"
