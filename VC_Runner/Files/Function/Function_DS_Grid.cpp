// The grid built-ins, DsGrid_Create and the direct-call cell accessors of compiled code. Grids are
// used on the main thread only: nothing here takes "DsMutex". The checked ds_grid_set and
// ds_grid_get report cells outside the grid on the console; the unchecked ones, which the release
// mode puts into the table, report nothing but still ignore such a write and read undefined there.
#include <cstring>

#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_DS_Internal.h"
#include "Function/Function_Data_Structures.h"
#include "Motion/Motion_Grid.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_Grid.h"

namespace
{
CDsGrid* GridArg(const RValue* args, int32_t i = 0)
{
    return DsArg_Get(args, i, DS_TYPE_GRID, g_DsGridTable);
}

// The grid and cell that arguments 0 to 2 name when all three are plain (DsArg_PlainIndex,
// DsArg_PlainInt32) and the cell lies inside the grid; null otherwise, the getters then reading
// the arguments again with their conversions and reports.
[[gnu::always_inline]] inline CDsGrid* GridPlainCell(int32_t argc, const RValue* args, int32_t* x, int32_t* y)
{
    if (argc < 3) return nullptr;
    const int32_t index = DsArg_PlainIndex(&args[0], DS_TYPE_GRID, g_DsGridTable);
    if (index < 0 || !DsArg_PlainInt32(&args[1], x) || !DsArg_PlainInt32(&args[2], y)) return nullptr;
    CDsGrid* grid = g_DsGridTable.items[index];
    return grid->Contains(*x, *y) ? grid : nullptr;
}

// Cell (x, y) of the last grid looked up for real coordinates truncated as DsArg_PlainInt32 reads
// them, null when they name no cell of it. A coordinate is truncated to 64 bits and compared
// unsigned: a negative one, NaN and a real outside the int64 range (INT64_MIN) all lie outside,
// and so does one that DsArg_PlainInt32 would cut to 32 bits, which the accessor then converts.
[[gnu::always_inline]] inline RValue* GridLastCellOfReals(double x, double y)
{
#if defined(__SSE2__)
    const uint64_t column = static_cast<uint64_t>(_mm_cvttsd_si64(_mm_set_sd(x)));
    const uint64_t row = static_cast<uint64_t>(_mm_cvttsd_si64(_mm_set_sd(y)));
#else
    const bool inRange = x > -1.0 && x < 2147483648.0 && y > -1.0 && y < 2147483648.0;
    const uint64_t column = inRange ? static_cast<uint64_t>(x) : UINT64_MAX;
    const uint64_t row = inRange ? static_cast<uint64_t>(y) : UINT64_MAX;
#endif
    return DsGrid_LastCellAt(column, row);
}

// The grid argument of a pointer form has the kind and payload of the one that named the last grid
// looked up.
[[gnu::always_inline]] inline bool GridArgumentIsLast(const RValue* arg)
{
    return (arg->kind & KIND_MASK) == g_DsGridLookup.argumentKind && arg->v64 == g_DsGridLookup.argumentPayload;
}

// A pointer form called with reals for the `reals` arguments after the grid and another grid
// argument than the last one: the grid it names is looked up, keyed by that argument, and the form
// called again; anything else (an argument that is not real, an argument naming no grid) goes to
// the accessor in the table. A call of its own, so that the forms keep no registers for the table
// walk.
template <BuiltinPointerForm Form, int32_t reals>
[[gnu::noinline]] RValue* GridPointerFormLookUp(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                int32_t index, RValue** args)
{
    uint32_t kinds = 0;
    for (int32_t i = 1; i <= reals; ++i)
        kinds |= args[i]->kind;
    int32_t grid = -1;
    if ((kinds & KIND_MASK) == VALUE_REAL && !GridArgumentIsLast(args[0]) &&
        DsArg_PlainNumber(args[0], DS_TYPE_GRID, &grid) && DsGrid_LookUp(grid))
    {
        g_DsGridLookup.argumentPayload = args[0]->v64;
        g_DsGridLookup.argumentKind = args[0]->kind & KIND_MASK;
        return Form(self, other, result, argc, index, args);
    }
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}

// A result that a pointer form may set without a release: undefined (the usual one, told by one
// compare) or another value that owns nothing.
[[gnu::always_inline]] inline bool GridResultOwnsNothing(const RValue* result)
{
    return result->kind == VALUE_UNDEFINED || !KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF);
}

