// The package's lines reach the engine's log, where the tests capture them, from the start.
#include "brambleworks/scene/engine_host_services.h"

namespace {
const bool installed = (Brambleworks::Localization::UseEngineHostServices(), true);
}  // namespace
