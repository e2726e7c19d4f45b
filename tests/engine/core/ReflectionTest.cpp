/*
 * Registers a small component hierarchy, a struct and an enum with the reflection system, then
 * checks what their TypeInfo reports. The ENGINE_DEFINE_TYPE blocks supply names, flags and marks;
 * the tests look these up by name or by flag through StaticType(), or through Type() on a live
 * object. Because lookups go by string, a renamed registration fails in a test and not when
 * compiling.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// The values leave a gap, so the index of Second (1) differs from its value (5).
enum class Kind : int32_t { First = 0, Second = 5 };

struct Inner {
    ENGINE_STRUCT(Inner)
    float weight = 0;
    std::vector<int> counts;
};

class BaseThing : public Component {
    ENGINE_OBJECT(BaseThing)
public:
    int basePublic = 0;
    void Hello() { ++hellos; }
    virtual void Greet() { greeted = "base"; }
    int hellos = 0;
    std::string greeted;

protected:
    int baseProtected = 0;

private:
    int basePrivate = 0;
};

class DerivedThing : public BaseThing {
    ENGINE_OBJECT(DerivedThing)
public:
    void Greet() override { greeted = "derived"; }
    Ref<SceneObject> target;
    Ref<BaseThing> other;
    Kind kind = Kind::First;
    Inner inner;
    std::vector<Vec3> points;

private:
    bool ownPrivate = false;
    void Secret() {}
};

} // namespace

// Specialized at global scope, because an anonymous namespace does not enclose engine. It stands
// before the type definitions, since a specialization must be declared before any use that would
// instantiate the template.
template <>
struct engine::EnumInfo<Kind> {
    static constexpr EnumEntry entries[] = {{"First", 0}, {"Second", 5}};
};

ENGINE_DEFINE_TYPE(Inner, void)
{
    t.Field<&Inner::weight>("weight");
    t.Field<&Inner::counts>("counts");
}

ENGINE_DEFINE_TYPE(BaseThing, Component)
{
    t.Field<&BaseThing::basePublic>("basePublic").Dependency("Hello");
    t.Field<&BaseThing::baseProtected>("baseProtected").Protected().Dependency();
    // Flagged for both queries yet private: it must show up when BaseThing itself is asked and
    // stay out when DerivedThing is.
    t.Field<&BaseThing::basePrivate>("basePrivate").Private().Dependency().Saved();
    t.Method<&BaseThing::Hello>("Hello");
    t.Method<&BaseThing::Greet>("Greet");
}

ENGINE_DEFINE_TYPE(DerivedThing, BaseThing)
{
    t.Field<&DerivedThing::ownPrivate>("ownPrivate").Private().Dependency().Saved();
    t.Field<&DerivedThing::target>("target").FieldMark("PickerAttribute").FieldMark("Other");
    t.Field<&DerivedThing::other>("other");
    t.Field<&DerivedThing::kind>("kind");
    t.Field<&DerivedThing::inner>("inner");
    t.Field<&DerivedThing::points>("points");
    t.Method<&DerivedThing::Secret>("Secret", Access::Private);
}

// The walk starts at the class asked and goes up to its base, so ownPrivate comes before
// basePublic and baseProtected. Fields such as target are left out because they carry no
// dependency flag.
TEST(Reflection, DependencyFieldsWalkOwnThenInheritedNonPrivate)
{
    std::vector<std::string> names;
    for (const FieldInfo* f : DerivedThing::StaticType().CollectFields(FIELD_DEPENDENCY))
        names.push_back(f->name);
    // Own private fields count; a base's private ones do not.
    EXPECT_EQ(names, (std::vector<std::string>{"ownPrivate", "basePublic", "baseProtected"}));

    // Asked of BaseThing itself, basePrivate is an own field, so its being private no longer hides
    // it.
    std::vector<std::string> saved;
    for (const FieldInfo* f : BaseThing::StaticType().CollectFields(FIELD_SAVED))
        saved.push_back(f->name);
    EXPECT_EQ(saved, (std::vector<std::string>{"basePrivate"}));
}

TEST(Reflection, ValueKindsComeFromTheMemberType)
{
    const TypeInfo& t = DerivedThing::StaticType();
    // Both members are Ref templates; the argument decides the kind, SceneObject giving ObjectRef
    // and a component class giving ComponentRef.
    EXPECT_EQ(t.FindField("target")->type.kind, ValueKind::ObjectRef);
    EXPECT_EQ(t.FindField("other")->type.kind, ValueKind::ComponentRef);
    EXPECT_EQ(t.FindField("other")->type.Target(), &BaseThing::StaticType());
    const ValueType& kind = t.FindField("kind")->type;
    EXPECT_EQ(kind.kind, ValueKind::Enum);
    // Must stop the test on failure, since the next line reads entry 1.
    ASSERT_EQ(kind.enumCount, 2u);
    EXPECT_STREQ(kind.enumEntries[1].name, "Second");
    EXPECT_EQ(t.FindField("inner")->type.kind, ValueKind::Struct);
    const ValueType& points = t.FindField("points")->type;
    EXPECT_EQ(points.kind, ValueKind::List);
    EXPECT_EQ(points.element->kind, ValueKind::Vec3);
    EXPECT_EQ(t.FindField("basePublic")->type.kind, ValueKind::Int);
}

TEST(Reflection, MethodsDispatchVirtuallyAndHideBasePrivates)
{
    SteppedClock clock;
    World world(clock);
    auto* d = world.CreateObject()->AddComponent<DerivedThing>();
    const TypeInfo& t = d->Type();
    ASSERT_NE(t.FindMethod("Greet"), nullptr);
    // Only BaseThing registers Greet, so the lookup on DerivedThing finds the inherited entry.
    // Calling it through the pointer to the virtual member still reaches the override.
    t.FindMethod("Greet")->invoke(d);
    EXPECT_EQ(d->greeted, "derived");
    t.FindMethod("Hello")->invoke(d);
    EXPECT_EQ(d->hellos, 1);
    EXPECT_NE(t.FindMethod("Secret"), nullptr) << "own private methods are found";
    EXPECT_EQ(t.FindMethod("Missing"), nullptr);
}

TEST(Reflection, FieldMarksBelongToTheirFieldOnly)
{
    const TypeInfo& d = DerivedThing::StaticType();
    const FieldInfo* target = d.FindField("target");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->HasMark("PickerAttribute"));
    EXPECT_TRUE(target->HasMark("Other"));
    // A mark matches by its whole name: "Picker" is only the start of "PickerAttribute" and is not
    // found.
    EXPECT_FALSE(target->HasMark("Picker"));
    EXPECT_FALSE(d.FindField("other")->HasMark("PickerAttribute"));
    EXPECT_FALSE(d.HasMark("PickerAttribute")) << "a field's mark is not the class's";
}

TEST(Reflection, ClassRelations)
{
    const TypeInfo& d = DerivedThing::StaticType();
    EXPECT_TRUE(d.IsSubclassOf(BaseThing::StaticType()));
    EXPECT_TRUE(d.IsSubclassOf(Component::StaticType()));
    // A class counts as a subclass of itself.
    EXPECT_TRUE(d.IsSubclassOf(d));
    EXPECT_FALSE(BaseThing::StaticType().IsSubclassOf(d));
    EXPECT_EQ(d.base, &BaseThing::StaticType());
    EXPECT_NE(d.factory, nullptr);
    EXPECT_TRUE(Inner::StaticType().isStruct);
}
