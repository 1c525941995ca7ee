#pragma once

namespace skimlark {
class Runner;
}

namespace game {

/// Makes the scene's `move` the runner's game controller (`call METHOD`) and adds the dump's
/// `fields`: every field of `move` by its name, in declaration order, references as the
/// referenced object's path or null.
void add_game_runner_parts(skimlark::Runner& runner);

}  // namespace game
