/*
 * Keeps the table of registered services, one entry per exact class, and the callbacks waiting for
 * each requested class. SetDependency stores a service and then calls the subscribers of its exact
 * class; TryGetDependencyFromType looks for a live match and subscribes the asker whether or not
 * one was found. Consumers may therefore come before or after their service. The static calls work
 * on the current instance and do nothing, or return an empty result, without one.
 */
#include "game/core/Korvo/DependencyManager.h"

#include "engine/core/World.h"
#include "game/core/ObjectExtensions.h"

using namespace engine;

namespace Korvo {

const TypeInfo& IDependencyService::StaticType()
{
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "IDependencyService";
        t.fullName = "Korvo.IDependencyService";
        t.isInterface = true;
        t.isAbstract = true;
        return t;
    }();
    return info;
}

ENGINE_DEFINE_TYPE(DependencyManager, PersistentBehaviour<DependencyManager>)
{
    t.FullName("Korvo.DependencyManager");
}

namespace {
Object* AsObject(IDependencyService* s) { return s ? dynamic_cast<Object*>(s) : nullptr; }

bool Destroyed(const Object& o)
{
    const auto* c = dynamic_cast<const Component*>(&o);
    return c && c->IsDestroying();
}
} // namespace

Object* DependencyManager::Live(const Entry& e)
{
    // A service can be gone or in the middle of destruction while its entry remains, so lookups go
    // through here.
    Object* o = e.service.Get();
    return o && !Destroyed(*o) ? o : nullptr;
}

void DependencyManager::DropDestroyedSubscribers(ServiceCaller& caller)
{
    caller.DropOwnersWhere([](const Object& owner) { return Destroyed(owner); });
}

void DependencyManager::OnCreate()
{
    DependencyManager* existing = Instance();
    if (existing && existing != this) {
        ObjectExtensions::Log("More than one instance of " + Type().fullName + " has been detected!", this);
        Destroy(&GetObject());
    }
}

bool DependencyManager::ContainsDependency(IDependencyService* dependencyService, int& atIndex) const
{
    atIndex = -1;
    const Object* o = AsObject(dependencyService);
    if (!o)
        return false;
    // Matches by exact class, not by instance, which lets SetDependency replace an earlier service
    // of the same class.
    for (size_t i = 0; i < services.size(); ++i)
        if (services[i].exactType == &o->Type()) {
            atIndex = static_cast<int>(i);
            return true;
        }
    return false;
}

void DependencyManager::AddListenerIfNotPresentForType(const TypeInfo& requestedType)
{
    if (listeners.find(&requestedType) == listeners.end()) {
        ServiceCaller& caller = listeners[&requestedType];
        // Consumers made in play (bundles, crystals) subscribe as they come
        // to life; the list is tidied as it doubles (see
        // TryGetDependencyFromType), and this is room for a busy level.
        caller.Reserve(SUBSCRIPTIONS_ROOM);
        caller.Subscribe([](IDependencyService*) {});
    }
}

void DependencyManager::SetDependency(IDependencyService* dependencyService)
{
    DependencyManager* m = Instance();
    Object* o = AsObject(dependencyService);
    if (!m || !o || Destroyed(*o))
        return;
    const TypeInfo& exact = o->Type();
    int index;
    // Replacing in place keeps the class's position, which matters because a lookup takes the
    // first match.
    if (m->ContainsDependency(dependencyService, index))
        m->services[static_cast<size_t>(index)] = {Ref<Object>(o), &exact};
    else
        m->services.push_back({Ref<Object>(o), &exact});
    m->AddListenerIfNotPresentForType(exact);
    ServiceCaller& caller = m->listeners[&exact];
    DropDestroyedSubscribers(caller);
    m->listenersAfterDrop[&exact] = caller.Count();
    // Called last, when the table already holds the new service, so a subscriber that looks it up
    // finds it.
    caller.Invoke(dependencyService);
}

bool DependencyManager::TryGetDependencyFromType(const TypeInfo& requestedType, ReassignAction reassignAction,
                                                 IDependencyService*& returnedService, const Object* owner)
{
    returnedService = nullptr;
    DependencyManager* m = Instance();
    if (!m)
        return false;
    // The first live service in table order wins, and a derived class may satisfy a request for
    // its base or interface. The later callback is narrower: it is keyed by the requested class
    // and runs only when a service of exactly that class registers.
    for (const Entry& e : m->services) {
        Object* o = Live(e);
        if (o && o->Type().IsAssignableTo(requestedType)) {
            returnedService = dynamic_cast<IDependencyService*>(o);
            break;
        }
    }
    m->AddListenerIfNotPresentForType(requestedType);
    ServiceCaller& caller = m->listeners[&requestedType];
    caller.Subscribe(std::move(reassignAction), owner);
    size_t& afterDrop = m->listenersAfterDrop[&requestedType];
    // Sweeping only after the list has grown keeps the cost per subscription low. A type not yet
    // swept starts at 0, so the first sweep comes at 17 subscribers; if all 17 remain, the next
    // comes at 51 (2 * 17 + 16 = 50 is not enough).
    if (caller.Count() > 2 * afterDrop + 16) {
        DropDestroyedSubscribers(caller);
        afterDrop = caller.Count();
    }
    return returnedService != nullptr;
}

void DependencyManager::ClearDependency(IDependencyService* dependencyService)
{
    DependencyManager* m = Instance();
    int index;
    // Subscribers are kept and not called, so their fields are not reassigned here, and a later
    // registration of the class still reaches them.
    if (m && m->ContainsDependency(dependencyService, index))
        m->services.erase(m->services.begin() + index);
}

void DependencyManager::ClearAllDependenciesAndCallers()
{
    if (DependencyManager* m = Instance()) {
        m->services.clear();
        m->listeners.clear();
        // Cleared along with the listeners, since an old count would put off the first sweep of a
        // new list.
        m->listenersAfterDrop.clear();
    }
}

std::vector<IDependencyService*> DependencyManager::GetServices()
{
    std::vector<IDependencyService*> out;
    if (DependencyManager* m = Instance())
        for (const Entry& e : m->services)
            if (Object* o = Live(e))
                out.push_back(dynamic_cast<IDependencyService*>(o));
    return out;
}

size_t DependencyManager::ListenerCount(const TypeInfo& type)
{
    DependencyManager* m = Instance();
    if (!m)
        return 0;
    // Uses find rather than operator[], so asking about an unknown class adds no empty list.
    auto it = m->listeners.find(&type);
    return it == m->listeners.end() ? 0 : it->second.Count();
}

} // namespace Korvo
