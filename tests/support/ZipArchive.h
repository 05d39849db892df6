// Zip archives for tests, made with libzip: files (name, bytes) and folder entries (a name ending
// in '/').
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

// Writes the archive at the real path; false when libzip refuses.
inline bool ZipArchive_Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    for (const auto& [name, bytes] : entries)
    {
        if (!name.empty() && name.back() == '/')
        {
            if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) return zip_discard(archive), false;
            continue;
        }
        // libzip keeps the source until the archive is written at zip_close.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
        {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
