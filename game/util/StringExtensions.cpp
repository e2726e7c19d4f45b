/*
 * Replaces regular expression matches in UTF-8 text through PCRE2. The pattern is compiled on each
 * call, then the substitution runs into a buffer of guessed size and once more if that was too
 * small. A failure at any step goes through one local helper, which reports the message and hands
 * back the input unchanged.
 */
#include "game/util/StringExtensions.h"

// Must come before the include: pcre2.h uses it to map the plain pcre2_ names to the 8-bit
// library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "engine/core/Log.h"

namespace {

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    // A negative length means PCRE2 has no complete text to give, so the bare number is reported
    // instead.
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (length < 0)
        return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

// These deleters let unique_ptr release the PCRE2 objects on each of the early returns below.
struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

} // namespace

std::string StringExtensions::ReplaceTagContentRegex(std::string_view inputText, std::string_view pattern,
                                                     std::string_view newContent, std::string* error)
{
    const auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        else
            engine::Log::Error("{}", message);
        return std::string(inputText);
    };
    // Cleared first, so that an empty string after the call means success even if the caller
    // reuses the variable.
    if (error)
        error->clear();

    int code = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> compiled(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                                                    pattern.size(), PCRE2_UTF, &code, &offset,
                                                                    nullptr));
    if (!compiled)
        return fail("ReplaceTagContentRegex: the pattern \"" + std::string(pattern) + "\" is malformed at offset " +
                    std::to_string(offset) + ": " + ErrorText(code));

    std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
        pcre2_match_data_create_from_pattern(compiled.get(), nullptr));
    if (!match)
        return fail("ReplaceTagContentRegex: out of memory");

    const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    // Room for about one insertion: 8 bytes of text and 3 of new content give 27. Many matches can
    // need more.
    std::string output(inputText.size() + newContent.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Capacity going in; on success PCRE2 sets it to the length written, without the
        // terminating zero, hence the resize.
        PCRE2_SIZE length = output.size();
        const int result =
            pcre2_substitute(compiled.get(), reinterpret_cast<PCRE2_SPTR>(inputText.data()), inputText.size(), 0,
                             options, match.get(), nullptr, reinterpret_cast<PCRE2_SPTR>(newContent.data()),
                             newContent.size(), reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
        if (result >= 0) {
            output.resize(length);
            return output;
        }
        if (result == PCRE2_ERROR_NOMEMORY && attempt == 0) {
            // `length` now holds the size needed, the terminating zero included.
            output.assign(length, '\0');
            continue;
        }
        // These codes are negative and count downwards, so ERR1 is the upper bound and ERR21 the
        // lower.
        if (result <= PCRE2_ERROR_UTF8_ERR1 && result >= PCRE2_ERROR_UTF8_ERR21)
            return fail("ReplaceTagContentRegex: the text is not valid UTF-8 at byte " +
                        std::to_string(pcre2_get_startchar(match.get())) + ": " + ErrorText(result));
        return fail("ReplaceTagContentRegex: the pattern \"" + std::string(pattern) + "\" failed: " +
                    ErrorText(result));
    }
    return fail("ReplaceTagContentRegex: the replacement did not fit");
}
