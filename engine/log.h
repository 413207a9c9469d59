// log: the engine's log with info, warning and error lines, written to the sinks added.
//
// With no sink added, lines go nowhere; the programs add a StderrSink (and a FileSink) at start.
// Safe to call from any thread; sinks are called one line at a time.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Not owned; remove a sink before it is destroyed.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
};

// "[level] text" on standard error.
class StderrSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

// "[level] text" appended to a file. Check ok() after construction.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool ok() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* file_ = nullptr;
    std::string error_;
};

// Keeps the lines, for tests and the console. Adds itself to the log while it lives.
class CaptureSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
        friend bool operator==(const Line&, const Line&) = default;
    };

    CaptureSink();
    ~CaptureSink() override;
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;

    void Write(LogLevel level, std::string_view text) override;
    std::vector<Line> lines() const;
    // The lines written since the last call.
    std::vector<Line> TakeNew();
    bool Contains(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::size_t taken_ = 0;
};

}  // namespace engine
