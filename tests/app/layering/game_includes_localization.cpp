// Compiled with the game library's include paths by a test: the game may not see the package.
#include "brambleworks/core/locale.h"
