// scripts/merge_colliders: replaces a grid of one-cell wall instances by as few larger ones as a
// greedy scan finds (as far right as a row allows, then down by whole rows of that width), and
// gives an instance's bounding-box edges without the rounding of its position: left and top the
// first covered pixel, right and bottom one past the last, each shifted by the fraction that
// rounding took off the position.
#include "../Game.h"

namespace
{
// inst.<name> = value, for an instance's built-in variable.
void MergeSet(const RValue& target, const qfl::MemberName& name, const RValue& value)
{
    if (QFLObject* object = qfl::ToObject(target)) Variable_SetValue(object, name.slot, ARRAY_INDEX_NONE, &value);
}

// The working state of one merge: the grid, the visited flags and the cell test.
struct MergeGrid
{
    qfl::ScriptFrame& frame;
    RValue obj, cell, columns, rows, visited;

    RValue Flag(const RValue& i, const RValue& j) const
    {
        return frame.Call(game::fn::array_get, visited, j * columns + i);
    }
    void Visit(const RValue& i, const RValue& j) const
    {
        frame.Call(game::fn::array_set, visited, j * columns + i, qfl::Real(1));
    }
    // An instance of obj covers the cell's centre.
    bool Solid(const RValue& i, const RValue& j) const
    {
        const RValue found = frame.Call(game::fn::instance_position, (i + 0.5) * cell, (j + 0.5) * cell, obj);
        return qfl::NotEqual(found, qfl::Real(-4));
    }
    bool Open(const RValue& i, const RValue& j) const
    {
        return Solid(i, j) && !qfl::Truth(Flag(i, j));
    }
};
// inst.<axis> + inst.<edge> + past - round(inst.<axis>)
RValue MergeRealEdge(qfl::ScriptFrame& frame, const RValue& inst, const qfl::MemberName& axis,
                     const qfl::MemberName& edge, double past)
{
    using namespace game;
    frame.Line();
    const RValue at = qfl::Get(inst, axis);
    return at + qfl::Get(inst, edge) + past - frame.Call(fn::round, at);
}
} // namespace

// function bbox_left_real(inst) { return inst.x + inst.bbox_left - round(inst.x); }
RValue* game::qfl_Script_bbox_left_real(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bbox_left_real, self, other, result, argc, args);
    return frame.Return(MergeRealEdge(frame, frame.Arg(0), var::x, var::bbox_left, 0));
}

// function bbox_right_real(inst) { return inst.x + inst.bbox_right + 1 - round(inst.x); }
RValue* game::qfl_Script_bbox_right_real(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bbox_right_real, self, other, result, argc, args);
    return frame.Return(MergeRealEdge(frame, frame.Arg(0), var::x, var::bbox_right, 1));
}

// function bbox_top_real(inst) { return inst.y + inst.bbox_top - round(inst.y); }
RValue* game::qfl_Script_bbox_top_real(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bbox_top_real, self, other, result, argc, args);
    return frame.Return(MergeRealEdge(frame, frame.Arg(0), var::y, var::bbox_top, 0));
}

// function bbox_bottom_real(inst) { return inst.y + inst.bbox_bottom + 1 - round(inst.y); }
RValue* game::qfl_Script_bbox_bottom_real(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_bbox_bottom_real, self, other, result, argc, args);
    return frame.Return(MergeRealEdge(frame, frame.Arg(0), var::y, var::bbox_bottom, 1));
}

