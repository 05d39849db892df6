// The physics world of a room: its scale in metres per pixel and its gravity. The physics-kit
// bodies (PhysicsObject) and the stepping of the world come with the physics module's own work;
// until then no instance has a physics body.
#pragma once

class PhysicsObject;

class CPhysicsWorld
{
  public:
    CPhysicsWorld(float pixelToMetres, float gravityX, float gravityY)
        : m_pixelToMetres(pixelToMetres), m_gravityX(gravityX), m_gravityY(gravityY)
    {
    }

    float m_pixelToMetres;
    float m_gravityX, m_gravityY;
};
