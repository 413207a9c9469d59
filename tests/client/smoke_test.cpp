// Window smoke test: the real game under Xvfb with software GL signs in as a guest from a
// script, plays a few seconds and saves a screenshot, which must show a drawn scene.
//
// Runs only when ZEDROAD_CLIENT_BINARY names the zedroad program (CTest's client_smoke sets it,
// with ZEDROAD_SMOKE_ARTIFACTS for where the screenshot is kept); skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace client {
namespace {

namespace fs = std::filesystem;

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr double kCoinsInASecond = 50.0;  // a new player's income is far below this

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the argument vector with extra environment, standard output and error to files;
// answers the exit status (-1 when it could not start).
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const fs::path& out, const fs::path& err) {
    // The extra entries replace inherited ones of the same name (a shell in between keeps the
    // last of two, the C library the first: so there is only one).
    std::vector<std::string> env = extraEnv;
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        for (const std::string& extra : extraEnv) replaced = replaced || nameOf(extra) == nameOf(*e);
        if (!replaced) env.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Picture {
    int width = 0, height = 0;
    std::size_t distinctColors = 0;
    double shareUnlikeCorner = 0.0;  // pixels that differ from the top-left one
};

Picture Inspect(const fs::path& png) {
    Picture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3);
    if (pixels == nullptr) return picture;
    std::set<unsigned> colors;
    std::size_t unlike = 0;
    const std::size_t count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    const unsigned corner = (pixels[0] << 16) | (pixels[1] << 8) | pixels[2];
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned c = (pixels[3 * i] << 16) | (pixels[3 * i + 1] << 8) | pixels[3 * i + 2];
        colors.insert(c);
        if (c != corner) ++unlike;
    }
    stbi_image_free(pixels);
    picture.distinctColors = colors.size();
    picture.shareUnlikeCorner = static_cast<double>(unlike) / static_cast<double>(count);
    return picture;
}

// Runs the game under Xvfb with a throwaway home; keeps screenshots under the artifacts folder.
class ClientSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("ZEDROAD_CLIENT_BINARY");
        if (path == nullptr)
            GTEST_SKIP() << "ZEDROAD_CLIENT_BINARY is not set (run through CTest's client_smoke)";
        binary = path;
        const char* artifacts = std::getenv("ZEDROAD_SMOKE_ARTIFACTS");
        keep = artifacts != nullptr ? fs::path(artifacts) : fs::temp_directory_path();
        fs::create_directories(keep);
        char pattern[] = "/tmp/zedroad-smoke-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
        fs::create_directories(work / "state");
        fs::create_directories(work / "data");
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    // The game's exit status; the answers and error lines land in `answers` and `transcript`.
    // The game writes its status to a file through a shell, so that a failure of xvfb-run's own
    // clean-up after the game ended (seen now and then: "problem while cleaning up temporary
    // directory") is not taken for the game's; it still shows in the transcript.
    int RunGame(const std::vector<std::string>& gameArgs) {
        const fs::path statusFile = work / "status.txt";
        fs::remove(statusFile);
        std::vector<std::string> args = {"xvfb-run",
                                         "-a",
                                         "-s",
                                         "-screen 0 1280x1024x24",
                                         "sh",
                                         "-c",
                                         "\"$0\" \"$@\"; echo $? > \"" + statusFile.string() + "\"",
                                         binary};
        args.insert(args.end(), gameArgs.begin(), gameArgs.end());
        const std::vector<std::string> env = {
            "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy", "XDG_STATE_HOME=" + (work / "state").string(),
            "XDG_DATA_HOME=" + (work / "data").string(),
            // Mesa and X keep allocations until exit; leaks there are not ours.
            "ASAN_OPTIONS=detect_leaks=0"};
        const int status = RunProgram(args, env, work / "out.txt", work / "err.txt");
        answers = ReadLines(work / "out.txt");
        std::ostringstream all;
        for (const std::string& line : answers) all << line << "\n";
        for (const std::string& line : ReadLines(work / "err.txt")) all << "stderr: " << line << "\n";
        transcript = all.str();
        std::ifstream recorded(statusFile);
        int gameStatus = 0;
        return recorded >> gameStatus ? gameStatus : status;
    }

    fs::path Screenshot(const std::string& name) {
        fs::path shot = keep / name;
        fs::remove(shot);
        return shot;
    }

    std::string binary;
    fs::path keep, work;
    std::vector<std::string> answers;
    std::string transcript;
};

TEST_F(ClientSmoke, SignsInAsAGuestAndDrawsTheScene) {
    const fs::path script = work / "script.txt";
    {
        std::ofstream out(script);
        // One command per frame; `frames` lets the sign-in complete before the checks.
        out << "text Canvas/SignIn/Anonymous/Text\n"
               "click Canvas/SignIn/Anonymous\n"
               "frames 20\n"
               "set record.rehber 5\n"
               "frames 20\n"
               "log\n"
               "get record.Coin\n"
               "text Canvas/TopBar/Coins\n";
    }
    const fs::path shot = Screenshot("client_smoke.png");
    const int status =
        RunGame({"--script", script.string(), "--screenshot", shot.string(), "--after", "4", "--size",
                 std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight)});
    ASSERT_EQ(status, 0) << transcript;

    ASSERT_GE(answers.size(), 4u) << transcript;
    EXPECT_EQ(answers[0], "Play as guest");
    EXPECT_EQ(answers[1], "ok");
    EXPECT_NE(std::find(answers.begin(), answers.end(), "info: Firebase bağlantısı başarılı!"), answers.end())
        << transcript;

    // The coins shown at the top are the record's (a frame apart: the income of a second at most).
    const std::string recordCoins = answers[answers.size() - 2];
    std::string shownCoins = answers.back();
    std::erase_if(shownCoins, [](char c) { return c == ','; });
    char* end = nullptr;
    const double record = std::strtod(recordCoins.c_str(), &end);
    ASSERT_TRUE(end != recordCoins.c_str() && *end == '\0') << "no record after signing in:\n" << transcript;
    const double shown = std::strtod(shownCoins.c_str(), &end);
    ASSERT_TRUE(end != shownCoins.c_str()) << transcript;
    EXPECT_GT(record, 0.0);
    EXPECT_NEAR(shown, record, kCoinsInASecond) << transcript;

    ASSERT_TRUE(fs::exists(shot)) << transcript;
    const Picture picture = Inspect(shot);
    EXPECT_EQ(picture.width, kWindowWidth);
    EXPECT_EQ(picture.height, kWindowHeight);
    EXPECT_GT(picture.distinctColors, 50u) << "a blank or flat picture";
    EXPECT_GT(picture.shareUnlikeCorner, 0.2) << "mostly one color";
}

TEST_F(ClientSmoke, UnusableSettingsShowTheErrorAndExitWithOne) {
    const fs::path shot = Screenshot("client_smoke_error.png");
    const fs::path missing = work / "missing.toml";
    const int status = RunGame({"--config", missing.string(), "--screenshot", shot.string()});
    EXPECT_EQ(status, 1) << transcript;
    EXPECT_NE(transcript.find("stderr: zedroad: "), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(missing.string()), std::string::npos) << "the error names the file:\n"
                                                                    << transcript;
    ASSERT_TRUE(fs::exists(shot)) << transcript;
    EXPECT_GT(Inspect(shot).distinctColors, 10u) << "the error screen shows text";
}

}  // namespace
}  // namespace client
