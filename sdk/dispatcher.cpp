#include "sdk/dispatcher.h"

#include "engine/scene.h"
#include "sdk/advertising.h"

namespace sdk {

void AdvertisingDispatcher::on_frame() {
  Advertising& ads = advertising ? *advertising : Advertising::instance();
  ads.advance(scene().time().real_delta);
  ads.deliver();
}

void AdvertisingDispatcher::describe(engine::SchemaBuilder<AdvertisingDispatcher>&) {}

void register_sdk_components() { engine::register_component<AdvertisingDispatcher>("AdvertisingDispatcher"); }

}  // namespace sdk