// A value's sixteen bytes, held while the form tests its arguments (in a vector register, which
// the tests do not need).
#if defined(__SSE2__)
using GridValueBits = __m128i;
[[gnu::always_inline]] inline GridValueBits GridValueBits_Of(const RValue* value)
{
    const __m128i payload = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(value));
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(payload), reinterpret_cast<const double*>(&value->flags)));
}
[[gnu::always_inline]] inline void GridValueBits_Store(RValue* cell, GridValueBits bits)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), bits);
}
#else
struct GridValueBits
{
    unsigned char bytes[sizeof(RValue)];
};
inline GridValueBits GridValueBits_Of(const RValue* value)
{
    GridValueBits bits;
    std::memcpy(bits.bytes, static_cast<const void*>(value), sizeof(RValue));
    return bits;
}
inline void GridValueBits_Store(RValue* cell, GridValueBits bits)
{
    std::memcpy(static_cast<void*>(cell), bits.bytes, sizeof(RValue));
}
#endif

// result->SetUndefined() in one 16-byte store.
[[gnu::always_inline]] inline void GridResultUndefined(RValue* result)
{
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(result), _mm_set_epi32(VALUE_UNDEFINED, 0, 0, 0));
#else
    result->SetUndefined();
#endif
}

// *result = *cell, a real cell into a result that owns nothing as a bit copy.
[[gnu::always_inline]] inline void GridResultCopy(RValue* result, const RValue* cell)
{
    if ((cell->kind & KIND_MASK) == VALUE_REAL && !KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF))
    {
        result->v64 = cell->v64;
        result->flags = cell->flags;
        result->kind = cell->kind;
        return;
    }
    *result = *cell;
}

void ReportReadOutside(int32_t index, const CDsGrid* grid, int32_t x, int32_t y)
{
    g_ConsoleOutput.Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", index, x, y,
                           grid->m_width, grid->m_height);
}

DS_BUILTIN(F_DsGridCreate)
{
    DsGrid_Create(result, KQGetInt32(args, 0), KQGetInt32(args, 1));
}

DS_BUILTIN(F_DsGridDestroy)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_GRID, g_DsGridTable);
    if (index < 0) return;
    CDsGrid* grid = g_DsGridTable.items[index];
    DsTable_Free(&g_DsGridTable, index);
    delete grid;
}

DS_BUILTIN(F_DsGridCopy)
{
    CDsGrid* destination = GridArg(args);
    if (destination == nullptr) return;
    const CDsGrid* source = GridArg(args, 1);
    if (source != nullptr) destination->Assign(source);
}

DS_BUILTIN(F_DsGridResize)
{
    if (CDsGrid* grid = GridArg(args)) grid->Resize(KQGetInt32(args, 1), KQGetInt32(args, 2));
}

DS_BUILTIN(F_DsGridWidth)
{
    *result = RValue::MakeReal(0);
    if (const CDsGrid* grid = GridArg(args)) *result = RValue::MakeReal(grid->m_width);
}

DS_BUILTIN(F_DsGridHeight)
{
    *result = RValue::MakeReal(0);
    if (const CDsGrid* grid = GridArg(args)) *result = RValue::MakeReal(grid->m_height);
}

DS_BUILTIN(F_DsGridClear)
{
    if (CDsGrid* grid = GridArg(args)) grid->Clear(&args[1]);
}

