// Scene: the objects of the four passes, built in start-up order and ended in reverse.
#pragma once

#include "app/CarScene.h"
#include "app/SceneImages.h"
#include "app/SkyboxScene.h"
#include "app/SnowScene.h"
#include "app/StartupPhases.h"
#include "app/TerrainScene.h"

struct Scene {
    // Each part charges the time of its steps to their kinds of work in `startup`.
    explicit Scene(StartupPhases& startup)
        : images(readImages(startup)), terrainScene(images, startup), carScene(images, startup),
          snowScene(terrainScene.terrain.GetSize().x, images, startup), skyboxScene(images, startup)
    {
    }

    SceneImages images;  // every image read and weighed first; each scene takes its own
    TerrainScene terrainScene;
    CarScene carScene;
    SnowScene snowScene;
    SkyboxScene skyboxScene;

private:
    static SceneImages readImages(StartupPhases& startup)
    {
        SceneImages images;
        startup.End(StartupPhase::Images);
        return images;
    }
};
