// The engine's demo scene ("Demo"): a few props under the sky, a text field and a button, for
// trying the engine and the script player without the app.
#pragma once

namespace engine {
class Engine;
}

void BuildDemo(engine::Engine& engine);
