// Scene: the objects of the four passes, built in start-up order and ended in reverse.
#pragma once

#include "app/CarScene.h"
#include "app/SceneImages.h"
#include "app/SkyboxScene.h"
#include "app/SnowScene.h"
#include "app/TerrainScene.h"

struct Scene {
    SceneImages images;  // every image read and weighed first; each scene takes its own
    TerrainScene terrainScene{images};
    CarScene carScene{images};
    SnowScene snowScene{terrainScene.terrain.GetSize().x, images};
    SkyboxScene skyboxScene{images};
};
