#pragma once
// One reflection table per class: name, base, factory, fields, named methods.
// Declare a class's table next to it.
//
// Example (tests/docs/ReflectionExample.cpp reflection):
//
//   class Gem : public DependencyBehaviour {
//       ENGINE_OBJECT(Gem)
//   public:
//       Mineral* mineral = nullptr;            // data asset
//       engine::Ref<Stacking> stacking;        // component reference
//       float tweenTime = 0.5f;
//
//       void GotMined();
//   };
//
//   ENGINE_DEFINE_TYPE(Gem, DependencyBehaviour)
//   {
//       t.Field<&Gem::mineral>("mineral");
//       t.Field<&Gem::stacking>("stacking").Dependency();
//       t.Field<&Gem::tweenTime>("tweenTime");
//       t.Method<&Gem::GotMined>("GotMined");
//       // t.Priority(-1); t.Abstract(); t.FullName("Korvo.X"); t.Mark("SomeAttribute");
//   }
//
// Fields are listed in declaration order; their value kind is worked out from
// the member's C++ type.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class DataAsset;
class SceneObject;
class SceneTemplate;
class Curve;

enum class Access : uint8_t { Public, Protected, Private };

enum FieldFlags : uint32_t {
    FIELD_AUTHORED = 1u << 0,   // read from scene and asset files
    FIELD_DEPENDENCY = 1u << 1, // filled by the service registry
    FIELD_SAVED = 1u << 2,      // written to the save document
    FIELD_HIDDEN = 1u << 3,     // not shown to authoring tools
};

enum class ValueKind : uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Enum,         // stored as a 32-bit int
    ObjectRef,    // Ref<SceneObject>
    ComponentRef, // Ref<T>, T a component class
    Asset,        // T*, T a data asset class
    Template,     // TemplateRef<T>
    Struct,       // a plain struct with its own table
    List,         // std::vector<E>
    Other,        // visible to reflection, not to files
};

struct ValueType;

struct ListOps {
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t n);
    void* (*at)(void* list, size_t i);
};

struct EnumEntry {
    const char* name;
    int value;
};

struct ValueType {
    ValueKind kind = ValueKind::Other;
    // Referenced, asset, template or struct class. Resolved on use, so that two
    // classes may refer to each other.
    const TypeInfo& (*targetType)() = nullptr;
    const ValueType* element = nullptr; // list element
    const ListOps* list = nullptr;
    const EnumEntry* enumEntries = nullptr; // optional names of enum values
    size_t enumCount = 0;

    const TypeInfo* Target() const { return targetType ? &targetType() : nullptr; }
};

struct FieldInfo {
    std::string name;
    Access access = Access::Public;
    uint32_t flags = FIELD_AUTHORED;
    ValueType type;
    // `owner` is the Object* of a reflected object, or the address of a plain
    // struct; the result is the field's storage.
    void* (*address)(void* owner) = nullptr;
    std::string hook; // dependency fields: method called after each assignment
    std::vector<std::string> marks; // field attributes, e.g. "SceneAttribute"

    bool Is(FieldFlags f) const { return (flags & f) != 0; }
    bool HasMark(std::string_view mark) const;
    template <class V>
    V& Get(Object* owner) const
    {
        return *static_cast<V*>(address(static_cast<void*>(owner)));
    }
};

struct MethodInfo {
    std::string name;
    Access access = Access::Public;
    bool isStatic = false;
    void (*invoke)(Object* target) = nullptr; // instance methods
    void (*invokeStatic)() = nullptr;         // class-level methods
    std::vector<std::string> marks;           // method attributes
};

struct TypeInfo {
    std::string name;     // short class name, e.g. "DependencyManager"
    std::string fullName; // with namespace, e.g. "Korvo.DependencyManager"
    const TypeInfo* base = nullptr;
    std::vector<const TypeInfo*> interfaces;
    std::vector<std::string> marks; // class attributes, e.g. "IgnorePersistenceAttribute"
    const TypeInfo* genericDefinition = nullptr; // for instantiations of a template
    bool isGenericDefinition = false;
    bool isAbstract = false;
    bool isInterface = false;
    bool isStruct = false;
    int executionPriority = 0;
    Object* (*factory)() = nullptr;
    // Per-step hooks the class overrides (see Component::Hooks); tables made
    // by hand keep all of them.
    uint8_t hookMask = 0xFF;
    std::vector<FieldInfo> fields; // declared on this class, in declaration order
    std::vector<MethodInfo> methods;

