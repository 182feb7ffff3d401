// Scene: the objects of the four passes, built in start-up order and ended in reverse.
#pragma once

#include "app/CarScene.h"
#include "app/SkyboxScene.h"
#include "app/SnowScene.h"
#include "app/TerrainScene.h"

struct Scene {
    TerrainScene terrainScene;
    CarScene carScene;
    SnowScene snowScene{terrainScene.terrain.GetSize().x};
    SkyboxScene skyboxScene;
};
