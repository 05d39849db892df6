// The physics world of a room: its scale in metres per pixel, the steps per second it is updated
// with (the game speed) and its gravity. The physics-kit bodies (PhysicsObject) and the stepping of
// the world come with the physics module's own work; until then no instance has a physics body.
#pragma once

#include <cstdint>

class PhysicsObject;

class CPhysicsWorld
{
  public:
    CPhysicsWorld(float pixelToMetres, int32_t updateSpeed, float gravityX, float gravityY)
        : m_pixelToMetres(pixelToMetres), m_updateSpeed(updateSpeed), m_gravityX(gravityX), m_gravityY(gravityY)
    {
    }

    float m_pixelToMetres;
    int32_t m_updateSpeed;
    float m_gravityX, m_gravityY;
};
