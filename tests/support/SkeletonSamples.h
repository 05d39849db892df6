// Skeleton atlas and JSON texts shared by the skeletal-animation runtime's tests and its fuzz
// target's seeds: a two-page atlas, a skeleton in the older key form (object-valued curves, "angle"
// keys, skins as an array) and one in the newer form (absolute Bezier curves, "value" keys, skins
// as an object), each covering every attachment and timeline kind the runtime reads; then a
// one-page atlas of numbered images and a skeleton over it with a path constraint, a path
// attachment and attachment sequences, with their timelines.
#pragma once

namespace skeleton_samples
{
// Page 1 in the older field form (xy, size, orig, offset), page 2 in the newer (bounds).
inline constexpr char kAtlas[] = R"(hero.png
size: 256, 128
format: RGBA8888
filter: Linear, Linear
repeat: none
head
  rotate: false
  xy: 2, 4
  size: 64, 32
  orig: 70, 40
  offset: 3, 5
  index: -1
arm
  rotate: true
  xy: 100, 10
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1

hero2.png
size: 128, 64
format: RGBA8888
filter: Nearest, Nearest
repeat: none
walk
  rotate: 90
  bounds: 8, 8, 16, 32
  index: 3
body
  bounds: 40, 0, 32, 48
)";

// Its IK constraint has mix 0: it is read and run but leaves the hand-worked pose as the bones give it.
inline constexpr char kSkeleton[] = R"({
"skeleton": {"hash": "h1", "spine": "3.8.99", "x": -20, "y": -5, "width": 60, "height": 90},
"bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "x": 10, "y": 20, "rotation": 30},
  {"name": "arm", "parent": "hip", "length": 12, "x": 5, "rotation": 45, "scaleX": 2, "scaleY": 0.5},
  {"name": "hand", "parent": "arm", "x": 4, "y": 1}
],
"slots": [
  {"name": "body", "bone": "hip", "attachment": "body", "color": "ff8040c0", "dark": "102030", "blend": "additive"},
  {"name": "head", "bone": "hip", "attachment": "head"},
  {"name": "arm", "bone": "arm", "attachment": "arm"},
  {"name": "cape", "bone": "arm", "attachment": "cape"},
  {"name": "flag", "bone": "root", "attachment": "flag"},
  {"name": "hitbox", "bone": "hip", "attachment": "hitbox"},
  {"name": "clip", "bone": "root", "attachment": "clip"},
  {"name": "empty", "bone": "hand"}
],
"ik": [{"name": "reach", "bones": ["arm"], "target": "hand", "mix": 0}],
"transform": [], "path": [],
"skins": [
  {"name": "default", "attachments": {
    "body": {"body": {"width": 32, "height": 48, "x": 1, "y": 2}},
    "head": {"head": {"width": 70, "height": 40, "rotation": 90}},
    "arm": {"arm": {"width": 20, "height": 40}},
    "cape": {"cape": {"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                      "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 10, 0, 10, 10, 0, 10], "hull": 4,
                      "width": 32, "height": 48},
             "link": {"type": "linkedmesh", "parent": "cape", "path": "body"}},
    "flag": {"flag": {"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                      "vertices": [1, 1, 2, 3, 1, 2, 1, 0, 0, 0.5, 2, 10, 0, 0.5, 1, 3, 0, 5, 1], "hull": 3}},
    "hitbox": {"hitbox": {"type": "boundingbox", "vertexCount": 4, "vertices": [-5, -5, 5, -5, 5, 5, -5, 5]}},
    "clip": {"clip": {"type": "clipping", "end": "hitbox", "vertexCount": 3, "vertices": [0, 0, 10, 0, 0, 10]}},
    "empty": {"point": {"type": "point", "x": 1}}
  }},
  {"name": "red", "attachments": {
    "head": {"head": {"path": "walk", "width": 16, "height": 32}},
    "arm": {"arm2": {"name": "arm2", "path": "arm"}}
  }}
],
"events": {"step": {"int": 3, "float": 0.5, "string": "left"}, "shout": {}},
"animations": {
  "walk": {
    "bones": {
      "hip": {
        "rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90, "curve": "stepped"}, {"time": 1, "angle": 0}],
        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": -20}],
        "scale": [{"time": 0}, {"time": 1, "x": 2, "y": 0.5}],
        "shear": [{"time": 0, "x": 5}]
      },
      "arm": {"rotate": [{"time": 0, "angle": 0, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1}, {"time": 1, "angle": 40}]}
    },
    "slots": {
      "head": {"attachment": [{"time": 0.25, "name": null}, {"time": 0.75, "name": "head"}]},
      "body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}],
               "twoColor": [{"time": 0, "light": "ffffffff", "dark": "000000"}, {"time": 1, "light": "00000000", "dark": "ff0000"}]}
    },
    "events": [{"time": 0.2, "name": "step"}, {"time": 0.6, "name": "step", "int": 7, "float": 1.5, "string": "right"},
               {"time": 0.9, "name": "shout"}],
    "deform": {"default": {}}, "drawOrder": [{"time": 0}], "ik": {}
  },
  "jump": {
    "bones": {"hip": {"rotate": [{"time": 0, "angle": 60}, {"time": 1, "angle": 60}]}}
  }
}
})";

