#pragma once
// The log: three levels, each entry with an optional context object and the
// place in the code that wrote it. One call per level:
//
//     Log::Warning(this, "no holder for stack level {}", level);
//     Log::Error("the sky shader does not build: {}", error);
//
// The text is a format string checked at compile time (fmt's syntax); the
// place of the call is taken by default. The message names neither the
// context's class nor its object: the sinks add class, object and place once
// (see FormatLogEntry). Sinks receive every entry; the console sink is
// installed by default.
//
// fmt/core.h is the light part of fmt; the formatting itself happens in
// Log.cpp through fmt::vformat.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#if __has_include(<source_location>)
#include <source_location>
#endif

#include "engine/core/Object.h"

namespace engine {

#if defined(__cpp_lib_source_location) && !(defined(__clang__) && __clang_major__ < 16)
using SourcePlace = std::source_location;
#else
// Where std::source_location is missing (the browser build's library) or
// cannot be a default argument of a consteval constructor (clang before 16),
// the same interface comes from the compiler's builtins.
struct SourcePlace {
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                         const char* function = __builtin_FUNCTION()) noexcept
    {
        SourcePlace place;
        place.file = file;
        place.lineNumber = line;
        place.function = function;
        return place;
    }
    constexpr const char* file_name() const noexcept { return file; }
    constexpr const char* function_name() const noexcept { return function; }
    constexpr uint_least32_t line() const noexcept { return lineNumber; }
    constexpr uint_least32_t column() const noexcept { return 0; }

private:
    const char* file = "";
    const char* function = "";
    uint_least32_t lineNumber = 0;
};
#endif

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;        // the text alone, without class, object or place
    std::string contextClass;   // class name of the context object, empty without one
    std::string contextName;    // name of the context object, empty without one
    ObjectHandle context;       // reads as empty once the object is gone
    SourcePlace where;          // the call that wrote the entry
};

// "info", "warning" or "error".
const char* LogLevelName(LogLevel level);
// The file name (without its folders) and line of the call, e.g. "Gem.cpp:138".
std::string LogPlace(const LogEntry& entry);
// One line: the message, preceded by the context's class and quoted name when
// there is one, followed by the place:
//     Gem "crystal 3": there is no stack to take the mined crystal (Gem.cpp:138)
// Without the level; each sink shows that its own way. A sink with little
// room can leave the place out.
std::string FormatLogEntry(const LogEntry& entry, bool withPlace = true);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Writes to standard error, one line an entry: "[warning] " and FormatLogEntry.
class ConsoleLogSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
};

// Keeps every entry, for tests. Installs itself for its lifetime.
class MemoryLogSink : public LogSink {
public:
    explicit MemoryLogSink(bool silenceConsole = true);
    ~MemoryLogSink() override;
    void Write(const LogEntry& entry) override { entries.push_back(entry); }

    // Entries of `level` whose line contains `text`: the message, after the
    // context's class and name (FormatLogEntry without the place).
    int Count(LogLevel level, std::string_view text = {}) const;
    bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
    void Clear() { entries.clear(); }

    std::vector<LogEntry> entries;

private:
    bool silenced;
};

namespace Log {

// A format string for `Args`, checked when the call compiles, and the place
// of the call. Converts implicitly from a string literal.
template <typename... Args>
struct FormatAt {
    template <typename Text>
        requires(std::is_convertible_v<const Text&, std::string_view> && !std::is_null_pointer_v<Text>)
    consteval FormatAt(const Text& text, SourcePlace place = SourcePlace::current()) : format(text), where(place)
    {
    }
    fmt::format_string<Args...> format;
    SourcePlace where;
};
// The arguments are deduced from the values alone, never from the format.
template <typename... Args>
using Format = FormatAt<std::type_identity_t<Args>...>;

// Formats and writes one entry; the calls below come through here.
void VWrite(LogLevel level, const Object* context, SourcePlace where, fmt::string_view format,
            fmt::format_args args);
// Writes a text that is already whole (no formatting), e.g. for helpers that
// pass on their own caller's place.
void WriteText(LogLevel level, const Object* context, std::string message,
               SourcePlace where = SourcePlace::current());

template <typename... Args>
void Write(LogLevel level, const Object* context, Format<Args...> format, Args&&... args)
{
    VWrite(level, context, format.where, format.format, fmt::make_format_args(args...));
}

template <typename... Args>
void Info(const Object* context, Format<Args...> format, Args&&... args)
{
    VWrite(LogLevel::Info, context, format.where, format.format, fmt::make_format_args(args...));
}
template <typename... Args>
void Info(Format<Args...> format, Args&&... args)
{
    VWrite(LogLevel::Info, nullptr, format.where, format.format, fmt::make_format_args(args...));
}
template <typename... Args>
void Warning(const Object* context, Format<Args...> format, Args&&... args)
{
    VWrite(LogLevel::Warning, context, format.where, format.format, fmt::make_format_args(args...));
}
template <typename... Args>
void Warning(Format<Args...> format, Args&&... args)
{
    VWrite(LogLevel::Warning, nullptr, format.where, format.format, fmt::make_format_args(args...));
}
template <typename... Args>
void Error(const Object* context, Format<Args...> format, Args&&... args)
{
    VWrite(LogLevel::Error, context, format.where, format.format, fmt::make_format_args(args...));
}
template <typename... Args>
void Error(Format<Args...> format, Args&&... args)
{
    VWrite(LogLevel::Error, nullptr, format.where, format.format, fmt::make_format_args(args...));
}

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The console sink can be switched off (tests, benchmarks).
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();

// Listeners are called on the main thread only, with every entry in the order
// the main thread sees them: an entry written on the main thread reaches them
// inside the call that wrote it; one written on another thread is queued to
// the main-thread queue and reaches them when the frame runs that queue. An
// entry that a listener writes while being called reaches every listener after
// the current one has been delivered. Safe to add and remove from a listener.
using Listener = std::function<void(const LogEntry& entry)>;
using ListenerId = uint64_t;
ListenerId AddListener(Listener listener);
void RemoveListener(ListenerId id);
// The thread the engine was loaded on.
bool OnMainThread();
} // namespace Log

} // namespace engine
