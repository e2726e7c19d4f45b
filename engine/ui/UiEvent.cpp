/*
 * Runs an event's authored calls and finds their faults. One shared routine judges a call, giving
 * a text for a fault and an empty string otherwise. Check gathers those texts without calling
 * anything, while Invoke logs them, skips the faulty call and goes on, then runs the listeners
 * added in code.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiEventCall, void)
{
    t.Field<&UiEventCall::target>("target");
    t.Field<&UiEventCall::object>("object");
    t.Field<&UiEventCall::method>("method");
}

ENGINE_DEFINE_TYPE(UiEvent, void)
{
    t.Field<&UiEvent::calls>("calls");
}

namespace {
bool IsObjectMethod(const std::string& m) { return m == "Show" || m == "Hide" || m == "Toggle"; }

// The problem with one call, or empty.
std::string Problem(const UiEventCall& call)
{
    if (SceneObject* o = call.object.Get()) {
        if (!IsObjectMethod(call.method))
            return "object \"" + o->Name() + "\" has no action \"" + call.method + "\" (Show, Hide or Toggle)";
        return {};
    }
    Component* c = call.target.Get();
    // Two null handles mean that nothing was authored, which is an error. A handle that was set
    // but no longer resolves gives an empty string, so Check and Invoke both pass over it quietly.
    if (!c)
        return call.target.Handle() == ObjectHandle{} && call.object.Handle() == ObjectHandle{}
                   ? "a call names no target"
                   : std::string();
    const MethodInfo* m = c->Type().FindMethod(call.method);
    if (!m || m->isStatic || !m->invoke)
        return c->Type().name + " on \"" + c->GetObject().Name() + "\" has no method \"" + call.method + "\"";
    return {};
}
} // namespace

void UiEvent::Invoke(const Object& source)
{
    // Copy the targets first: a call may change this event's owner.
    const std::vector<UiEventCall> now = calls;
    for (const UiEventCall& call : now) {
        // Judged right before its turn, so it sees what the earlier calls did.
        if (const std::string why = Problem(call); !why.empty()) {
            Log::Error(&source, "an event call is skipped: {}", why);
            continue;
        }
        // The object wins when both are set, as in the fault check.
        if (SceneObject* o = call.object.Get()) {
            o->SetActive(call.method == "Show" || (call.method == "Toggle" && !o->ActiveSelf()));
        } else if (Component* c = call.target.Get()) {
            if (!c->IsDestroying())
                c->Type().FindMethod(call.method)->invoke(c);
        }
    }
    listeners.Invoke();
}

std::string UiEvent::Check() const
{
    std::string out;
    for (const UiEventCall& call : calls)
        if (const std::string why = Problem(call); !why.empty())
            out += why + "\n";
    return out;
}

} // namespace engine