// The checked store of the accessor forms: outside the grid the write message (through CellOp,
// which prints it and stores nothing); inside, `old` (when given) receives the cell's old value,
// then the value is stored. True when stored.
bool GridCheckedSet(const RValue* args, RValue* old)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_GRID, g_DsGridTable);
    if (index < 0) return false;
    CDsGrid* grid = g_DsGridTable.items[index];
    const int32_t x = KQGetInt32(args, 1);
    const int32_t y = KQGetInt32(args, 2);
    if (!grid->Contains(x, y))
    {
        grid->CellOp(index, eDsGridOp_Set, x, y, &args[3]);
        return false;
    }
    if (old != nullptr) *old = *grid->Cell(x, y);
    grid->SetCell(x, y, &args[3]);
    return true;
}

DS_BUILTIN(F_DsGridSetPre)
{
    if (GridCheckedSet(args, nullptr)) *result = args[3];
}

DS_BUILTIN(F_DsGridSetPost)
{
    GridCheckedSet(args, result);
}

template <int32_t Op> DS_BUILTIN(F_DsGridCellOp)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_GRID, g_DsGridTable);
    if (index < 0) return;
    g_DsGridTable.items[index]->CellOp(index, Op, KQGetInt32(args, 1), KQGetInt32(args, 2), &args[3]);
}

template <int32_t Op> DS_BUILTIN(F_DsGridRegionOp)
{
    if (CDsGrid* grid = GridArg(args))
        grid->RegionOp(Op, KQGetInt32(args, 1), KQGetInt32(args, 2), KQGetInt32(args, 3), KQGetInt32(args, 4),
                       &args[5]);
}

template <int32_t Op> DS_BUILTIN(F_DsGridDiskOp)
{
    if (CDsGrid* grid = GridArg(args))
        grid->DiskOp(Op, &args[4], KQGetReal(args, 1), KQGetReal(args, 2), KQGetReal(args, 3));
}

template <int32_t Op> DS_BUILTIN(F_DsGridGridRegionOp)
{
    CDsGrid* grid = GridArg(args);
    if (grid == nullptr) return;
    const CDsGrid* source = GridArg(args, 1);
    if (source == nullptr) return;
    grid->GridRegionOp(Op, source, KQGetInt32(args, 2), KQGetInt32(args, 3), KQGetInt32(args, 4),
                       KQGetInt32(args, 5), KQGetInt32(args, 6), KQGetInt32(args, 7));
}

// The rectangle statistics and searches: (out, x1, y1, x2, y2[, value]).
using GridRectangleRead = void (CDsGrid::*)(RValue*, int32_t, int32_t, int32_t, int32_t) const;
using GridRectangleSearch = void (CDsGrid::*)(RValue*, int32_t, int32_t, int32_t, int32_t, const RValue*) const;
using GridDiskRead = void (CDsGrid::*)(RValue*, double, double, double) const;
using GridDiskSearch = void (CDsGrid::*)(RValue*, const RValue*, double, double, double) const;

template <GridRectangleRead Read> DS_BUILTIN(F_DsGridRectangle)
{
    if (const CDsGrid* grid = GridArg(args))
        (grid->*Read)(result, KQGetInt32(args, 1), KQGetInt32(args, 2), KQGetInt32(args, 3), KQGetInt32(args, 4));
}

template <GridRectangleSearch Search> DS_BUILTIN(F_DsGridRectangleSearch)
{
    if (const CDsGrid* grid = GridArg(args))
        (grid->*Search)(result, KQGetInt32(args, 1), KQGetInt32(args, 2), KQGetInt32(args, 3), KQGetInt32(args, 4),
                        &args[5]);
}

template <GridDiskRead Read> DS_BUILTIN(F_DsGridDisk)
{
    if (const CDsGrid* grid = GridArg(args))
        (grid->*Read)(result, KQGetReal(args, 1), KQGetReal(args, 2), KQGetReal(args, 3));
}

template <GridDiskSearch Search> DS_BUILTIN(F_DsGridDiskSearch)
{
    if (const CDsGrid* grid = GridArg(args))
        (grid->*Search)(result, &args[4], KQGetReal(args, 1), KQGetReal(args, 2), KQGetReal(args, 3));
}

DS_BUILTIN(F_DsGridShuffle)
{
    if (CDsGrid* grid = GridArg(args)) grid->Shuffle();
}

