#include "Function/Function_Graphic.h"

#include <cstdarg>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"

void Array_CreateFromReals(RValue* result, int32_t count, ...)
{
    std::vector<double> reals(static_cast<size_t>(count > 0 ? count : 0));
    va_list list;
    va_start(list, count);
    for (double& real : reals)
        real = va_arg(list, double);
    va_end(list);
    Array_CreateFromRealList(result, count, reals.data());
}

void Array_CreateFromRealList(RValue* result, int32_t count, const double* reals)
{
    result->Clear();
    RValue_SetArray(result, Array_Create());
    for (int32_t i = count - 1; i >= 0; --i)
    {
        // The last element first: the array grows once.
        const RValue element = RValue::MakeReal(reals[i]);
        Array_SetElement(result, &element, nullptr, i);
    }
}
