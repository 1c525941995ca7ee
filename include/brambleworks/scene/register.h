#pragma once

namespace Brambleworks::Localization {

/// Registers every component of the localization package (service, sources, localizers) with
/// the engine's TypeRegistry under its class name. Safe to call more than once.
void register_localization_components();

}  // namespace Brambleworks::Localization
