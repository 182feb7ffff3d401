// Scene: the objects of the four passes, built in start-up order and ended in reverse.
#pragma once

#include "app/CarScene.h"
#include "app/SkyboxScene.h"
#include "app/SnowScene.h"
#include "app/StartupPhases.h"
#include "app/TerrainScene.h"

struct Scene {
    // Each part charges the time of its steps to their kinds of work in `startup`.
    explicit Scene(StartupPhases& startup)
        : terrainScene(startup), carScene(startup), snowScene(terrainScene.terrain.GetSize().x, startup),
          skyboxScene(startup)
    {
    }

    TerrainScene terrainScene;
    CarScene carScene;
    SnowScene snowScene;
    SkyboxScene skyboxScene;
};
