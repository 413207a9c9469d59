// Log: lines reach every sink added, capture hands out new lines, a file sink reports open failures.
#include "engine/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using engine::CaptureSink;
using engine::Log;
using engine::LogLevel;

TEST(Log, CaptureKeepsLevelAndTextAndHandsOutNewLines) {
    // Capture starts with construction: no AddSink call comes before the first line is logged,
    // unlike the FileSink below, which has to be added by hand.
    CaptureSink capture;
    Log::Info("Zombie spawned");
    Log::Warning("low coins");
    EXPECT_EQ(capture.TakeNew(), (std::vector<CaptureSink::Line>{{LogLevel::Info, "Zombie spawned"},
                                                                 {LogLevel::Warning, "low coins"}}));
    Log::Error("save failed");
    // TakeNew moves a read position forward, so the two earlier lines are not handed out again,
    // while lines() still holds all three.
    EXPECT_EQ(capture.TakeNew(), (std::vector<CaptureSink::Line>{{LogLevel::Error, "save failed"}}));
    EXPECT_TRUE(capture.TakeNew().empty());
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_TRUE(capture.Contains("low coins"));
}

TEST(Log, RemovedSinksGetNothing) {
    CaptureSink kept;
    {
        // The inner scope ends this sink's life before "two" is logged, so that line must reach
        // kept alone, and kept ends with both lines.
        CaptureSink gone;
        Log::Info("one");
        EXPECT_EQ(gone.lines().size(), 1u);
    }
    Log::Info("two");
    EXPECT_EQ(kept.lines().size(), 2u);
}

TEST(Log, FileSinkAppendsLinesAndReportsAFileItCannotOpen) {
    // The process id keeps test processes running side by side from sharing one file, whose mixed
    // lines would break the exact comparison below.
    const std::string path = ::testing::TempDir() + "engine_log_test_" + std::to_string(getpid()) + ".log";
    {
        engine::FileSink sink(path);
        ASSERT_TRUE(sink.ok()) << sink.error();
        Log::AddSink(&sink);
        Log::Info("Game started");
        Log::Error("no network");
        // The log was given the address of a local object, so it has to let go before the block
        // ends.
        Log::RemoveSink(&sink);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[info] Game started\n[error] no network\n");
    std::remove(path.c_str());

    engine::FileSink bad("/nonexistent-dir/x.log");
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("/nonexistent-dir/x.log"), std::string::npos);
    bad.Write(LogLevel::Info, "dropped");  // harmless
}

}  // namespace
