#pragma once
// Text helpers on plain strings.

#include <string>
#include <string_view>

class StringExtensions {
public:
    // Every match of the regular expression `pattern` (UTF-8, with look-behind
    // and look-ahead; `.` stops at a line end) in `inputText` replaced by
    // `newContent`, taken literally ("$1" is just text).
    //
    // A malformed pattern or input (text that is not UTF-8) changes nothing:
    // the input comes back as it was, and the error, saying what is wrong and
    // at which offset, goes into `error` when given, or to the log.
    static std::string ReplaceTagContentRegex(std::string_view inputText, std::string_view pattern,
                                              std::string_view newContent, std::string* error = nullptr);
};
