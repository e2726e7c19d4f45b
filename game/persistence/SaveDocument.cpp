/*
 * Restores saved values into live objects in two passes. The whole text is parsed and its shape
 * checked before any target is touched; then each target's saved fields are looked up by name and
 * handed to SaveFieldConverter::Read. A fault in the document's shape ends the call through
 * `error`, while faults of single fields are gathered in `failures` and the loop goes on.
 */
#include "game/persistence/SaveDocument.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "game/persistence/SaveFieldAttribute.h"
#include "game/persistence/SaveFieldConverter.h"

using namespace engine;
using nlohmann::json;

bool RestoreSaveDocument(const std::string& text, const std::vector<SaveRestoreTarget>& targets, std::string& error,
                         std::vector<SaveFieldFailure>& failures)
{
    json document;
    if (!ParseJson(text, document, error))
        return false;
    if (!document.is_object()) {
        error = "the document is " + std::string(document.type_name()) + ", not an object of components";
        return false;
    }
    for (const auto& [guid, fields] : document.items())
        if (!fields.is_object()) {
            error = "the member \"" + guid + "\" is " + fields.type_name() + ", not an object of fields";
            return false;
        }

    for (const SaveRestoreTarget& target : targets) {
        const auto member = document.find(target.guid);
        // A target the document has no member for keeps its values and is not reported, whereas a
        // field missing from a member that does exist is.
        if (member == document.end())
            continue;
        for (const FieldInfo* f : target.object->Type().CollectFields(SaveFieldAttribute)) {
            std::string why;
            const auto stored = member->find(f->name);
            if (stored == member->end()) {
                why = "no value is stored for it under \"" + target.guid + "\"";
            } else if (stored->is_array() && stored->empty()) {
                continue; // an empty array leaves the field as it is
            } else if (SaveFieldConverter::Read(*stored, *f, *target.object, why)) {
                continue;
            }
            failures.push_back({target.object, f->name, std::move(why)});
        }
    }
    return true;
}
