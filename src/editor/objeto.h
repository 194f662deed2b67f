// Objeto: an ordinary prop on the stage; it adds nothing to SceneObject.
#pragma once

#include "editor/scene_object.h"

class Objeto : public SceneObject {};
