// The gpu_* built-ins of the "3D.." family: single render and sampler states, the state stack, the
// whole state as a ds_map and back, scissor, 2-D depth and sprite culling; draw_flush and
// draw_texture_flush. Setters only write the render state manager; GL sees the values when the
// batch next flushes. Texture stages are 0..7 everywhere: any other stage is ignored.
#include "Function/Function_3D.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Remote.h"
#include "Runner/Runner_Load.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
// The render and sampler setters and getters below reach the manager through this accessor, so
// they share one state block with the renderer's own code. Depth, sprite culling and the scissor
// rectangle go through the GR_ functions instead.
RenderStateManager& GpuStates()
{
    return g_RenderStateManager;
}

// Reinterprets the bits rather than converting the number, because the manager stores its states
// as 32-bit words: 0x3F800000 comes back as 1.0. memcpy does this without breaking the aliasing
// rules, as a pointer cast would.
float GpuFloatOfBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The inverse of GpuFloatOfBits, for states that hold a float: 0.5 is stored as the word
// 0x3F000000. A state written through here must be read through GpuFloatOfBits, or the script
// would see 1056964608.
uint32_t GpuBitsOfFloat(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A script number as a state word: its low 32 bits, so 4294967295 is all ones again.
uint32_t GpuWordOf(const RValue* value)
{
    // Going through 64 bits keeps values above the signed 32-bit range, and the narrowing is
    // modulo 2^32, so -1 gives 0xFFFFFFFF as well.
    return static_cast<uint32_t>(RValue_ToInt64(value));
}

// Must hold before a script's stage number is cast to unsigned for the manager: a stage of -1
// would otherwise turn into 4294967295.
bool GpuStageValid(int32_t stage)
{
    return stage >= 0 && stage < RENDERSTATE_STAGE_COUNT;
}

// Script blend equations (1 add, 2 max, 3 reverse subtract, 4 min, 5 subtract) to the manager's
// (0 add, 1 reverse subtract, 2 subtract, 3 min, 4 max) and back.
uint32_t GpuEquationFromScript(int32_t script)
{
    // Script 1 and numbers outside 1 to 5 share the default, so an unknown equation becomes add
    // and no error is raised.
    switch (script)
    {
        case 2:
            return 4;
        case 3:
            return 1;
        case 4:
            return 3;
        case 5:
            return 2;
        default:
            return 0;
    }
}

// Undoes GpuEquationFromScript for the five known equations: script 3 is stored as 1 and read back
// as 3. A script value of 9 is stored as 0 and therefore reads back as 1. A new equation needs a
// case in both switches.
int32_t GpuEquationToScript(uint32_t manager)
{
    // Manager 0 has no case of its own and takes the default, as does a word above 4.
    switch (manager)
    {
        case 1:
            return 3;
        case 2:
            return 5;
        case 3:
            return 4;
        case 4:
            return 2;
        default:
            return 1;
    }
}

// The values of a setter that takes either `n` arguments or one array: each read as an integer or
// a float from the argument block or from the array's elements.
class GpuFnValues
{
  public:
    // Keeps both pointers without taking ownership, so an object of this class must not outlive
    // the built-in call whose arguments it reads. A non-null array decides that the values come
    // from its elements.
    GpuFnValues(const RValue* args, const QFLArray* array) : m_args(args), m_array(array) {}
    double Real(int32_t i) const
    {
        // The index is not checked here. GpuFnReadValues has already made sure that there are
        // enough arguments or elements, so i must stay below the n that was passed to it.
        return m_array != nullptr ? RValue_ToReal(m_array->GetElement(i)) : KQGetReal(m_args, i);
    }
    uint32_t Word(int32_t i) const
    {
        // The two forms convert differently: an element keeps its low 32 bits by way of a 64-bit
        // integer, while an argument goes through the runtime's own 32-bit conversion.
        return m_array != nullptr ? GpuWordOf(m_array->GetElement(i)) : static_cast<uint32_t>(KQGetInt32(m_args, i));
    }

  private:
    // The argument block stays set in the array form too, but is not read while m_array is set.
    const RValue* m_args;
    // Null means the values were passed as separate arguments.
    const QFLArray* m_array;
};

// The values of a setter of `n` arguments or one array of `n` (at least `n` when `atLeast`);
// false after raising the count or the array message.
bool GpuFnReadValues(int32_t argc, const RValue* args, int32_t n, bool atLeast, const char* countMessage,
                     const char* arrayMessage, GpuFnValues* out)
{
    // The plain form is tested first, so n must not be 1: a lone array would then be taken as the
    // single plain value. The callers pass 2 or 4.
    if (argc == n)
    {
        *out = GpuFnValues(args, nullptr);
        // The argument types are not looked at here; the conversion happens when the caller reads
        // a value.
        return true;
    }
    // With the plain form ruled out, one argument is the sole count left that can be valid. No
    // arguments, or three where four are wanted, raise the count message.
    if (argc != 1)
    {
        KQError("%s", countMessage);
        return false;
    }
    // A single argument of another type leaves this null and raises the array message, not the
    // count message.
    const QFLArray* array = args[0].Kind() == VALUE_ARRAY ? args[0].pArray : nullptr;
    const int32_t length = array != nullptr ? array->GetLength() : -1;
    // For n = 2, an array of three passes with atLeast and its last element is ignored; without
    // atLeast the length has to match exactly.
    if (array == nullptr || (atLeast ? length < n : length != n))
    {
        KQError("%s", arrayMessage);
        return false;
    }
    *out = GpuFnValues(args, array);
    return true;
}

// --- render-state setters of one argument ---------------------------------------------------
enum class GpuValue
{
    // Stored as 0 or 1, whatever true value the script passed.
    Truth,
    // Stored as the 32-bit pattern of the number, with no range check.
    Integer,
    // Accepted from 1 to 8, else an error is raised and the state stays as it was.
    CompareFunc,
    // The same 1 to 8 range as CompareFunc, kept apart because the error text differs.
    StencilOp,
};

// One row describes one setter completely, so a further setter of one argument needs just a new
// row in the table; its function and its registration follow from the row's index.
struct GpuRenderSetter
{
    const char* name;
    uint32_t state;
    // Chooses how the argument is converted and checked before it is stored.
    GpuValue value;
    // Raised when the argument count is not 1. It is passed as data to a "%s" format, so a percent
    // sign in it would do no harm.
    const char* countMessage;
};

// The value kind decides what a script may pass: gpu_set_stencil_func refuses numbers outside 1 to
// 8, while gpu_set_zfunc and gpu_set_cullmode are plain integers and store what they get.
constexpr GpuRenderSetter kGpuRenderSetters[] = {
    {"gpu_set_stencil_enable", RS_STENCILENABLE, GpuValue::Truth,
     "gpu_set_stencil_enable() - should be passed a single parameter"},
    {"gpu_set_stencil_func", RS_STENCILFUNC, GpuValue::CompareFunc,
     "gpu_set_stencil_func() - should be given a single parameter"},
    {"gpu_set_stencil_ref", RS_STENCILREF, GpuValue::Integer, "gpu_set_stencil_ref() - should be given a single parameter"},
    {"gpu_set_stencil_read_mask", RS_STENCILREADMASK, GpuValue::Integer,
     "gpu_set_stencil_read_mask() - should be given a single parameter"},
    {"gpu_set_stencil_write_mask", RS_STENCILWRITEMASK, GpuValue::Integer,
     "gpu_set_stencil_write_mask() - should be given a single parameter"},
    {"gpu_set_stencil_fail", RS_STENCILFAIL, GpuValue::StencilOp,
     "gpu_set_stencil_fail() - should be passed a single parameter"},
    {"gpu_set_stencil_depth_fail", RS_STENCILZFAIL, GpuValue::StencilOp,
     "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
    {"gpu_set_stencil_pass", RS_STENCILPASS, GpuValue::StencilOp,
     "gpu_set_stencil_pass() - should be passed a single parameter"},
    {"gpu_set_blendenable", RS_BLENDENABLE, GpuValue::Integer,
     "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
    {"gpu_set_ztestenable", RS_ZTESTENABLE, GpuValue::Integer,
     "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {"gpu_set_zfunc", RS_ZFUNC, GpuValue::Integer, "gpu_set_zfunc() - should be passed a single parameter"},
    {"gpu_set_zwriteenable", RS_ZWRITEENABLE, GpuValue::Truth,
     "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
    {"gpu_set_cullmode", RS_CULLMODE, GpuValue::Integer, "gpu_set_cullmode() - should be passed a single parameter"},
    {"gpu_set_alphatestenable", RS_ALPHATESTENABLE, GpuValue::Truth,
     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {"gpu_set_alphatestref", RS_ALPHATESTREF, GpuValue::Integer,
     "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
};

// A registered built-in has no parameter that could name its table row, so the row index is a
// template argument and each row gets a function of its own.
template <size_t I> void F_GpuSetRenderState(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const GpuRenderSetter& setter = kGpuRenderSetters[I];
    // Written before anything can fail, so the script gets -1 from a good call and from a refused
    // one alike.
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("%s", setter.countMessage);
        return;
    }
    uint32_t value;
    if (setter.value == GpuValue::Truth)
        value = KQGetBool(args, 0) ? 1 : 0;
    else
    {
        const int32_t number = KQGetInt32(args, 0);
        // Checked on the signed number, before the cast below, so that 0 and negative numbers are
        // caught along with 9 and above.
        if ((setter.value == GpuValue::CompareFunc || setter.value == GpuValue::StencilOp) &&
            (number < 1 || number > 8))
        {
            KQError(setter.value == GpuValue::CompareFunc
                        ? "Invalid argument cmp_func - should be one of the cmpfunc_* constants"
                        : "Invalid argument stencil_op - should be one of the stencilop_* constants");
            return;
        }
        // A negative integer wraps: a stencil reference of -1 is stored as 0xFFFFFFFF, and
        // gpu_get_stencil_ref returns 4294967295.
        value = static_cast<uint32_t>(number);
    }
    GpuStates().SetRenderState(setter.state, value);
}

// Takes (enable, color, start, end) or one array of exactly these four, which is also the shape
// gpu_get_fog returns, so a saved array can be handed straight back.
void F_GpuSetFog(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    GpuFnValues v(args, nullptr);
    if (!GpuFnReadValues(argc, args, 4, false,
                         "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                         "gpu_set_fog() - invalid array (must be 4 values)", &v))
        return;
    const uint32_t enable = v.Word(0);
    GpuStates().SetRenderState(RS_FOGENABLE, enable);
    // Switching fog off leaves the stored colour and range as they were, so the other three values
    // are ignored here, though the count check above still demands them.
    if (enable == 0) return;
    // The top byte is forced to 255: a colour of 255 is stored as 0xFF0000FF, and gpu_get_fog
    // reports it as 4278190335.
    GpuStates().SetRenderState(RS_FOGCOLOR, v.Word(1) | 0xFF000000u);
    // The distances are narrowed to float and stored as bit patterns, which is why F_GpuGetFog and
    // the "fogstart" and "fogend" map keys decode them as floats.
    GpuStates().SetRenderState(RS_FOGSTART, GpuBitsOfFloat(static_cast<float>(v.Real(2))));
    GpuStates().SetRenderState(RS_FOGEND, GpuBitsOfFloat(static_cast<float>(v.Real(3))));
}

void F_GpuSetBlendMode(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    // A row holds the source factor, the destination factor and the blend equation in the
    // manager's numbering. Mode 4 is {2, 2, 3}, so its equation is min, and gpu_get_blendequation
    // then returns 4, the script's number for min.
    static constexpr uint32_t kModes[6][3] = {{5, 6, 0}, {5, 2, 0}, {5, 4, 0}, {1, 4, 0}, {2, 2, 3}, {5, 2, 2}};
    const int32_t mode = KQGetInt32(args, 0);
    // A mode outside 0 to 5 falls back to row 0 without an error; the range test has to come
    // before the indexing.
    const uint32_t* m = kModes[mode >= 0 && mode < 6 ? mode : 0];
    RenderStateManager& s = GpuStates();
    s.SetRenderState(RS_SRCBLEND, m[0]);
    s.SetRenderState(RS_DESTBLEND, m[1]);
    s.SetRenderState(RS_BLENDOP, m[2]);
    // The alpha states repeat the colour states, so that a getter comparing the two sees them
    // equal, and values left by an earlier separate-alpha call do not linger.
    s.SetRenderState(RS_SRCBLENDALPHA, m[0]);
    s.SetRenderState(RS_DESTBLENDALPHA, m[1]);
    s.SetRenderState(RS_BLENDOPALPHA, m[2]);
    s.SetRenderState(RS_SEPALPHAENABLE, 0);
}

// Sets the two factors for colour and alpha together and leaves the equation alone: after
// gpu_set_blendmode(4), the min equation is still in force.
void F_GpuSetBlendModeExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    GpuFnValues v(args, nullptr);
    if (argc == 0 || argc > 2)
    {
        KQError("gpu_set_blendmode_ext() - should be passed two parameters");
        return;
    }
    // An array may be longer than two here, unlike in the setters of four values; the extra
    // elements are ignored.
    if (!GpuFnReadValues(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                         "gpu_set_blendmode_ext() - invalid array (must be 2 values)", &v))
        return;
    RenderStateManager& s = GpuStates();
    s.SetRenderState(RS_SRCBLEND, v.Word(0));
    s.SetRenderState(RS_SRCBLENDALPHA, v.Word(0));
    s.SetRenderState(RS_DESTBLEND, v.Word(1));
    s.SetRenderState(RS_DESTBLENDALPHA, v.Word(1));
    // Ends separate alpha blending that an earlier _sepalpha call may have switched on.
    s.SetRenderState(RS_SEPALPHAENABLE, 0);
}

// The values come in the order colour source, colour destination, alpha source, alpha destination,
// and the matching getter returns them in the same order. The equations are not touched.
void F_GpuSetBlendModeExtSepAlpha(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    GpuFnValues v(args, nullptr);
    if (!GpuFnReadValues(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                         "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", &v))
        return;
    RenderStateManager& s = GpuStates();
    s.SetRenderState(RS_SRCBLEND, v.Word(0));
    s.SetRenderState(RS_DESTBLEND, v.Word(1));
    s.SetRenderState(RS_SRCBLENDALPHA, v.Word(2));
    s.SetRenderState(RS_DESTBLENDALPHA, v.Word(3));
    // Besides this setter, gpu_set_blendequation_sepalpha and a "sepalphaenable" entry given to
    // gpu_set_state can turn the flag on.
    s.SetRenderState(RS_SEPALPHAENABLE, 1);
}

// Applies one equation to colour and alpha and leaves the four blend factors as they are. A number
// outside 1 to 5 sets add.
void F_GpuSetBlendEquation(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("gpu_set_blendequation() - should be passed a single parameter");
        return;
    }
    // Converted once, before the first write, so that both states get the same manager number.
    const uint32_t equation = GpuEquationFromScript(KQGetInt32(args, 0));
    GpuStates().SetRenderState(RS_BLENDOP, equation);
    GpuStates().SetRenderState(RS_BLENDOPALPHA, equation);
    GpuStates().SetRenderState(RS_SEPALPHAENABLE, 0);
}

// Colour equation first, alpha equation second, each translated on its own: (1, 4) stores 0 and 3.
// The flag set at the end is the one the single-equation setter clears.
void F_GpuSetBlendEquationSepAlpha(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc != 2)
    {
        KQError("gpu_set_blendequation() - should be passed two parameters");
        return;
    }
    GpuStates().SetRenderState(RS_BLENDOP, GpuEquationFromScript(KQGetInt32(args, 0)));
    GpuStates().SetRenderState(RS_BLENDOPALPHA, GpuEquationFromScript(KQGetInt32(args, 1)));
    GpuStates().SetRenderState(RS_SEPALPHAENABLE, 1);
}

// Packs four flags into one word, the first argument in bit 0 and the fourth in bit 3: (1, 0, 1,
// 1) gives 1 + 4 + 8 = 13. F_GpuGetColourWriteEnable unpacks the same bits.
void F_GpuSetColourWriteEnable(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    GpuFnValues v(args, nullptr);
    if (!GpuFnReadValues(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                         "gpu_set_colourwriteenable() - invalid array (must be 4 values)", &v))
        return;
    uint32_t mask = 0;
    // Any non-zero word counts as on, so the flags need not be exactly 1.
    for (int32_t i = 0; i < 4; ++i)
        if (v.Word(i) != 0) mask |= 1u << i;
    GpuStates().SetRenderState(RS_COLORWRITEENABLE, mask);
}

// --- sampler-state setters ---------------------------------------------------------------------
enum class GpuSampler
{
    Linear,   // states 0 and 1: 1 when true
    Repeat,   // states 2 and 3: 0 (repeat) when true, 1 (clamp)
    Integer,
    Float,
    Aniso,    // 1..16, else only logged
};

// One row yields up to four built-ins: the plain form, which writes all eight stages, and the _ext
// form, which takes a stage first, each under one or two spellings.
struct GpuSamplerSetter
{
    // The second entry is null where there is one spelling, and registration skips nulls.
    const char* names[2]; // the plain form (one or two names)
    const char* extNames[2];
    // For Linear and Repeat this is the first of two neighbouring states, and the one numbered
    // after it is written as well.
    uint32_t state;
    // Settles the conversion, and also whether one state or a pair is written.
    GpuSampler value;
    const char* countMessage;
    const char* extCountMessage;
};

// The filter and repeat rows rely on the minification filter following SS_MAGFILTER and the second
// address state following SS_ADDRESSU. Renumbering those constants would send the second write to
// a different state.
constexpr GpuSamplerSetter kGpuSamplerSetters[] = {
    {{"gpu_set_texfilter", "gpu_set_tex_filter"}, {"gpu_set_texfilter_ext", "gpu_set_tex_filter_ext"}, SS_MAGFILTER,
     GpuSampler::Linear, "gpu_set_texfilter() - should be passed a single parameter",
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    {{"gpu_set_texrepeat", "gpu_set_tex_repeat"}, {"gpu_set_texrepeat_ext", "gpu_set_tex_repeat_ext"}, SS_ADDRESSU,
     GpuSampler::Repeat, "gpu_set_texrepeat() - should be passed a single parameter",
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    {{"gpu_set_tex_mip_filter", nullptr}, {"gpu_set_tex_mip_filter_ext", nullptr}, SS_MIPFILTER, GpuSampler::Integer,
     "gpu_set_texmipfilter() - should be passed a single parameter",
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
    {{"gpu_set_tex_mip_bias", nullptr}, {"gpu_set_tex_mip_bias_ext", nullptr}, SS_MIPBIAS, GpuSampler::Float,
     "gpu_set_texmipbias() - should be passed a single parameter",
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    {{"gpu_set_tex_min_mip", nullptr}, {"gpu_set_tex_min_mip_ext", nullptr}, SS_MINMIP, GpuSampler::Float,
     "gpu_set_texminmip() - should be passed a single parameter",
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
    {{"gpu_set_tex_max_mip", nullptr}, {"gpu_set_tex_max_mip_ext", nullptr}, SS_MAXMIP, GpuSampler::Float,
     "gpu_set_texmaxmip() - should be passed a single parameter",
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
    {{"gpu_set_tex_max_aniso", nullptr}, {"gpu_set_tex_max_aniso_ext", nullptr}, SS_MAXANISO, GpuSampler::Aniso,
     "gpu_set_texmaxaniso() - should be passed a single parameter",
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
    {{"gpu_set_tex_mip_enable", nullptr}, {"gpu_set_tex_mip_enable_ext", nullptr}, SS_MIPENABLE, GpuSampler::Integer,
     "gpu_set_texmipenable() - should be passed a single parameter",
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
};

// Stage -1: all eight. False when the value is refused (an anisotropy outside 1..16, logged).
bool GpuFnSetSampler(const GpuSamplerSetter& setter, int32_t stage, const RValue* args, int32_t valueArg)
{
    // Converted once before the loop, so the eight stages receive the same word and a refused
    // value has changed none of them.
    uint32_t value;
    switch (setter.value)
    {
        case GpuSampler::Linear:
            value = KQGetBool(args, valueArg) ? 1 : 0;
            break;
        case GpuSampler::Repeat:
            // Inverted on purpose of the state's meaning: true stores 0 for repeat, false stores 1
            // for clamp. GpuSamplerRead::IsZero turns it back for the getter.
            value = KQGetBool(args, valueArg) ? 0 : 1;
            break;
        case GpuSampler::Float:
            // Stored as a bit pattern, to be read through GpuSamplerRead::Float or a map key
            // marked as float.
            value = GpuBitsOfFloat(KQGetFloat(args, valueArg));
            break;
        case GpuSampler::Aniso:
        {
            const int32_t aniso = KQGetInt32(args, valueArg);
            // An anisotropy of 0 or 17 is written to the console instead of raising a script
            // error, so the game carries on with the old value.
            if (aniso < 1 || aniso > 16)
            {
                g_ConsoleOutput.Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
                return false;
            }
            value = static_cast<uint32_t>(aniso);
            break;
        }
        default:
            value = static_cast<uint32_t>(KQGetInt32(args, valueArg));
            break;
    }
    const bool pair = setter.value == GpuSampler::Linear || setter.value == GpuSampler::Repeat;
    // A negative stage widens the range to 0 through 7; stage 3 gives a loop from 3 to 3. The
    // upper limit is not tested here, so the caller has to check a script's stage first.
    const int32_t first = stage < 0 ? 0 : stage, last = stage < 0 ? RENDERSTATE_STAGE_COUNT - 1 : stage;
    for (int32_t s = first; s <= last; ++s)
    {
        GpuStates().SetSamplerState(static_cast<uint32_t>(s), setter.state, value);
        // Keeps magnification with minification, and the two address directions, in step.
        if (pair) GpuStates().SetSamplerState(static_cast<uint32_t>(s), setter.state + 1, value);
    }
    return true;
}

// The plain form passes stage -1 to cover all eight stages, while the plain getter reports stage 0
// alone.
template <size_t I> void F_GpuSetSampler(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const GpuSamplerSetter& setter = kGpuSamplerSetters[I];
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("%s", setter.countMessage);
        return;
    }
    GpuFnSetSampler(setter, -1, args, 0);
}

// Takes (stage, value), so the value is argument 1 here and argument 0 in the plain form;
// GpuFnSetSampler is told which through its last parameter.
template <size_t I> void F_GpuSetSamplerExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const GpuSamplerSetter& setter = kGpuSamplerSetters[I];
    result->SetReal(-1);
    if (argc != 2)
    {
        KQError("%s", setter.extCountMessage);
        return;
    }
    const int32_t stage = KQGetInt32(args, 0);
    if (setter.value == GpuSampler::Aniso)
    {
        // The value is checked before the stage.
        const int32_t aniso = KQGetInt32(args, 1);
        // So an anisotropy of 20 on stage 9 is logged, while 4 on stage 9 is dropped in silence by
        // the stage test below.
        if (aniso < 1 || aniso > 16)
        {
            g_ConsoleOutput.Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
            return;
        }
    }
    // This has to stand before the call, since GpuFnSetSampler reads a negative stage as all
    // stages: a script's stage of -3 would otherwise change all eight.
    if (!GpuStageValid(stage)) return;
    GpuFnSetSampler(setter, stage, args, 1);
}

// --- getters -------------------------------------------------------------------------------------
struct GpuRenderGetter
{
    // The script-visible name, passed to registration unchanged.
    const char* name;
    // Passed to GetRenderState as it is; the rows here name states that hold whole numbers, not
    // float bits.
    uint32_t state;
    bool truth; // the state is not 0; else the state as an unsigned number
    // Raised when the script passes an argument, after the result has been set to 0.
    const char* message;
};

// Each group of getters raises one text, the group's first name in it.
constexpr GpuRenderGetter kGpuRenderGetters[] = {
    {"gpu_get_stencil_enable", RS_STENCILENABLE, true, "gpu_get_stencil_enable() - shouldn't take any arguments"},
    {"gpu_get_stencil_func", RS_STENCILFUNC, false, "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_ref", RS_STENCILREF, false, "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_read_mask", RS_STENCILREADMASK, false,
     "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_write_mask", RS_STENCILWRITEMASK, false,
     "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_fail", RS_STENCILFAIL, false, "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_depth_fail", RS_STENCILZFAIL, false,
     "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_pass", RS_STENCILPASS, false, "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_blendenable", RS_BLENDENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_ztestenable", RS_ZTESTENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_zwriteenable", RS_ZWRITEENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_alphatestenable", RS_ALPHATESTENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_zfunc", RS_ZFUNC, false, "gpu_get_zfunc() - shouldn't take any arguments"},
    {"gpu_get_cullmode", RS_CULLMODE, false, "gpu_get_zfunc() - shouldn't take any arguments"},
    {"gpu_get_alphatestref", RS_ALPHATESTREF, false, "gpu_get_zfunc() - shouldn't take any arguments"},
};
// The blend-factor getters come later in the family's order.
constexpr GpuRenderGetter kGpuBlendGetters[] = {
    {"gpu_get_blendmode_src", RS_SRCBLEND, false, "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_dest", RS_DESTBLEND, false, "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_srcalpha", RS_SRCBLENDALPHA, false,
     "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_destalpha", RS_DESTBLENDALPHA, false,
     "gpu_get_blendmode_src() - shouldn't take any arguments"},
};

// True when the call has no argument; else the message, with the default already in the result.
bool GpuFnNoArguments(RValue* result, double fallback, int32_t argc, const char* message)
{
    // Callers that return early leave this value as the script's result, so the fallback serves
    // both for a wrong call and for a state they cannot name.
    result->SetReal(fallback);
    if (argc == 0) return true;
    KQError("%s", message);
    return false;
}

// Shared by the two getter tables. A truth getter reduces the word to 0 or 1, so a blend enable
// stored as 5 reads as 1.
void GpuFnRenderGetter(const GpuRenderGetter& getter, RValue* result, int32_t argc)
{
    if (!GpuFnNoArguments(result, 0, argc, getter.message)) return;
    const uint32_t value = GpuStates().GetRenderState(getter.state);
    // The word is widened as unsigned, so a mask of all ones reads as 4294967295 and not as -1.
    result->SetReal(getter.truth ? (value != 0 ? 1 : 0) : static_cast<double>(value));
}

// As with the setters, the template argument ties the function to its row of the table.
template <size_t I> void F_GpuGetRenderState(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    GpuFnRenderGetter(kGpuRenderGetters[I], result, argc);
}

// The same as F_GpuGetRenderState over the second table; the tables are separate so that other
// getters can be registered between them.
template <size_t I> void F_GpuGetBlendFactor(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    GpuFnRenderGetter(kGpuBlendGetters[I], result, argc);
}

// The depth is not a state of the manager, and the map built by gpu_get_state has no entry for it.
void F_GpuGetDepth(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (GpuFnNoArguments(result, 0, argc, "gpu_get_depth() - shouldn't take any arguments"))
        result->SetReal(GR_GetDepth());
}

// The renderer keeps the flag as "culling off", so it is inverted here and again in the setter; a
// change to one needs the same change in the other.
void F_GpuGetSpriteCull(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (GpuFnNoArguments(result, 0, argc, "gpu_get_sprite_cull() - shouldn't take any arguments"))
        result->SetReal(GR_GetSpriteCullOff() ? 0 : 1);
}

// Builds a new array of enable, colour, start and end. The argument count is not checked, so
// surplus arguments are ignored.
void F_GpuGetFog(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    const RenderStateManager& s = GpuStates();
    // The enable word is reduced to 0 or 1, and the last two words are decoded from float bits.
    Array_CreateFromReals(result, 4, s.GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0,
                          static_cast<double>(s.GetRenderState(RS_FOGCOLOR)),
                          static_cast<double>(GpuFloatOfBits(s.GetRenderState(RS_FOGSTART))),
                          static_cast<double>(GpuFloatOfBits(s.GetRenderState(RS_FOGEND))));
}

// Works backwards from the stored factors to a mode number, as the mode itself is not kept. The
// result stays -1 when no pair matches.
void F_GpuGetBlendMode(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!GpuFnNoArguments(result, -1, argc, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    const RenderStateManager& s = GpuStates();
    const uint32_t src = s.GetRenderState(RS_SRCBLEND), dest = s.GetRenderState(RS_DESTBLEND);
    // One mode number cannot describe alpha factors that differ from the colour factors, so such a
    // state reports -1.
    if (src != s.GetRenderState(RS_SRCBLENDALPHA) || dest != s.GetRenderState(RS_DESTBLENDALPHA)) return;
    // The four factor pairs are all different, so at most one of these tests succeeds; they repeat
    // the first two columns of rows 0 to 3 in F_GpuSetBlendMode.
    if (src == 5 && dest == 6) result->SetReal(0);
    if (src == 5 && dest == 2) result->SetReal(1);
    if (src == 5 && dest == 4) result->SetReal(2);
    if (src == 1 && dest == 4) result->SetReal(3);
}

// Returns the colour factors as an array that gpu_set_blendmode_ext accepts. The alpha factors are
// not reported here, even when they differ.
void F_GpuGetBlendModeExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!GpuFnNoArguments(result, -1, argc, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
    Array_CreateFromReals(result, 2, static_cast<double>(GpuStates().GetRenderState(RS_SRCBLEND)),
                          static_cast<double>(GpuStates().GetRenderState(RS_DESTBLEND)));
}

// Reads the stored alpha factors whether or not separate alpha is switched on.
void F_GpuGetBlendModeExtSepAlpha(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!GpuFnNoArguments(result, -1, argc, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"))
        return;
    const RenderStateManager& s = GpuStates();
    Array_CreateFromReals(result, 4, static_cast<double>(s.GetRenderState(RS_SRCBLEND)),
                          static_cast<double>(s.GetRenderState(RS_DESTBLEND)),
                          static_cast<double>(s.GetRenderState(RS_SRCBLENDALPHA)),
                          static_cast<double>(s.GetRenderState(RS_DESTBLENDALPHA)));
}

// Reports the colour equation in the script's numbering; the alpha equation is available from the
// _sepalpha form.
void F_GpuGetBlendEquation(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (GpuFnNoArguments(result, 0, argc, "gpu_get_blendequation() - shouldn't take any arguments"))
        result->SetReal(GpuEquationToScript(GpuStates().GetRenderState(RS_BLENDOP)));
}

// Colour equation first, then alpha, each translated on its own, in the order in which the
// matching setter takes them.
void F_GpuGetBlendEquationSepAlpha(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!GpuFnNoArguments(result, -1, argc, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"))
        return;
    Array_CreateFromReals(result, 2, static_cast<double>(GpuEquationToScript(GpuStates().GetRenderState(RS_BLENDOP))),
                          static_cast<double>(GpuEquationToScript(GpuStates().GetRenderState(RS_BLENDOPALPHA))));
}

// Serves both spellings of the name. Bits 0 to 3 become four numbers of 0 or 1: a mask of 13 gives
// 1, 0, 1, 1, which the setter accepts as an array.
void F_GpuGetColourWriteEnable(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    if (!GpuFnNoArguments(result, 0, argc, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    const uint32_t mask = GpuStates().GetRenderState(RS_COLORWRITEENABLE);
    Array_CreateFromReals(result, 4, (mask & 1) != 0 ? 1.0 : 0.0, (mask & 2) != 0 ? 1.0 : 0.0,
                          (mask & 4) != 0 ? 1.0 : 0.0, (mask & 8) != 0 ? 1.0 : 0.0);
}

enum class GpuSamplerRead
{
    // A word other than 1 reads as false.
    IsOne,  // filter: state 0 is 1
    // Mirrors GpuSampler::Repeat, where true is stored as 0.
    IsZero, // repeat: state 2 is 0
    // The stored word as an unsigned number.
    Word,
    // The stored bits decoded as a float.
    Float,
};

// The reading side of GpuSamplerSetter: the plain names read stage 0 and the _ext names take a
// stage.
struct GpuSamplerGetter
{
    const char* names[2];
    const char* extNames[2];
    // A single state even for filter and repeat: the first of the pair stands for both, since the
    // setters write the two alike.
    uint32_t state;
    GpuSamplerRead read;
    // The result for a wrong argument count and, in the _ext form, for a stage outside 0 to 7.
    double fallback;
    const char* message;
    const char* extMessage;
};

// Each read kind has to undo the value kind of the setter row for the same state, for instance
// Float with Float and IsZero with Repeat.
constexpr GpuSamplerGetter kGpuSamplerGetters[] = {
    {{"gpu_get_texfilter", "gpu_get_tex_filter"}, {"gpu_get_texfilter_ext", "gpu_get_tex_filter_ext"}, SS_MAGFILTER,
     GpuSamplerRead::IsOne, 0, "gpu_get_texfilter() - shouldn't take any arguments",
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {{"gpu_get_texrepeat", "gpu_get_tex_repeat"}, {"gpu_get_texrepeat_ext", "gpu_get_tex_repeat_ext"}, SS_ADDRESSU,
     GpuSamplerRead::IsZero, 0, "gpu_get_texrepeat() - shouldn't take any arguments",
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {{"gpu_get_tex_mip_filter", nullptr}, {"gpu_get_tex_mip_filter_ext", nullptr}, SS_MIPFILTER, GpuSamplerRead::Word,
     -1, "gpu_get_texmipfilter() - shouldn't take any arguments",
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {{"gpu_get_tex_mip_bias", nullptr}, {"gpu_get_tex_mip_bias_ext", nullptr}, SS_MIPBIAS, GpuSamplerRead::Float, -1,
     "gpu_get_texmipbias() - shouldn't take any parameters",
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {{"gpu_get_tex_min_mip", nullptr}, {"gpu_get_tex_min_mip_ext", nullptr}, SS_MINMIP, GpuSamplerRead::Float, -1,
     "gpu_get_texminmip() - shouldn't take any parameters",
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {{"gpu_get_tex_max_mip", nullptr}, {"gpu_get_tex_max_mip_ext", nullptr}, SS_MAXMIP, GpuSamplerRead::Float, -1,
     "gpu_get_texmaxmip() - shouldn't take any parameters", "gpu_get_texmaxmip_ext() - should take stage index"},
    {{"gpu_get_tex_max_aniso", nullptr}, {"gpu_get_tex_max_aniso_ext", nullptr}, SS_MAXANISO, GpuSamplerRead::Word, -1,
     "gpu_get_texmaxaniso() - shouldn't take any parameters", "gpu_get_texmaxaniso_ext() - should take stage index"},
    {{"gpu_get_tex_mip_enable", nullptr}, {"gpu_get_tex_mip_enable_ext", nullptr}, SS_MIPENABLE, GpuSamplerRead::Word,
     -1, "gpu_get_texmipenable() - shouldn't take any parameters",
     "gpu_get_texmipenable_ext() - should take stage index"},
};

// The stage is cast without a check, so callers pass 0 or a stage that GpuStageValid has accepted.
double GpuFnSamplerValue(const GpuSamplerGetter& getter, int32_t stage)
{
    const uint32_t value = GpuStates().GetSamplerState(static_cast<uint32_t>(stage), getter.state);
    switch (getter.read)
    {
        case GpuSamplerRead::IsOne:
            return value == 1 ? 1 : 0;
        case GpuSamplerRead::IsZero:
            return value == 0 ? 1 : 0;
        case GpuSamplerRead::Float:
            return GpuFloatOfBits(value);
        default:
            return value;
    }
}

// Answers for stage 0 alone, so a value set through an _ext setter on stage 3 does not show here.
template <size_t I> void F_GpuGetSampler(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    const GpuSamplerGetter& getter = kGpuSamplerGetters[I];
    if (GpuFnNoArguments(result, getter.fallback, argc, getter.message))
        result->SetReal(GpuFnSamplerValue(getter, 0));
}

// A stage out of range raises nothing and returns the row's fallback, which is 0 for filter and
// repeat and -1 for the rest.
template <size_t I> void F_GpuGetSamplerExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const GpuSamplerGetter& getter = kGpuSamplerGetters[I];
    result->SetReal(getter.fallback);
    if (argc != 1)
    {
        KQError("%s", getter.extMessage);
        return;
    }
    const int32_t stage = KQGetInt32(args, 0);
    if (GpuStageValid(stage)) result->SetReal(GpuFnSamplerValue(getter, stage));
}

// --- other state built-ins -----------------------------------------------------------------------
void F_GpuSetSpriteCull(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("gpu_set_sprite_cull() - should be given a single parameter");
        return;
    }
    // Inverted because the renderer's flag means that culling is off: gpu_set_sprite_cull(true)
    // stores false.
    GR_SetSpriteCullOff(!KQGetBool(args, 0));
}

void F_GpuSetDepth(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)");
        return;
    }
    // The number is narrowed to float, so whole depths above 16777216 can lose their last digit:
    // 16777217 arrives as 16777216.
    GR_SetDepthUnclamped(static_cast<float>(KQGetReal(args, 0)));
}

// Takes no part in the result, which is left as the caller prepared it. Pushes and pops have to be
// paired by the script, as nothing here counts them.
void F_GpuPushState(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    GpuStates().PushStates();
}

void F_GpuPopState(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    GpuStates().PopStates(0);
}

// The ds_map form of the state: render states by key, sampler states by key and stage.
struct GpuStateKey
{
    // For a render state this is the whole map key; for a sampler state it is the part before the
    // stage digit.
    const char* key;
    uint32_t state;
    // True where the word holds a float's bits, so that the map shows the number itself: 0.5
    // instead of 1056964608.
    bool isFloat;
};

// These texts are the format of the map and serve for writing and reading alike. Renaming one
// means that maps a script has already stored no longer set that state.
constexpr GpuStateKey kGpuRenderStateKeys[] = {
    {"blendenable", RS_BLENDENABLE, false},      {"ztestenable", RS_ZTESTENABLE, false},
    {"zfunc", RS_ZFUNC, false},                  {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},          {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},             {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},            {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},          {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPALPHAENABLE, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false}, {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHATESTREF, false},    {"alphatestfunc", RS_ALPHATESTFUNC, false},
    {"stencilenable", RS_STENCILENABLE, false},  {"stencilfunc", RS_STENCILFUNC, false},
    {"stencilref", RS_STENCILREF, false},        {"stencilreadmask", RS_STENCILREADMASK, false},
    {"stencilwritemask", RS_STENCILWRITEMASK, false}, {"stencilfail", RS_STENCILFAIL, false},
    {"stencilzfail", RS_STENCILZFAIL, false},    {"stencilpass", RS_STENCILPASS, false},
};

// GpuApplyStateEntry takes the first key that the text starts with, so no key here may be the
// beginning of another; a new "mip" would swallow "mipbias0".
constexpr GpuStateKey kGpuSamplerStateKeys[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false},
    {"addressu", SS_ADDRESSU, false},   {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},      {"maxaniso", SS_MAXANISO, false},
    {"mipenable", SS_MIPENABLE, false},
};

// A 32-bit word fits a double exactly, so integer states survive the trip through the map
// unchanged.
double GpuStateValue(const GpuStateKey& key, uint32_t word)
{
    return key.isFloat ? static_cast<double>(GpuFloatOfBits(word)) : static_cast<double>(word);
}

// The inverse of GpuStateValue. Both look at the same flag, so a state written to a map and
// applied again gets the same word back, for instance 0.5 to 0x3F000000.
uint32_t GpuStateWord(const GpuStateKey& key, const RValue* value)
{
    return key.isFloat ? GpuBitsOfFloat(static_cast<float>(RValue_ToReal(value))) : GpuWordOf(value);
}

// Creates a new map on each call and hands its index to the script; nothing here destroys it, so
// the script has to. The map gets 26 render entries and 10 sampler keys for 8 stages, 106 in all.
void F_GpuGetState(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Held until the function returns, so that creating, finding and filling the map happen as one
    // step for other users of the same lock.
    DsMutexScope lock;
    const int32_t index = Ext_DsMapCreate();
    // Set before the lookup, so the script receives the index even when no map is found under it.
    result->SetReal(index);
    CDsMap* map = DS_GetMap(index);
    if (map == nullptr) return;
    const RenderStateManager& s = GpuStates();
    for (const GpuStateKey& key : kGpuRenderStateKeys)
        map->AddKeyValue(key.key, nullptr, GpuStateValue(key, s.GetRenderState(key.state)));
    for (const GpuStateKey& key : kGpuSamplerStateKeys)
        for (uint32_t stage = 0; stage < RENDERSTATE_STAGE_COUNT; ++stage)
        {
            // The longest sampler key has 9 characters; with one stage digit and the terminator 11
            // bytes are used.
            char name[32];
            // Stage 3 of "mipbias" becomes "mipbias3", which GpuApplyStateEntry takes apart again.
            std::snprintf(name, sizeof name, "%s%u", key.key, stage);
            map->AddKeyValue(name, nullptr, GpuStateValue(key, s.GetSamplerState(stage, key.state)));
        }
}

// Render keys are compared whole and come first, then sampler keys by their beginning. For
// "maxmip3" no render key is equal, "maxmip" matches, and the rest gives stage 3. A text that
// matches nothing is ignored.
void GpuApplyStateEntry(const char* text, const RValue* value)
{
    for (const GpuStateKey& key : kGpuRenderStateKeys)
        if (std::strcmp(text, key.key) == 0)
        {
            GpuStates().SetRenderState(key.state, GpuStateWord(key, value));
            return;
        }
    for (const GpuStateKey& key : kGpuSamplerStateKeys)
    {
        const size_t length = std::strlen(key.key);
        // Compares just the key's own length, so that the stage digits after it do not matter yet.
        if (std::strncmp(text, key.key, length) != 0) continue;
        // Stages are 0..7: "mipbias-1" or "mipbias12" name no stage and change nothing.
        const int32_t stage = std::atoi(text + length);
        if (GpuStageValid(stage))
            GpuStates().SetSamplerState(static_cast<uint32_t>(stage), key.state, GpuStateWord(key, value));
        // No other key can start the same text, so the search ends here even when the stage was
        // refused.
        return;
    }
}

// Applies a map as an overlay: states without an entry keep their present values, so a script may
// pass a map holding just a few keys.
void F_GpuSetState(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc != 1)
    {
        KQError("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // Taken before the lookup and kept through the walk, so the map cannot be changed or freed by
    // another holder of this lock while its entries are read.
    DsMutexScope lock;
    const CDsMap* map = DS_GetMap(KQGetInt32(args, 0));
    if (map == nullptr)
    {
        KQError("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // The next entry is found from the current key, so the map must not be altered inside the
    // loop. The order of the entries is of no importance, as each key names a state of its own.
    for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
        if (e->key.Kind() == VALUE_STRING) GpuApplyStateEntry(RValue_StringText(&e->key), &e->value);
}

// Accepts four numbers or a struct with x, y, w and h, the shape F_GpuGetScissor returns. Other
// calls are ignored without an error, and the result is not written.
void F_GpuSetScissor(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    int32_t r[4];
    if (argc == 4)
        for (int32_t i = 0; i < 4; ++i)
            r[i] = KQGetInt32(args, i);
    else if (argc == 1 && args[0].Kind() == VALUE_OBJECT && args[0].pObj != nullptr)
    {
        static constexpr const char* kMembers[4] = {"x", "y", "w", "h"};
        for (int32_t i = 0; i < 4; ++i)
        {
            const RValue* member = args[0].pObj->FindMember(kMembers[i]);
            // Leaving before the flush means that a struct lacking one member changes nothing, not
            // even the batch.
            if (member == nullptr || member->Kind() == VALUE_UNSET) return;
            r[i] = RValue_ToInt32(member);
        }
    }
    else
        return;
    // What is already batched has to be drawn under the old rectangle; setting the new one first
    // would clip those earlier draws by it.
    GR_Batch_Flush();
    GR_GL_SetScissor(r[0], r[1], r[2], r[3]);
}

// Returns a new plain struct whose member names are the ones the setter looks up, so the rectangle
// can be saved and given back.
void F_GpuGetScissor(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    int32_t x, y, w, h;
    GR_GL_GetScissor(&x, &y, &w, &h);
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    object->SetMemberReal("x", x, 0);
    object->SetMemberReal("y", y, 0);
    object->SetMemberReal("w", w, 0);
    object->SetMemberReal("h", h, 0);
    *result = made;
}

// Submits what has been batched so far. The argument block is ignored and the result is 0.
void F_DrawFlush(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    GR_Batch_Flush();
    result->SetReal(0);
}

void F_DrawTextureFlush(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Queued draws may still refer to textures, so they are submitted before the textures are
    // released.
    GR_Batch_Flush();
    ReleaseAllTexturesGL();
    // Reported to the debugger only when the game header has not switched debugging off.
    if (g_GameHeader.noDebug == 0) Debug_AddMessage(DEBUG_MESSAGE_GRAPHICS, "Flushed all textures");
    result->SetReal(0);
}

// The fold expression registers one function per row, in table order, with an argument count of 1.
template <size_t... I> void GpuRegisterRenderSetters(std::index_sequence<I...>)
{
    (Code_Function_Add(kGpuRenderSetters[I].name, F_GpuSetRenderState<I>, 1), ...);
}

// Both spellings lead to the same function, so they share its behaviour and its error texts. The
// plain form is registered with one argument and the _ext form with two.
template <size_t I> void GpuRegisterSamplerSetter()
{
    for (const char* name : kGpuSamplerSetters[I].names)
        if (name != nullptr) Code_Function_Add(name, F_GpuSetSampler<I>, 1);
    for (const char* name : kGpuSamplerSetters[I].extNames)
        if (name != nullptr) Code_Function_Add(name, F_GpuSetSamplerExt<I>, 2);
}

// Runs GpuRegisterSamplerSetter for the rows in table order.
template <size_t... I> void GpuRegisterSamplerSetters(std::index_sequence<I...>)
{
    (GpuRegisterSamplerSetter<I>(), ...);
}

// Registered with a count of 0; the functions check the count themselves as well, in
// GpuFnNoArguments.
template <size_t... I> void GpuRegisterRenderGetters(std::index_sequence<I...>)
{
    (Code_Function_Add(kGpuRenderGetters[I].name, F_GpuGetRenderState<I>, 0), ...);
}

// Must be given the index sequence of kGpuBlendGetters, whose length differs from that of
// kGpuRenderGetters.
template <size_t... I> void GpuRegisterBlendGetters(std::index_sequence<I...>)
{
    (Code_Function_Add(kGpuBlendGetters[I].name, F_GpuGetBlendFactor<I>, 0), ...);
}

// The counterpart of GpuRegisterSamplerSetter, with the counts one lower: none for the plain form
// and the stage for the _ext form.
template <size_t I> void GpuRegisterSamplerGetter()
{
    for (const char* name : kGpuSamplerGetters[I].names)
        if (name != nullptr) Code_Function_Add(name, F_GpuGetSampler<I>, 0);
    for (const char* name : kGpuSamplerGetters[I].extNames)
        if (name != nullptr) Code_Function_Add(name, F_GpuGetSamplerExt<I>, 1);
}

// Runs GpuRegisterSamplerGetter for the rows in table order.
template <size_t... I> void GpuRegisterSamplerGetters(std::index_sequence<I...>)
{
    (GpuRegisterSamplerGetter<I>(), ...);
}

// Deduces the row count from the table's type, so a row added to a table is registered without a
// number to update elsewhere. The table's contents are not read.
template <typename T, size_t N> constexpr auto GpuIndices(const T (&)[N])
{
    return std::make_index_sequence<N>{};
}
} // namespace

// Kept apart from the gpu_* registration, so the caller decides where these two names fall in the
// order.
void Function3D_RegisterFlushFunctions()
{
    Code_Function_Add("draw_texture_flush", F_DrawTextureFlush, 0);
    Code_Function_Add("draw_flush", F_DrawFlush, 0);
}

// The calls follow the order of the family, which is why tables and single functions alternate.
// Moving a line changes the order in which the names are registered.
void Function3D_RegisterGPUFunctions()
{
    GpuRegisterRenderSetters(GpuIndices(kGpuRenderSetters));
    // A count of -1 goes with the built-ins here that accept more than one form, such as four
    // values or one array; these sort out the count themselves.
    Code_Function_Add("gpu_set_fog", F_GpuSetFog, -1);
    Code_Function_Add("gpu_set_blendmode", F_GpuSetBlendMode, 1);
    Code_Function_Add("gpu_set_blendmode_ext", F_GpuSetBlendModeExt, -1);
    Code_Function_Add("gpu_set_blendmode_ext_sepalpha", F_GpuSetBlendModeExtSepAlpha, -1);
    Code_Function_Add("gpu_set_blendequation", F_GpuSetBlendEquation, 1);
    Code_Function_Add("gpu_set_blendequation_sepalpha", F_GpuSetBlendEquationSepAlpha, 2);
    // Both spellings are registered with the same function, here and for the getter further down.
    Code_Function_Add("gpu_set_colorwriteenable", F_GpuSetColourWriteEnable, -1);
    Code_Function_Add("gpu_set_colourwriteenable", F_GpuSetColourWriteEnable, -1);
    GpuRegisterSamplerSetters(GpuIndices(kGpuSamplerSetters));
    GpuRegisterRenderGetters(GpuIndices(kGpuRenderGetters));
    Code_Function_Add("gpu_get_depth", F_GpuGetDepth, 0);
    Code_Function_Add("gpu_get_sprite_cull", F_GpuGetSpriteCull, 0);
    Code_Function_Add("gpu_get_fog", F_GpuGetFog, 0);
    Code_Function_Add("gpu_get_blendmode", F_GpuGetBlendMode, 0);
    Code_Function_Add("gpu_get_blendmode_ext", F_GpuGetBlendModeExt, 0);
    Code_Function_Add("gpu_get_blendmode_ext_sepalpha", F_GpuGetBlendModeExtSepAlpha, 0);
    GpuRegisterBlendGetters(GpuIndices(kGpuBlendGetters));
    Code_Function_Add("gpu_get_blendequation", F_GpuGetBlendEquation, 0);
    Code_Function_Add("gpu_get_blendequation_sepalpha", F_GpuGetBlendEquationSepAlpha, 0);
    Code_Function_Add("gpu_get_colorwriteenable", F_GpuGetColourWriteEnable, 0);
    Code_Function_Add("gpu_get_colourwriteenable", F_GpuGetColourWriteEnable, 0);
    GpuRegisterSamplerGetters(GpuIndices(kGpuSamplerGetters));
    Code_Function_Add("gpu_set_sprite_cull", F_GpuSetSpriteCull, 1);
    Code_Function_Add("gpu_set_depth", F_GpuSetDepth, 1);
    Code_Function_Add("gpu_push_state", F_GpuPushState, 0);
    Code_Function_Add("gpu_pop_state", F_GpuPopState, 0);
    Code_Function_Add("gpu_get_state", F_GpuGetState, 0);
    Code_Function_Add("gpu_set_state", F_GpuSetState, 1);
    Code_Function_Add("gpu_set_scissor", F_GpuSetScissor, -1);
    Code_Function_Add("gpu_get_scissor", F_GpuGetScissor, 0);
}