// function merge_colliders(obj, c, W, H) {
//     if (W <= 0 || H <= 0) return;
//     var visited = array_create(W * H), pos = [0, 0], end = [0, 0], searching = 0;
//     var rects = ds_list_create();
//     while (pos[1] < H) {
//         if (!searching) {
//             if (solid(pos) && !visited(pos)) { searching = 1; end = pos; visit(pos); continue; }
//             visit(pos);
//             if (pos[0] < W - 1) pos[0] += 1; else { pos[0] = 0; pos[1] += 1; }
//             continue;
//         }
//         while (true) {                                   // widen
//             end[0] += 1;
//             if (end[0] >= W) { end[0] = W - 1; break; }
//             if (visited(end) || !solid(end)) { end[0] -= 1; break; }
//             visit(end);
//         }
//         for (var y = end[1] + 1; y < H; y++) {           // deepen by whole rows
//             for (var i = pos[0]; i <= end[0]; i++) if (visited(i, y) || !solid(i, y)) break;
//             if (i <= end[0]) break;
//             end[1] = y; mark cells pos[0]..end[0] of row y visited;
//         }
//         ds_list_add(rects, { x: pos[0] * c, y: pos[1] * c, w: end[0] - pos[0] + 1, h: end[1] - pos[1] + 1 });
//         searching = 0;
//     }
//     with (obj) instance_destroy();
//     for (var k = 0; k < ds_list_size(rects); k++) {
//         var r = rects[| k];
//         var inst = instance_create(r.x, r.y, obj);
//         inst.image_xscale = r.w;
//         inst.image_yscale = r.h;
//         if (object_is_ancestor(inst.object_index, o_PhysicsEntity))
//             with (inst) mHitboxs[| 0].Init(bbox_left - x, bbox_top - y, bbox_right - bbox_left + 1,
//                                            bbox_bottom - bbox_top + 1);
//     }
//     ds_list_destroy(rects);
// }
// A grid without cells changes nothing (rather than destroying every wall and making none), and the
// merged hitbox covers the whole scaled bounding box (right and bottom are covered pixels, hence
// the + 1 on both axes, as make_hitbox and o_Wall have it), so merged walls leave no seams.
RValue* game::qfl_Script_merge_colliders(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_merge_colliders, self, other, result, argc, args);
    MergeGrid grid{frame, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3), qfl::Undefined()};
    const RValue& W = grid.columns;
    const RValue& H = grid.rows;
    frame.Line();
    if (qfl::LessEqual(W, qfl::Real(0)) || qfl::LessEqual(H, qfl::Real(0))) return frame.Return();
    frame.Line();
    grid.visited = frame.Call(fn::array_create, W * H);
    RValue px = qfl::Real(0), py = qfl::Real(0), ex = qfl::Real(0), ey = qfl::Real(0);
    bool searching = false;
    const RValue rects = frame.Call(fn::ds_list_create);
    frame.Line();
    while (qfl::Less(py, H))
    {
        if (!searching)
        {
            if (grid.Open(px, py))
            {
                searching = true;
                ex = px;
                ey = py;
                grid.Visit(px, py);
                continue;
            }
            grid.Visit(px, py);
            if (qfl::Less(px, W - 1))
                px = px + 1;
            else
            {
                px = qfl::Real(0);
                py = py + 1;
            }
            continue;
        }
        frame.Line();
        while (true)
        {
            ex = ex + 1;
            if (qfl::GreaterEqual(ex, W))
            {
                ex = W - 1;
                break;
            }
            if (!grid.Open(ex, ey))
            {
                ex = ex - 1;
                break;
            }
            grid.Visit(ex, ey);
        }
        frame.Line();
        for (RValue y = ey + 1; qfl::Less(y, H); y = y + 1)
        {
            bool whole = true;
            for (RValue i = px; qfl::LessEqual(i, ex); i = i + 1)
                if (!grid.Open(i, y))
                {
                    whole = false;
                    break;
                }
            if (!whole) break;
            ey = y;
            for (RValue i = px; qfl::LessEqual(i, ex); i = i + 1)
                grid.Visit(i, y);
        }
        frame.Line();
        RValue rect;
        QFLObject* made = RValue_NewStruct(&rect);
        qfl::Set(made, var::x, px * grid.cell);
        qfl::Set(made, var::y, py * grid.cell);
        qfl::Set(made, var::w, ex - px + 1);
        qfl::Set(made, var::h, ey - py + 1);
        frame.Call(fn::ds_list_add, rects, rect);
        searching = false;
    }
    frame.Line();
    for (qfl::With with(frame, grid.obj); with.Next();)
        frame.Call(fn::instance_destroy);
    frame.Line();
    const RValue count = frame.Call(fn::ds_list_size, rects);
    for (RValue k = qfl::Real(0); qfl::Less(k, count); k = k + 1)
    {
        const RValue r = frame.Call(fn::ds_list_find_value, rects, k);
        frame.Line();
        const RValue inst = frame.Call(qfl_Script_instance_create, qfl::Get(r, var::x), qfl::Get(r, var::y), grid.obj);
        frame.Line();
        MergeSet(inst, var::image_xscale, qfl::Get(r, var::w));
        frame.Line();
        MergeSet(inst, var::image_yscale, qfl::Get(r, var::h));
        frame.Line();
        if (!qfl::Truth(frame.Call(fn::object_is_ancestor, qfl::Get(inst, var::object_index),
                                    obj::o_PhysicsEntity.Ref())))
            continue;
        for (qfl::With with(frame, inst); with.Next();)
        {
            QFLObject* in = frame.Self();
            const RValue left = qfl::GetBuiltin(in, builtin::bbox_left);
            const RValue top = qfl::GetBuiltin(in, builtin::bbox_top);
            const RValue hitbox = frame.Call(fn::ds_list_find_value, qfl::Get(in, var::mHitboxs), qfl::Real(0));
            frame.CallMember(hitbox, var::Init, left - qfl::GetBuiltin(in, builtin::x),
                             top - qfl::GetBuiltin(in, builtin::y),
                             qfl::GetBuiltin(in, builtin::bbox_right) - left + 1,
                             qfl::GetBuiltin(in, builtin::bbox_bottom) - top + 1);
        }
    }
    frame.Line();
    frame.Call(fn::ds_list_destroy, rects);
    return frame.Return();
}

// scripts/merge_colliders (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_merge_colliders(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_merge_colliders, self, other, result, argc, args);
    return frame.Return();
}
