// The skeleton sprite of the skeleton sprite tests and of the skeleton built-in tests: its JSON and
// atlas texts and a CSkeletonSprite made from them as the SPRT skeleton block holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Animation/SkeletonAnimation_Class.h"
#include "DataFile/DataFileWriter.h"

namespace skeleton_fixture
{
// Two squares on the root (back 20 x 20, front 10 x 10, front coloured), a bounding box from
// (-10, -10) to (30, 10), an arm bone at x 20 with an empty slot; skins "default" and "red"; a
// looping 1-second animation that turns the arm and fires "step" at 0.5 s, a 2-second one, and one
// without timelines.
inline constexpr char kSkeletonSpriteJson[] = R"({
"skeleton": {"spine": "3.8.99"},
"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 20}],
"slots": [
  {"name": "back", "bone": "root", "attachment": "square"},
  {"name": "front", "bone": "root", "attachment": "square", "color": "ff7f0040"},
  {"name": "box", "bone": "root", "attachment": "box"},
  {"name": "hand", "bone": "arm"}
],
"skins": [
  {"name": "default", "attachments": {
    "back": {"square": {"width": 20, "height": 20}},
    "front": {"square": {"width": 10, "height": 10}, "small": {"width": 4, "height": 4}},
    "box": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -10, 30, -10, 30, 10, -10, 10]}}
  }},
  {"name": "red", "attachments": {"front": {"square": {"path": "small", "width": 6, "height": 6},
                                            "extra": {"path": "small", "width": 2, "height": 2}}}}
],
"events": {"step": {"int": 3, "float": 0.5, "string": "left"}},
"animations": {
  "loop": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
           "events": [{"time": 0.5, "name": "step"}]},
  "idle": {"bones": {"arm": {"translate": [{"time": 0, "x": 0}, {"time": 2, "x": 10}]}}},
  "empty": {}
}
})";

inline constexpr char kSkeletonSpriteAtlas[] = R"(page.png
size: 64, 64
format: RGBA8888
filter: Nearest, Nearest
repeat: none
square
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
small
  rotate: false
  xy: 16, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// The skeleton of the texts as an SPRT block without page records (its one page bound to no entry).
inline CSkeletonSprite* MakeSkeletonSprite(const std::string& json = kSkeletonSpriteJson,
                                           const std::string& atlas = kSkeletonSpriteAtlas)
{
    std::vector<uint8_t> block = datafile::ScrambleSkeletonText(json, SKELETON_TEXT_SEED);
    const std::vector<uint8_t> atlasBytes = datafile::ScrambleSkeletonText(atlas, SKELETON_TEXT_SEED);
    block.insert(block.end(), atlasBytes.begin(), atlasBytes.end());
    return new CSkeletonSprite(block.data(), static_cast<uint32_t>(json.size()),
                               static_cast<uint32_t>(atlas.size()), 0, nullptr);
}
} // namespace skeleton_fixture
