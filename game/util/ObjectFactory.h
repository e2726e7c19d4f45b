#pragma once
// A cyclic pool of copies of a template, made under a parent transform. The
// pool holds references: an item destroyed elsewhere reads as empty.
//
//   ObjectFactory<Money> bundles{moneyTemplate};
//   bundles.Create(&holder->GetTransform());
//   engine::Ref<Money> next = bundles.Next();

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/scene/SceneTemplate.h"
#include "game/util/BaseFactory.h"

template <class T>
class ObjectFactory : public BaseFactory<engine::Ref<T>> {
public:
    ObjectFactory() = default;
    explicit ObjectFactory(engine::TemplateOf<T> itemTemplate, int size = 4) : itemTemplate_(itemTemplate)
    {
        this->factorySize = size;
    }

    const engine::TemplateOf<T>& itemTemplate() const { return itemTemplate_; }

    // Makes the pool under `parent` (the active scene's root without one).
    void Create(engine::Transform* parent)
    {
        transform = parent ? &parent->GetObject() : nullptr;
        this->CreateFactory();
    }

    // Destroys every item of the pool, last first, and empties it.
    void Recycle() override
    {
        if (!this->m_list)
            return;
        for (auto it = this->m_list->rbegin(); it != this->m_list->rend(); ++it)
            if (T* item = it->Get())
                engine::Destroy(&item->GetObject());
        this->m_list->clear();
    }

protected:
    // A copy of the template under the parent, at the template's own
    // placement taken as a world placement.
    engine::Ref<T> CreateFactoryItem() override
    {
        if (!itemTemplate_.asset)
            return nullptr;
        const engine::SceneObjectEntry& root = itemTemplate_.asset->Document().Objects().front();
        engine::Transform* parent = transform.Get() ? &transform->GetTransform() : nullptr;
        engine::SceneObject* copy = itemTemplate_.asset->Instantiate(root.position, root.rotation, parent);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    engine::TemplateOf<T> itemTemplate_;
    engine::Ref<engine::SceneObject> transform; // the parent of new items
};
