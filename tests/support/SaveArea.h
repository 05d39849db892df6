// A save area and a bundle of their own for one test, both inside one temporary folder, with small
// helpers to put files there and read them back.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "IO/LoadSave_Files.h"
#include "TempDir.h"
#include "host/Folders.h"

class SaveArea
{
  public:
    SaveArea()
    {
        std::filesystem::create_directories(m_root.File("save"));
        std::filesystem::create_directories(m_root.File("bundle"));
        host::Folders_Set(host::Folder::Save, Save());
        host::Folders_Set(host::Folder::Bundle, Bundle());
    }
    ~SaveArea()
    {
        LoadSave_SetWriteByteLimit(-1);
        host::Folders_Set(host::Folder::Save, "");
        host::Folders_Set(host::Folder::Bundle, "");
    }
    SaveArea(const SaveArea&) = delete;
    SaveArea& operator=(const SaveArea&) = delete;

    std::string Save() const { return m_root.File("save"); }
    std::string Bundle() const { return m_root.File("bundle"); }
    std::string SavePath(const std::string& name) const { return Save() + "/" + name; }

    // Writes the bytes to the file at a real path, making its folders.
    static void Put(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The file's bytes; "<missing>" when there is no such file.
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    TempDir m_root;
};