DS_BUILTIN(F_DsGridWrite)
{
    DsResult_Write(result, GridArg(args));
}

DS_BUILTIN(F_DsGridRead)
{
    DsArg_Read(GridArg(args), argc, args);
}

DS_BUILTIN(F_DsGridSort)
{
    if (CDsGrid* grid = GridArg(args)) grid->Sort(KQGetInt32(args, 1), KQGetBool(args, 2) ? 1 : -1);
}

// No reference check here: the conversion checks both indices itself.
DS_BUILTIN(F_DsGridToMpGrid)
{
    const int32_t grid = static_cast<int32_t>(KQGetReal(args, 0));
    const int32_t mpGrid = static_cast<int32_t>(KQGetReal(args, 1));
    const RValue* method = argc >= 3 ? KQGetMethod(args, 2, self, other) : nullptr;
    if (argc >= 3 && method == nullptr) return;
    MPGrid_FromDsGrid(mpGrid, grid, method);
}
} // namespace

namespace
{
// The accessors past their plain case (GridPlainCell): the getters read the arguments with their
// conversions and reports, out of line so that the plain case needs no frame of its own.
[[gnu::noinline]] void GridSetChecked(const RValue* args)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_GRID, g_DsGridTable);
    if (index < 0) return;
    g_DsGridTable.items[index]->CellOp(index, eDsGridOp_Set, KQGetInt32(args, 1), KQGetInt32(args, 2), &args[3]);
}

[[gnu::noinline]] void GridSetUnchecked(const RValue* args)
{
    CDsGrid* grid = GridArg(args);
    if (grid == nullptr) return;
    const int32_t x = KQGetInt32(args, 1);
    const int32_t y = KQGetInt32(args, 2);
    if (grid->Contains(x, y)) grid->SetCell(x, y, &args[3]);
}

[[gnu::noinline]] void GridGetChecked(RValue* result, const RValue* args)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_GRID, g_DsGridTable);
    if (index < 0) return;
    const CDsGrid* grid = g_DsGridTable.items[index];
    const int32_t x = KQGetInt32(args, 1);
    const int32_t y = KQGetInt32(args, 2);
    if (grid->Contains(x, y))
        *result = *grid->Cell(x, y);
    else
        ReportReadOutside(index, grid, x, y);
}

[[gnu::noinline]] void GridGetUnchecked(RValue* result, const RValue* args)
{
    const CDsGrid* grid = GridArg(args);
    if (grid == nullptr) return;
    const int32_t x = KQGetInt32(args, 1);
    const int32_t y = KQGetInt32(args, 2);
    if (grid->Contains(x, y)) *result = *grid->Cell(x, y);
}
} // namespace

DS_BUILTIN(F_DsGridSet)
{
    int32_t x = 0;
    int32_t y = 0;
    if (CDsGrid* grid = GridPlainCell(argc, args, &x, &y)) [[likely]]
        return grid->SetCell(x, y, &args[3]);
    GridSetChecked(args);
}

DS_BUILTIN(F_DsGridSetUnchecked)
{
    int32_t x = 0;
    int32_t y = 0;
    if (CDsGrid* grid = GridPlainCell(argc, args, &x, &y)) [[likely]]
        return grid->SetCell(x, y, &args[3]);
    GridSetUnchecked(args);
}

DS_BUILTIN(F_DsGridGet)
{
    int32_t x = 0;
    int32_t y = 0;
    if (const CDsGrid* grid = GridPlainCell(argc, args, &x, &y)) [[likely]]
        return GridResultCopy(result, grid->Cell(x, y));
    GridGetChecked(result, args);
}

DS_BUILTIN(F_DsGridGetUnchecked)
{
    int32_t x = 0;
    int32_t y = 0;
    if (const CDsGrid* grid = GridPlainCell(argc, args, &x, &y)) [[likely]]
        return GridResultCopy(result, grid->Cell(x, y));
    GridGetUnchecked(result, args);
}