// The newer key form: Bezier control points in absolute (time, value) terms per channel.
inline constexpr char kSkeletonNewer[] = R"({
"skeleton": {"spine": "4.1.20"},
"bones": [{"name": "root"}, {"name": "tail", "parent": "root", "x": 3}],
"slots": [{"name": "tip", "bone": "tail", "attachment": "tip"}],
"skins": {"default": {"tip": {"tip": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 4, 0, 0, 4]}}},
          "spare": {}},
"animations": {
  "wag": {
    "bones": {"tail": {
      "rotate": [{"time": 0, "value": 0, "curve": [0.25, 0, 0.75, 100]}, {"time": 1, "value": 100}],
      "translatex": [{"time": 0, "value": 0}, {"time": 2, "value": 8}],
      "scaley": [{"time": 0, "value": 1, "curve": "stepped"}, {"time": 1, "value": 3}]
    }},
    "slots": {"tip": {"rgba": [{"time": 0, "color": "ff000080"}, {"time": 1, "color": "0000ffff"}],
                      "alpha": [{"time": 0, "value": 1}]}}
  }
}
})";
// Images "spark1" to "spark3" 16 wide, then "flame01" and "flame02" 8 wide, on one page 64 wide.
inline constexpr char kAtlasFrames[] = R"(fx.png
size: 64, 16
format: RGBA8888
filter: Linear, Linear
repeat: none
spark1
  bounds: 0, 0, 16, 16
spark2
  bounds: 16, 0, 16, 16
spark3
  bounds: 32, 0, 16, 16
flame01
  bounds: 48, 0, 8, 16
flame02
  bounds: 56, 0, 8, 16
)";

// A tail of two bones along a closed, weighted path, a spark region and a flame mesh showing
// sequences of kAtlasFrames' images.
inline constexpr char kSkeletonPaths[] = R"({
"skeleton": {"spine": "4.1.20"},
"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "y": 4},
          {"name": "t1", "parent": "root", "length": 8}, {"name": "t2", "parent": "t1", "x": 8, "length": 8}],
"slots": [{"name": "rail", "bone": "root", "attachment": "rail"}, {"name": "fx", "bone": "t2", "attachment": "spark"},
          {"name": "fire", "bone": "t1", "attachment": "flame"}],
"path": [{"name": "tail", "order": 1, "bones": ["t1", "t2"], "target": "rail", "rotateMode": "chainScale",
          "spacingMode": "proportional", "spacing": 0.5, "position": 0.1, "rotation": 5, "mixX": 0.8}],
"skins": {"default": {
  "rail": {"rail": {"type": "path", "closed": true, "vertexCount": 6, "lengths": [30, 60],
                    "vertices": [2, 0, -5, 0, 0.5, 1, -5, -4, 0.5, 2, 0, 0, 0, 0.5, 1, 0, -4, 0.5,
                                 2, 0, 20, 0, 0.5, 1, 20, -4, 0.5, 2, 0, 25, 5, 0.5, 1, 25, 1, 0.5,
                                 2, 0, 30, 10, 0.5, 1, 30, 6, 0.5, 2, 0, 30, 15, 0.5, 1, 30, 11, 0.5]}},
  "fx": {"spark": {"width": 16, "height": 16, "sequence": {"count": 3, "setup": 2}}},
  "fire": {"flame": {"type": "mesh", "path": "flame", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                     "vertices": [0, 0, 8, 0, 0, 16], "hull": 3, "sequence": {"count": 2, "digits": 2}},
           "ember": {"type": "linkedmesh", "parent": "flame", "path": "flame", "sequence": {"count": 2, "start": 1, "digits": 2}}}
}},
"animations": {
  "swish": {
    "path": {"tail": {
      "position": [{"time": 0, "value": 0.1, "curve": [0.3, 0.1, 0.6, 0.9]}, {"time": 1, "value": 0.9}],
      "spacing": [{"time": 0, "value": 0.5}, {"time": 0.5, "value": 0.2, "curve": "stepped"}, {"time": 1, "value": 0.7}],
      "mix": [{"time": 0, "mixRotate": 0.5, "mixX": 0.2, "mixY": 1}, {"time": 1}]
    }},
    "attachments": {"default": {
      "fx": {"spark": {"sequence": [{"time": 0, "mode": "pingpong", "delay": 0.05}, {"time": 0.6, "mode": "loopReverse", "index": 2, "delay": 0.1}]}},
      "fire": {"flame": {"sequence": [{"time": 0.2, "mode": "onceReverse", "delay": 0.2}]}},
      "rail": {"rail": {"deform": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [3, 3]}]}}
    }},
    "slots": {"fire": {"attachment": [{"time": 0.5, "name": "ember"}]}}
  }
}
})";
} // namespace skeleton_samples