    // This class, or one of its bases, is `other`.
    bool IsSubclassOf(const TypeInfo& other) const;
    // As IsSubclassOf, or `other` is an interface this class or a base implements.
    bool IsAssignableTo(const TypeInfo& other) const;
    bool HasMark(std::string_view mark) const; // inherited marks count
    // Instance method by name: declared here, or inherited and not private.
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Own field by name, then inherited ones.
    const FieldInfo* FindField(std::string_view fieldName) const;
    // Fields as the injector and the save system walk them: this class's own
    // fields (any access), then the public and protected fields of each base
    // going up. Only fields with any of `flags` are listed.
    std::vector<const FieldInfo*> CollectFields(uint32_t flags) const;
    // Every field from the root class down, for files and tools.
    std::vector<const FieldInfo*> AllFields() const;
};

// Marker types that reflection recognises.
class SceneTemplate;
struct TemplateRef {
    const SceneTemplate* asset = nullptr;
    explicit operator bool() const { return asset != nullptr; }
};
template <class T>
struct TemplateOf : TemplateRef {
};

namespace detail {

template <class T>
struct IsVector : std::false_type {
};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {
    using Element = E;
};
template <class T>
struct IsRef : std::false_type {
};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsTemplateOf : std::false_type {
};
template <class T>
struct IsTemplateOf<TemplateOf<T>> : std::true_type {
    using Target = T;
};
template <class T, class = void>
struct HasStaticType : std::false_type {
};
template <class T>
struct HasStaticType<T, std::void_t<decltype(T::StaticType())>> : std::true_type {
};

template <class E>
const ListOps* ListOpsOf()
{
    static const ListOps ops{
        [](const void* l) { return static_cast<const std::vector<E>*>(l)->size(); },
        [](void* l, size_t n) { static_cast<std::vector<E>*>(l)->resize(n); },
        [](void* l, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(l))[i]; },
    };
    return &ops;
}

template <class E>
struct EnumNames {
    static constexpr const EnumEntry* entries = nullptr;
    static constexpr size_t count = 0;
};

} // namespace detail

// Specialise to give an enum's value names to files and tools:
//   template <> struct engine::EnumInfo<GameState> { static constexpr EnumEntry entries[] = {...}; };
template <class E>
struct EnumInfo {
};

template <class V>
const ValueType& ValueTypeOf();