namespace
{
// The set form's store once its arguments have been found plain and its grid argument the last
// one: the value's bits into the cell the reals name, when the cell it replaces owns nothing.
[[gnu::always_inline]] inline RValue* GridSetLastCell(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      int32_t index, RValue** args, double x, double y,
                                                      GridValueBits value)
{
    if (RValue* cell = GridLastCellOfReals(x, y)) [[likely]]
        if (g_DsGridLookup.plain || (cell->kind & KIND_MASK) == VALUE_REAL) [[likely]]
        {
            GridValueBits_Store(cell, value);
            GridResultUndefined(result);
            return result;
        }
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}

// The set form for every call its one test does not pass: any count from four on, a result that
// owns nothing, and another grid argument than the last one, which is looked up.
[[gnu::noinline]] RValue* GridSetPointerFormAny(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                int32_t index, RValue** args)
{
    if (argc >= 4 && GridResultOwnsNothing(result))
    {
        const RValue* grid = args[0];
        if ((((grid->kind ^ g_DsGridLookup.argumentKind) | args[1]->kind | args[2]->kind | args[3]->kind) &
             KIND_MASK) != 0 ||
            grid->v64 != g_DsGridLookup.argumentPayload)
            return GridPointerFormLookUp<DS_GridSetPointerForm, 3>(self, other, result, argc, index, args);
        return GridSetLastCell(self, other, result, argc, index, args, args[1]->val, args[2]->val,
                               GridValueBits_Of(args[3]));
    }
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}

// The get form's read once its arguments have been found plain and its grid argument the last one:
// a real cell that the reals name into the result.
[[gnu::always_inline]] inline RValue* GridGetLastCell(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      int32_t index, RValue** args, double x, double y)
{
    if (const RValue* cell = GridLastCellOfReals(x, y)) [[likely]]
        if ((cell->kind & KIND_MASK) == VALUE_REAL) [[likely]]
        {
            std::memcpy(static_cast<void*>(result), cell, sizeof(RValue));
            return result;
        }
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}

// The get form for every call its one test does not pass, as GridSetPointerFormAny.
[[gnu::noinline]] RValue* GridGetPointerFormAny(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                int32_t index, RValue** args)
{
    if (argc >= 3 && GridResultOwnsNothing(result))
    {
        const RValue* grid = args[0];
        if ((((grid->kind ^ g_DsGridLookup.argumentKind) | args[1]->kind | args[2]->kind) & KIND_MASK) != 0 ||
            grid->v64 != g_DsGridLookup.argumentPayload)
            return GridPointerFormLookUp<DS_GridGetPointerForm, 2>(self, other, result, argc, index, args);
        return GridGetLastCell(self, other, result, argc, index, args, args[1]->val, args[2]->val);
    }
    return KQCallBuiltinCopied(self, other, result, argc, index, args);
}

// The forms' one test of a compiled call: the arguments after the grid are reals (VALUE_REAL is 0;
// `kinds` is their kinds or-ed), the result is undefined and the grid argument has the kind and
// payload of the last one, no kind with a mark in its top byte.
[[gnu::always_inline]] inline bool GridFormsOneTest(const RValue* grid, uint32_t kinds, const RValue* result)
{
    const uint32_t kindMiss = (grid->kind ^ g_DsGridLookup.argumentKind) | kinds | (result->kind ^ VALUE_UNDEFINED);
    return (kindMiss | static_cast<uint64_t>(grid->v64 ^ g_DsGridLookup.argumentPayload)) == 0;
}
} // namespace

