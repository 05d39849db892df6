// throw, try, catch and finally for game code written in the shape of compiled script code.
//
// The body, the handler and the finally block are lambdas returning a Flow, so that each can end
// the enclosing function or loop the way the script statement inside it does:
//
//     // try { if (b == 0) throw "division by zero"; return a / b; }
//     // catch (e) { show_debug_message(e); return 0; }
//     const qfl::Flow flow = qfl::TryCatch(
//         [&]() -> qfl::Flow { ...; return frame.Return(a / b); },
//         [&](const RValue& e) -> qfl::Flow { ...; return frame.Return(qfl::Real(0)); });
//     if (flow == qfl::Flow::Return) return frame.Result();
//
// and inside a loop `if (flow == qfl::Flow::Break) break;` and `... Continue) continue;`.
//
// On entry the collector context stack is copied (TryContextCopy); the handler, and the finally
// block after an uncaught error, run with the stack restored from the copy, so every way out leaves
// it as the try found it.
#pragma once

#include <utility>

#include "Code/Code_TryContext.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Value.h"

namespace qfl
{
// How a try body, handler or finally block ended: by running to its end, or by a `return`,
// `break` or `continue` that the code after the try statement carries out.
enum class Flow
{
    Next,
    Return,
    Break,
    Continue,
};

// `throw value`
[[noreturn]] inline void Throw(const RValue& value)
{
    throw KQQFLException(value);
}

namespace try_detail
{
template <typename F, typename... A> Flow RunBlock(F& block, A&&... args)
{
    if constexpr (std::is_void_v<decltype(block(std::forward<A>(args)...))>)
    {
        block(std::forward<A>(args)...);
        return Flow::Next;
    }
    else
        return block(std::forward<A>(args)...);
}

// What a finally block's own return, break or continue does: it replaces the flow of the block it
// follows.
inline Flow AfterFinally(Flow before, Flow finally)
{
    return finally != Flow::Next ? finally : before;
}
} // namespace try_detail

// try { body } catch (e) { handler(e) }
template <typename Body, typename Handler> Flow TryCatch(Body&& body, Handler&& handler)
{
    RValue thrown;
    {
        TryContextCopy copy;
        try
        {
            return try_detail::RunBlock(body);
        }
        catch (KQQFLException& exception)
        {
            copy.Restore();
            thrown = *KQGetThrownValue(exception);
        }
    }
    return try_detail::RunBlock(handler, static_cast<const RValue&>(thrown));
}

// try { body } finally { finally }: the finally block runs after the body however it ends; an
// error the body raises goes on after the finally block (unless the finally block itself ends the
// function or loop, which drops the error as the script does).
template <typename Body, typename Finally> Flow TryFinally(Body&& body, Finally&& finally)
{
    Flow flow = Flow::Next;
    {
        TryContextCopy copy;
        try
        {
            flow = try_detail::RunBlock(body);
        }
        catch (...)
        {
            copy.Restore();
            const Flow after = try_detail::RunBlock(finally);
            if (after != Flow::Next) return after;
            throw;
        }
    }
    return try_detail::AfterFinally(flow, try_detail::RunBlock(finally));
}

// try { body } catch (e) { handler(e) } finally { finally }: the finally block runs after the body,
// after the handler, and after an error the handler raises (which then goes on).
template <typename Body, typename Handler, typename Finally>
Flow TryCatchFinally(Body&& body, Handler&& handler, Finally&& finally)
{
    return TryFinally([&] { return TryCatch(body, handler); }, finally);
}
} // namespace qfl
