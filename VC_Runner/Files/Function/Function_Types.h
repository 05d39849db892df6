// The type tests, typeof and instanceof, the method built-ins and the weak references of the
// "Math.." family. The method values themselves (`method`, its cache, Method_GetIndex) live in
// Code/Code_Method.h, where the argument getters reach them.
#pragma once

// Adds the is_ tests, `method` and the method built-ins, typeof, instanceof and the weak-reference
// built-ins to the built-in function table (called by InitMathFunctions, first of the family).
void InitTypeFunctions();