namespace detail {
template <class E, class = void>
struct EnumInfoOf {
    static constexpr const EnumEntry* entries = nullptr;
    static constexpr size_t count = 0;
};
template <class E>
struct EnumInfoOf<E, std::void_t<decltype(EnumInfo<E>::entries)>> {
    static constexpr const EnumEntry* entries = EnumInfo<E>::entries;
    static constexpr size_t count = std::size(EnumInfo<E>::entries);
};

template <class V>
ValueType MakeValueType()
{
    ValueType t;
    if constexpr (std::is_same_v<V, bool>) {
        t.kind = ValueKind::Bool;
    } else if constexpr (std::is_enum_v<V>) {
        static_assert(sizeof(V) == 4, "reflected enums are stored as 32-bit ints");
        t.kind = ValueKind::Enum;
        t.enumEntries = EnumInfoOf<V>::entries;
        t.enumCount = EnumInfoOf<V>::count;
    } else if constexpr (std::is_same_v<V, int> || std::is_same_v<V, int32_t>) {
        t.kind = ValueKind::Int;
    } else if constexpr (std::is_same_v<V, float>) {
        t.kind = ValueKind::Float;
    } else if constexpr (std::is_same_v<V, double>) {
        t.kind = ValueKind::Double;
    } else if constexpr (std::is_same_v<V, std::string>) {
        t.kind = ValueKind::String;
    } else if constexpr (std::is_same_v<V, Vec2>) {
        t.kind = ValueKind::Vec2;
    } else if constexpr (std::is_same_v<V, Vec3>) {
        t.kind = ValueKind::Vec3;
    } else if constexpr (std::is_same_v<V, Vec4>) {
        t.kind = ValueKind::Vec4;
    } else if constexpr (std::is_same_v<V, Quat>) {
        t.kind = ValueKind::Quat;
    } else if constexpr (std::is_same_v<V, Color>) {
        t.kind = ValueKind::Color;
    } else if constexpr (std::is_same_v<V, Ref<SceneObject>>) {
        t.kind = ValueKind::ObjectRef;
    } else if constexpr (IsRef<V>::value) {
        t.kind = ValueKind::ComponentRef;
        t.targetType = &IsRef<V>::Target::StaticType;
    } else if constexpr (IsTemplateOf<V>::value) {
        t.kind = ValueKind::Template;
        t.targetType = &IsTemplateOf<V>::Target::StaticType;
    } else if constexpr (std::is_same_v<V, TemplateRef>) {
        t.kind = ValueKind::Template;
    } else if constexpr (std::is_pointer_v<V> && HasStaticType<std::remove_cv_t<std::remove_pointer_t<V>>>::value) {
        t.kind = ValueKind::Asset;
        t.targetType = &std::remove_cv_t<std::remove_pointer_t<V>>::StaticType;
    } else if constexpr (IsVector<V>::value) {
        t.kind = ValueKind::List;
        t.element = &ValueTypeOf<typename IsVector<V>::Element>();
        t.list = ListOpsOf<typename IsVector<V>::Element>();
    } else if constexpr (std::is_class_v<V> && HasStaticType<V>::value) {
        t.kind = ValueKind::Struct;
        t.targetType = &V::StaticType;
    } else {
        t.kind = ValueKind::Other;
    }
    return t;
}
} // namespace detail

template <class V>
const ValueType& ValueTypeOf()
{
    static const ValueType t = detail::MakeValueType<V>();
    return t;
}

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    // t.Field<&Gem::mineral>("mineral")
    template <auto Member>
    TypeBuilder& Field(const char* fieldName)
    {
        using V = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
        FieldInfo f;
        f.name = fieldName;
        f.type = ValueTypeOf<V>();
        f.address = &Address<Member>;
        // Members of unknown kinds (events, tweens, handles) are run-time state.
        f.flags = f.type.kind == ValueKind::Other ? 0u : FIELD_AUTHORED;
        info.fields.push_back(std::move(f));
        return *this;
    }

    // Modifiers for the field declared last.
    TypeBuilder& Private() { Last().access = Access::Private; return *this; }
    TypeBuilder& Protected() { Last().access = Access::Protected; return *this; }
    TypeBuilder& Hidden() { Last().flags |= FIELD_HIDDEN; return *this; }
    TypeBuilder& RunTime() { Last().flags &= ~static_cast<uint32_t>(FIELD_AUTHORED); return *this; }
    TypeBuilder& Saved() { Last().flags |= FIELD_SAVED; return *this; }
    // A mark on the field declared last, for tools (a scene picker, say).
    TypeBuilder& FieldMark(std::string mark) { Last().marks.push_back(std::move(mark)); return *this; }
    TypeBuilder& Dependency(std::string hook = {})
    {
        Last().flags = (Last().flags & ~static_cast<uint32_t>(FIELD_AUTHORED)) | FIELD_DEPENDENCY;
        Last().hook = std::move(hook);
        return *this;
    }

    // t.Method<&Gem::GotMined>("GotMined"); parameterless, called with virtual dispatch.
    template <auto Fn>
    TypeBuilder& Method(const char* methodName, Access access = Access::Public)
    {
        MethodInfo m;
        m.name = methodName;
        m.access = access;
        m.invoke = &Invoke<Fn>;
        info.methods.push_back(std::move(m));
        return *this;
    }

    // A class-level operation, callable by name.
    TypeBuilder& StaticMethod(const char* methodName, void (*fn)(), Access access = Access::Public)
    {
        MethodInfo m;
        m.name = methodName;
        m.access = access;
        m.isStatic = true;
        m.invokeStatic = fn;
        info.methods.push_back(std::move(m));
        return *this;
    }
    // A mark on the method declared last.
    TypeBuilder& MethodMark(std::string mark)
    {
        info.methods.back().marks.push_back(std::move(mark));
        return *this;
    }

    TypeBuilder& Priority(int priority) { info.executionPriority = priority; return *this; }
    TypeBuilder& Abstract() { info.isAbstract = true; info.factory = nullptr; return *this; }
    TypeBuilder& FullName(std::string n) { info.fullName = std::move(n); return *this; }
    TypeBuilder& Implements(const TypeInfo& iface) { info.interfaces.push_back(&iface); return *this; }
    TypeBuilder& Mark(std::string mark) { info.marks.push_back(std::move(mark)); return *this; }
    TypeBuilder& GenericOf(const TypeInfo& definition) { info.genericDefinition = &definition; return *this; }

