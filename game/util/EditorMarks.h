#pragma once
// Field marks read only by the editing tools' drawing of authored values
// (TypeBuilder::FieldMark).

namespace EditorMarks {
// Shown, not editable.
inline constexpr const char* READ_ONLY = "ReadOnlyAttribute";
// A 2-vector holding a range, and the bounds it may move in.
inline constexpr const char* VECTOR_RANGE = "VectorRangeAttribute";
// The same for whole-number vectors.
inline constexpr const char* VECTOR_INT_RANGE = "VectorIntRangeAttribute";
} // namespace EditorMarks
