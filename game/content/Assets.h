// The game's asset references, made from the asset lists (the *.inc files beside this header), so
// that the game's code and its data file take every index from the one list and a misspelt asset
// name does not compile: obj::o_GameManager, spr::spr_pixel, spr::s_DeVuziroRun, snd::snd_select,
// rm::splash, fnt::fnt_main, sh::sh_Invert.
#pragma once

#include <cstdint>

#include "Code/Code_Compiled.h"

namespace game
{
// The kinds of asset a reference names, numbered as the engine's asset types.
enum class AssetKind : int32_t
{
    Object = 0,
    Sprite = 1,
    Sound = 2,
    Room = 3,
    Font = 6,
    Shader = 8,
};

// An asset of one kind at its index in the data file. `Ref()` is the value the game's code passes
// (an asset reference: type 0x1000000 | kind, the index); the index converts to a plain number.
template <AssetKind Kind> struct Asset
{
    int32_t index;
    constexpr operator int32_t() const { return index; }
    RValue Ref() const { return RValue::MakeRef(0x1000000 | static_cast<int32_t>(Kind), index); }
};

namespace obj
{
#define QF_OBJECT(index, name, parent, sprite, mask, visible, persistent, events)                            \
    inline constexpr Asset<AssetKind::Object> name{index};
#include "Objects.inc"
#undef QF_OBJECT
} // namespace obj

namespace spr
{
#define QF_SPRITE(index, name, frames, width, height, xorigin, yorigin, speed, speedType)                    \
    inline constexpr Asset<AssetKind::Sprite> name{index};
#define QF_CHARACTER(character, stem, first)                                                                 \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##Dead{(first) + 0};                                   \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##DoubleJump{(first) + 1};                             \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##Fall{(first) + 2};                                   \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##Idle{(first) + 3};                                   \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##Jump{(first) + 4};                                   \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##Land{(first) + 5};                                   \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##LandRun{(first) + 6};                                \
    inline constexpr Asset<AssetKind::Sprite> s_##stem##Run{(first) + 7};
#define QF_ROTODISC(type, index, key, frames)                                                                \
    inline constexpr Asset<AssetKind::Sprite> spr_rototype_##key{index};
#define QF_SCENERY(i, name)                                                                                  \
    inline constexpr Asset<AssetKind::Sprite> spr_bg_##name{978 + 2 * (i)};                                  \
    inline constexpr Asset<AssetKind::Sprite> spr_bg_##name##_sd{979 + 2 * (i)};
#include "Sprites.inc"
#undef QF_SPRITE
#undef QF_CHARACTER
#undef QF_ROTODISC
#undef QF_SCENERY
} // namespace spr

namespace snd
{
#define QF_AUDIO_GROUP(index, name) inline constexpr int32_t name = index;
#define QF_SOUND(index, name, group, seconds, silent) inline constexpr Asset<AssetKind::Sound> name{index};
#include "Sounds.inc"
#undef QF_AUDIO_GROUP
#undef QF_SOUND
} // namespace snd

namespace rm
{
#define QF_ROOM(index, name, background, placement) inline constexpr Asset<AssetKind::Room> name{index};
#include "Rooms.inc"
#undef QF_ROOM
} // namespace rm

namespace fnt
{
#define QF_FONT(index, name, extra) inline constexpr Asset<AssetKind::Font> name{index};
#include "Fonts.inc"
#undef QF_FONT
} // namespace fnt

namespace sh
{
#define QF_SHADER(index, name, declarations, body) inline constexpr Asset<AssetKind::Shader> name{index};
#include "Shaders.inc"
#undef QF_SHADER
} // namespace sh
} // namespace game