private:
    FieldInfo& Last() { return info.fields.back(); }

    template <auto Member>
    static void* Address(void* owner)
    {
        if constexpr (std::is_base_of_v<Object, C>)
            return &(static_cast<C*>(static_cast<Object*>(owner))->*Member);
        else
            return &(static_cast<C*>(owner)->*Member);
    }
    template <auto Fn>
    static void Invoke(Object* target)
    {
        (static_cast<C*>(target)->*Fn)();
    }

    TypeInfo& info;
};

// Defined with Component.
template <class T>
constexpr uint8_t HookMaskOf();

namespace detail {
template <class C>
Object* Construct()
{
    if constexpr (std::is_abstract_v<C> || !std::is_default_constructible_v<C>)
        return nullptr;
    else
        return new C();
}

template <class C>
TypeInfo MakeTypeInfo(const char* name, const TypeInfo* base, void (*describe)(TypeBuilder<C>&))
{
    TypeInfo t;
    t.name = name;
    t.fullName = name;
    t.base = base;
    t.isAbstract = std::is_abstract_v<C>;
    t.isStruct = !std::is_base_of_v<Object, C>;
    // A class that cannot be made here (abstract, or made only by its
    // subclasses) has no factory, so nothing asks it for an object.
    if constexpr (std::is_base_of_v<Object, C> && !std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        t.factory = &Construct<C>;
    if constexpr (requires { C::isComponentClass; })
        t.hookMask = HookMaskOf<C>();
    if (base)
        t.executionPriority = base->executionPriority;
    TypeBuilder<C> builder(t);
    describe(builder);
    return t;
}

template <class B>
const TypeInfo* BaseTypeOf()
{
    if constexpr (std::is_void_v<B>)
        return nullptr;
    else
        return &B::StaticType();
}
} // namespace detail

} // namespace engine

// Inside a reflected class derived from Object (components, data assets).
#define ENGINE_OBJECT(Cls)                                                                         \
public:                                                                                            \
    using Self = Cls;                                                                              \
    static const ::engine::TypeInfo& StaticType();                                                 \
    const ::engine::TypeInfo& Type() const override { return StaticType(); }                      \
                                                                                                   \
private:                                                                                           \
    friend class ::engine::TypeBuilder<Cls>;                                                       \
    static void Describe(::engine::TypeBuilder<Cls>& t);                                           \
                                                                                                   \
public:

// Inside a reflected plain struct (a value inside a field).
#define ENGINE_STRUCT(Cls)                                                                         \
public:                                                                                            \
    using Self = Cls;                                                                              \
    static const ::engine::TypeInfo& StaticType();                                                 \
    static void Describe(::engine::TypeBuilder<Cls>& t);

// Defines the table; the block that follows fills it. Pass `void` as the base
// of a plain struct.
#define ENGINE_DEFINE_TYPE(Cls, Base)                                                              \
    const ::engine::TypeInfo& Cls::StaticType()                                                    \
    {                                                                                              \
        static const ::engine::TypeInfo info =                                                     \
            ::engine::detail::MakeTypeInfo<Cls>(#Cls, ::engine::detail::BaseTypeOf<Base>(), &Cls::Describe); \
        return info;                                                                               \
    }                                                                                              \
    void Cls::Describe([[maybe_unused]] ::engine::TypeBuilder<Cls>& t)