// The pointer forms of ds_grid_set and ds_grid_get, for both the checked and the unchecked accessor:
// a real stored over a real cell or into a grid without counted values (where the cell it replaces
// owns nothing and is not read), or a real cell read, into a result that owns nothing, with plain
// arguments naming a cell of the grid. Those are the cases in which either accessor does nothing
// but the bit copy; any other call goes to the accessor in the table.
RValue* DS_GridSetPointerForm(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                              RValue** args)
{
    // The count a compiled call has (four here, three for the get form): it is then known on the
    // way out, which leaves its register free.
    if (argc != 4) [[unlikely]]
        return GridSetPointerFormAny(self, other, result, argc, index, args);
    // Each argument is read once, in turn, into what the store needs of it (its kind, and its real
    // or bits in a vector register), so that the form keeps few general registers besides the
    // call's own.
    uint32_t kinds = args[1]->kind;
    const double x = args[1]->val;
    kinds |= args[2]->kind;
    const double y = args[2]->val;
    kinds |= args[3]->kind;
    const GridValueBits value = GridValueBits_Of(args[3]);
    if (!GridFormsOneTest(args[0], kinds, result)) [[unlikely]]
        return GridSetPointerFormAny(self, other, result, 4, index, args);
    return GridSetLastCell(self, other, result, 4, index, args, x, y, value);
}

RValue* DS_GridGetPointerForm(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                              RValue** args)
{
    if (argc != 3) [[unlikely]]
        return GridGetPointerFormAny(self, other, result, argc, index, args);
    uint32_t kinds = args[1]->kind;
    const double x = args[1]->val;
    kinds |= args[2]->kind;
    const double y = args[2]->val;
    if (!GridFormsOneTest(args[0], kinds, result)) [[unlikely]]
        return GridGetPointerFormAny(self, other, result, 3, index, args);
    return GridGetLastCell(self, other, result, 3, index, args, x, y);
}

void DS_SetGridPointerForms()
{
    Code_Function_SetPointerForm("ds_grid_set", DS_GridSetPointerForm);
    Code_Function_SetPointerForm("ds_grid_get", DS_GridGetPointerForm);
}

void DS_RegisterGridFunctions()
{
    Code_Function_Add("ds_grid_create", F_DsGridCreate, 2);
    Code_Function_Add("ds_grid_destroy", F_DsGridDestroy, 1);
    Code_Function_Add("ds_grid_copy", F_DsGridCopy, 2);
    Code_Function_Add("ds_grid_resize", F_DsGridResize, 3);
    Code_Function_Add("ds_grid_width", F_DsGridWidth, 1);
    Code_Function_Add("ds_grid_height", F_DsGridHeight, 1);
    Code_Function_Add("ds_grid_clear", F_DsGridClear, 2);
    Code_Function_Add("ds_grid_set", F_DsGridSet, 4);
    Code_Function_Add("ds_grid_set_pre", F_DsGridSetPre, 4);
    Code_Function_Add("ds_grid_set_post", F_DsGridSetPost, 4);
    Code_Function_Add("ds_grid_add", F_DsGridCellOp<eDsGridOp_Add>, 4);
    Code_Function_Add("ds_grid_multiply", F_DsGridCellOp<eDsGridOp_Multiply>, 4);
    Code_Function_Add("ds_grid_set_region", F_DsGridRegionOp<eDsGridOp_Set>, 6);
    Code_Function_Add("ds_grid_add_region", F_DsGridRegionOp<eDsGridOp_Add>, 6);
    Code_Function_Add("ds_grid_multiply_region", F_DsGridRegionOp<eDsGridOp_Multiply>, 6);
    Code_Function_Add("ds_grid_set_disk", F_DsGridDiskOp<eDsGridOp_Set>, 5);
    Code_Function_Add("ds_grid_add_disk", F_DsGridDiskOp<eDsGridOp_Add>, 5);
    Code_Function_Add("ds_grid_multiply_disk", F_DsGridDiskOp<eDsGridOp_Multiply>, 5);
    Code_Function_Add("ds_grid_set_grid_region", F_DsGridGridRegionOp<eDsGridOp_Set>, 8);
    Code_Function_Add("ds_grid_add_grid_region", F_DsGridGridRegionOp<eDsGridOp_Add>, 8);
    Code_Function_Add("ds_grid_multiply_grid_region", F_DsGridGridRegionOp<eDsGridOp_Multiply>, 8);
    Code_Function_Add("ds_grid_get", F_DsGridGet, 3);
    Code_Function_Add("ds_grid_get_sum", F_DsGridRectangle<&CDsGrid::GetSum>, 5);
    Code_Function_Add("ds_grid_get_max", F_DsGridRectangle<&CDsGrid::GetMax>, 5);
    Code_Function_Add("ds_grid_get_min", F_DsGridRectangle<&CDsGrid::GetMin>, 5);
    Code_Function_Add("ds_grid_get_mean", F_DsGridRectangle<&CDsGrid::GetMean>, 5);
    Code_Function_Add("ds_grid_get_disk_sum", F_DsGridDisk<&CDsGrid::GetDiskSum>, 4);
    Code_Function_Add("ds_grid_get_disk_max", F_DsGridDisk<&CDsGrid::GetDiskMax>, 4);
    Code_Function_Add("ds_grid_get_disk_min", F_DsGridDisk<&CDsGrid::GetDiskMin>, 4);
    Code_Function_Add("ds_grid_get_disk_mean", F_DsGridDisk<&CDsGrid::GetDiskMean>, 4);
    Code_Function_Add("ds_grid_value_exists", F_DsGridRectangleSearch<&CDsGrid::ValueExists>, 6);
    Code_Function_Add("ds_grid_value_x", F_DsGridRectangleSearch<&CDsGrid::ValueX>, 6);
    Code_Function_Add("ds_grid_value_y", F_DsGridRectangleSearch<&CDsGrid::ValueY>, 6);
    Code_Function_Add("ds_grid_value_disk_exists", F_DsGridDiskSearch<&CDsGrid::ValueDiskExists>, 5);
    Code_Function_Add("ds_grid_value_disk_x", F_DsGridDiskSearch<&CDsGrid::ValueDiskX>, 5);
    Code_Function_Add("ds_grid_value_disk_y", F_DsGridDiskSearch<&CDsGrid::ValueDiskY>, 5);
    Code_Function_Add("ds_grid_shuffle", F_DsGridShuffle, 1);
    Code_Function_Add("ds_grid_write", F_DsGridWrite, 1);
    Code_Function_Add("ds_grid_read", F_DsGridRead, 2);
    Code_Function_Add("ds_grid_sort", F_DsGridSort, 3);
    Code_Function_Add("ds_grid_to_mp_grid", F_DsGridToMpGrid, -1);
    DS_SetGridPointerForms();
}

