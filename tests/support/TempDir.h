// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, without a trailing '/'.
    const std::string& Path() const { return m_path; }
    // Path() + "/" + relative.
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }

  private:
    std::string m_path;
};
