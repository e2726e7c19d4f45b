/*
 * Compares the stack's size with its limit late in each frame and touches the badge and counter
 * only when the answer changes. showsFull remembers the last answer, so it must match what is on
 * screen.
 */
#include "game/ui/StackFullSign.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/Stacking.h"

using namespace engine;

ENGINE_DEFINE_TYPE(StackFullSign, DependencyBehaviour)
{
    t.Field<&StackFullSign::stacking>("stacking").Dependency();
    t.Field<&StackFullSign::sign>("sign");
    t.Field<&StackFullSign::counter>("counter");
    t.Field<&StackFullSign::fullColor>("fullColor");
}

void StackFullSign::OnCreate()
{
    // Taken before Show can first recolour the counter, and used to restore it later.
    if (TextLabel* label = counter.Get())
        counterColor = label->color;
    if (SceneObject* badge = sign.Get())
        badge->SetActive(false);
}

void StackFullSign::OnLateFrame()
{
    // Full as the mine zone sees it: no room for another entry.
    const Stacking* stack = stacking.Get();
    // With a limit of 10, 9 entries leave room while 10 or more are full. No stack counts as not
    // full, so the sign goes off.
    const bool full = stack && static_cast<int>(stack->gemList.size()) >= stack->gemLimit;
    if (full != showsFull)
        Show(full);
}

void StackFullSign::Show(bool full)
{
    showsFull = full;
    if (SceneObject* badge = sign.Get())
        badge->SetActive(full);
    if (TextLabel* label = counter.Get())
        label->color = full ? fullColor : counterColor;
}
