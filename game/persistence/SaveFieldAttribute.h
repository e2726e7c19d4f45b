#pragma once
// A saved field is a reflected field registered with `.Saved()`:
//
//   ENGINE_DEFINE_TYPE(Chest, DependencyBehaviour)
//   {
//       t.Implements(ISavable::StaticType());
//       t.Field<&Chest::coins>("coins").Saved();
//   }
//
// The save handler walks them with TypeInfo::CollectFields(SaveFieldAttribute):
// the class's own fields of any access, then the public and protected fields
// of its bases, each in declaration order.

#include "engine/core/TypeInfo.h"

inline constexpr uint32_t SaveFieldAttribute = engine::FIELD_SAVED;
