#pragma once
// The service registry: one service per exact class, in registration order,
// and the subscriptions of dependency fields that want a class.

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Event.h"
#include "game/core/Korvo/IDependencyService.h"
#include "game/core/PersistentBehaviour.h"

namespace Korvo {

class DependencyManager : public PersistentBehaviour<DependencyManager> {
    ENGINE_OBJECT(DependencyManager)
public:
    // Calls every subscribed callback in subscription order.
    using ServiceCaller = engine::Event<IDependencyService*>;
    using ReassignAction = std::function<void(IDependencyService*)>;

    // Registers under the service's exact class (replacing an earlier one of
    // that class in place) and notifies the subscribers of that exact class.
    static void SetDependency(IDependencyService* dependencyService);

    // The first live service that is a T; no subscription is made. A service
    // whose destroy step has run is not live, even while its batch of
    // destroys is still under way.
    template <class T>
    static T* GetDependency()
    {
        DependencyManager* m = Instance();
        if (!m)
            return nullptr;
        for (const Entry& e : m->services)
            if (engine::Object* o = Live(e))
                if (T* t = dynamic_cast<T*>(o))
                    return t;
        return nullptr;
    }

    // The first live service that is a `requestedType`; subscribes
    // `reassignAction` under `requestedType` whether or not one was found.
    // `owner` (the subscriber) is never called once destroyed.
    static bool TryGetDependencyFromType(const engine::TypeInfo& requestedType, ReassignAction reassignAction,
                                         IDependencyService*& returnedService, const engine::Object* owner = nullptr);

    // Removes the entry of the service's exact class (it may be another
    // instance of that class). Nobody is notified.
    static void ClearDependency(IDependencyService* dependencyService);
    static void ClearAllDependenciesAndCallers();

    // Live services in registration order.
    static std::vector<IDependencyService*> GetServices();
    // Subscriptions kept under `type`. Those of destroyed subscribers are
    // dropped as the list grows and before each notification, so a long game
    // that keeps spawning consumers (crystals, bundles) does not pile them up.
    static size_t ListenerCount(const engine::TypeInfo& type);

    void OnCreate() override;

private:
    struct Entry {
        engine::Ref<engine::Object> service;
        const engine::TypeInfo* exactType = nullptr;
    };
    // The entry's service, unless it is gone or its destroy step has run.
    static engine::Object* Live(const Entry& e);
    bool ContainsDependency(IDependencyService* dependencyService, int& atIndex) const;
    void AddListenerIfNotPresentForType(const engine::TypeInfo& requestedType);
    static void DropDestroyedSubscribers(ServiceCaller& caller);

    static constexpr size_t SUBSCRIPTIONS_ROOM = 128; // per class, made with its list
    std::vector<Entry> services;
    std::map<const engine::TypeInfo*, ServiceCaller> listeners;
    // Per type, the subscription count after the last drop: the next drop
    // comes when the count has doubled, so dropping costs O(1) a subscription.
    std::map<const engine::TypeInfo*, size_t> listenersAfterDrop;
};

} // namespace Korvo
