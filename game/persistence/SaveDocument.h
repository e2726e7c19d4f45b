#pragma once
// Restoring saved fields from the save document:
//
//   { "<guid>": { "<field>": value, ... }, ... }
//
// The document is checked as a whole first, so a bad one applies nothing.
// Each saved field of a target is then read from its GUID's member; a field
// that cannot be restored keeps its value and is reported, the others apply.

#include <string>
#include <vector>

namespace engine {
class Object;
}

struct SaveRestoreTarget {
    std::string guid;
    engine::Object* object = nullptr;
};

struct SaveFieldFailure {
    engine::Object* object = nullptr;
    std::string field;
    std::string why;
};

// False, and `error` saying why, for a document that does not parse or is not
// an object of objects of fields.
bool RestoreSaveDocument(const std::string& text, const std::vector<SaveRestoreTarget>& targets, std::string& error,
                         std::vector<SaveFieldFailure>& failures);