RValue* DsGrid_Create(RValue* result, int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
    {
        KQError("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
        *result = RValue::MakeRef(DS_TYPE_GRID, -1);
        return result;
    }
    const int32_t slot = DsTable_Alloc(&g_DsGridTable);
    if (slot < 0) return result;
    g_DsGridTable.items[slot] = new CDsGrid(width, height);
    *result = RValue::MakeRef(DS_TYPE_GRID, slot);
    return result;
}

void DsGrid_SetCellSlow(int32_t index, int32_t x, int32_t y, const RValue* value)
{
    CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    if (grid != nullptr && grid->Contains(x, y))
    {
        grid->SetCell(x, y, value);
        return;
    }
    if (!g_DSGridCheck) return;
    if (grid == nullptr)
        KQError("Data structure with index does not exist.");
    else
        grid->CellOp(index, eDsGridOp_Set, x, y, value);
}

void DsGrid_SetPlainCellSlow(int32_t index, int32_t x, int32_t y, int64_t payload, uint32_t flags, uint32_t kind)
{
    // A copy of the caller's value; it owns nothing, so it takes and releases no reference.
    RValue value;
    value.v64 = payload;
    value.flags = flags;
    value.kind = kind;
    DsGrid_SetCellSlow(index, x, y, &value);
}

RValue* DsGrid_GetCellSlow(RValue* result, int32_t index, int32_t x, int32_t y)
{
    const CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    if (grid != nullptr && grid->Contains(x, y))
    {
        *result = *grid->Cell(x, y);
        return result;
    }
    result->Clear();
    if (!g_DSGridCheck) return result;
    if (grid == nullptr)
        KQError("Data structure with index does not exist.");
    else
        ReportReadOutside(index, grid, x, y);
    return result;
}
