// log: the process-wide list of sinks and the three sinks the programs use.
#include "engine/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {
// Passes each log line to every registered sink, under one mutex that also guards adding and
// removing sinks. The stderr and file sinks share WriteLine, while CaptureSink stores copies and
// registers itself for its lifetime. It has a second mutex because its readers do not hold the
// list's lock.
struct Sinks {
    std::mutex mutex;
    std::vector<LogSink*> list;
};
Sinks& TheSinks() {
    static Sinks* sinks = new Sinks;  // never destroyed: logging stays safe during static tear-down
    return *sinks;
}

void WriteLine(std::FILE* file, LogLevel level, std::string_view text) {
    // The precision bounds the read, as a string_view need not end in a zero; the level names are
    // literals, so they do.
    std::fprintf(file, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(text.size()), text.data());
    std::fflush(file);
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    Sinks& sinks = TheSinks();
    // Held while the sinks run, so a sink must not log or change the list from its Write. In
    // return, once RemoveSink returns, no call into that sink is still running.
    std::lock_guard lock(sinks.mutex);
    for (LogSink* sink : sinks.list) sink->Write(level, text);
}

void Log::AddSink(LogSink* sink) {
    Sinks& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    // Adding a sink twice has no effect, so it gets each line once.
    if (std::find(sinks.list.begin(), sinks.list.end(), sink) == sinks.list.end()) sinks.list.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    Sinks& sinks = TheSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.list.erase(std::remove(sinks.list.begin(), sinks.list.end(), sink), sinks.list.end());
}

// ---- StderrSink

void StderrSink::Write(LogLevel level, std::string_view text) {
    WriteLine(stderr, level, text);
}

// ---- FileSink

FileSink::FileSink(const std::string& path) {
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) error_ = "cannot open log file " + path + ": " + std::strerror(errno);
}

FileSink::~FileSink() {
    if (file_ != nullptr) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view text) {
    if (file_ != nullptr) WriteLine(file_, level, text);
}

// ---- CaptureSink

CaptureSink::CaptureSink() {
    // The members are already constructed here, so another thread may write at once.
    Log::AddSink(this);
}
CaptureSink::~CaptureSink() {
    Log::RemoveSink(this);
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(Line{level, std::string(text)});
}

std::vector<CaptureSink::Line> CaptureSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<CaptureSink::Line> CaptureSink::TakeNew() {
    std::lock_guard lock(mutex_);
    // With five lines stored and taken_ at 3, this copies the last two; they stay stored for
    // lines() and Contains.
    std::vector<Line> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    taken_ = lines_.size();
    return fresh;
}

bool CaptureSink::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    // Matches a whole line, not a part of one.
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    taken_ = 0;
}

}  // namespace engine
