// Games with texture groups for the loader's tests: a data file of groups (TGIN), embedded images
// (EMBI), items (TPAG) and pages (TXTR, inside the file or in files of their own), and a scope that
// points the bundle and the save area at fresh temporary folders to put page files in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace texgroup
{
inline std::vector<uint8_t> Png(uint32_t colour, int32_t width = 16, int32_t height = 16)
{
    return datafile::EncodePNG(datafile::SolidRGBA(width, height, colour), width, height);
}

// A page inside the data file, of one colour.
inline datafile::TextureEntry Inside(uint32_t colour)
{
    datafile::TextureEntry e;
    e.image = Png(colour);
    return e;
}

// A page kept in a file of its own.
inline datafile::TextureEntry External(uint32_t fileNumber, uint32_t width = 16, uint32_t height = 16)
{
    datafile::TextureEntry e;
    e.external = true;
    e.fileNumber = fileNumber;
    e.width = width;
    e.height = height;
    return e;
}

struct Game
{
    std::vector<datafile::TextureGroupEntry> groups;
    std::vector<datafile::TextureEntry> pages;
    std::vector<datafile::TexturePageItem> items;
    // Embedded images by name and TPAG index.
    std::vector<std::pair<std::string, size_t>> images;
    uint32_t groupVersion = 1;
};

inline std::vector<uint8_t> Build(const Game& game)
{
    datafile::Writer w;
    w.GEN8({});
    w.TGIN(game.groups, game.groupVersion);
    std::vector<datafile::EmbeddedImageEntry> images;
    for (const auto& [name, item] : game.images)
        images.push_back({name, w.ItemRef(item)});
    if (!images.empty()) w.EMBI(images);
    w.TPAG(game.items);
    w.TXTR(game.pages);
    return w.Finish();
}

// The bundle and the save area in temporary folders while it lives.
class Folders
{
  public:
    Folders()
    {
        host::Folders_Set(host::Folder::Bundle, m_bundle.Path());
        host::Folders_Set(host::Folder::Save, m_save.Path());
    }
    ~Folders()
    {
        host::Folders_Set(host::Folder::Bundle, "");
        host::Folders_Set(host::Folder::Save, "");
    }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    void Bundle(const std::string& name, const std::vector<uint8_t>& bytes) { Write(m_bundle.File(name), bytes); }
    void Save(const std::string& name, const std::vector<uint8_t>& bytes) { Write(m_save.File(name), bytes); }
    void RemoveBundle(const std::string& name) { std::filesystem::remove(m_bundle.File(name)); }

  private:
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TempDir m_bundle;
    TempDir m_save;
};
} // namespace texgroup
