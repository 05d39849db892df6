// A scripted list of platform controllers for the gamepad slots: connect, disconnect and set
// values, and a tilt sensor once a tilt is set; installed as the poll's source while it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "IO/IO_Gamepad.h"

class FakeControllerSource : public ControllerSource
{
  public:
    FakeControllerSource() { Gamepad_SetSource(this); }
    ~FakeControllerSource() override
    {
        if (Gamepad_GetSource() == this) Gamepad_SetSource(nullptr);
    }
    FakeControllerSource(const FakeControllerSource&) = delete;
    FakeControllerSource& operator=(const FakeControllerSource&) = delete;

    void Read(std::vector<ControllerReading>* out) override { *out = m_list; }
    bool ReadTilt(float xyz[3]) override
    {
        if (!m_hasTilt) return false;
        std::copy(std::begin(m_tilt), std::end(m_tilt), xyz);
        return true;
    }
    void SetTilt(float x, float y, float z)
    {
        m_hasTilt = true;
        m_tilt[0] = x, m_tilt[1] = y, m_tilt[2] = z;
    }

    // Appends a controller (ids are never 0).
    ControllerReading& Connect(int64_t id, const std::string& name = "Fake Pad", int32_t kind = GAMEPAD_KIND_EXTENDED)
    {
        ControllerReading c;
        c.id = id;
        c.name = name;
        c.kind = kind;
        m_list.push_back(c);
        return m_list.back();
    }
    void Disconnect(int64_t id)
    {
        m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [id](const ControllerReading& c) { return c.id == id; }),
                     m_list.end());
    }
    ControllerReading* Find(int64_t id)
    {
        for (ControllerReading& c : m_list)
            if (c.id == id) return &c;
        return nullptr;
    }

  private:
    std::vector<ControllerReading> m_list;
    bool m_hasTilt = false;
    float m_tilt[3] = {};
};
