// A store that cannot be written: the state change is logged as a failed save, play goes on
// with the new state, and the file on disk keeps its earlier content.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "framework/audio/sound.h"
#include "services/services_fixture.h"

namespace Quoriel {
namespace {

class ReadOnlyStoreTest : public testing::ServicesTest {};

// Also with the log file on a full disk: the failed save reaches stderr then.
TEST_F(ReadOnlyStoreTest, AFailedSaveIsLoggedAndTheOldStoreStaysIntact) {
    Sound::Initialize();
    Sound::Enable();  // the store on disk now holds states.sound = 0
    ASSERT_EQ(StoredInt("states.sound"), 0);
    const std::string store = engine::Preferences::Path();
    std::string before;
    {
        std::ifstream in(store);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const char* logFile : {"", "/dev/full"}) {
        SCOPED_TRACE(std::string("log file '") + logFile + "'");
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        ::chmod(dataDir.c_str(), 0555);

        // Root writes anywhere: the write is tried by an unprivileged child then.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(3);
            }
            if (*logFile != '\0' && !engine::Log::OpenFile(logFile)) {
                ::_exit(4);
            }
            ::dup2(::fileno(err), STDERR_FILENO);
            int errors = 0;
            const int token =
                engine::Log::AddListener([&errors](engine::LogLevel level, std::string_view) {
                    errors += level == engine::LogLevel::Error;
                });
            Sound::Disable();  // must neither throw nor crash
            engine::Log::RemoveListener(token);
            engine::Log::CloseFile();
            const bool playsOn = Sound::GetState() == FeatureState::Disabled;
            ::_exit(errors > 0 && playsOn ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::chmod(dataDir.c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error logged or the state was lost";
        std::rewind(err);
        std::string said;
        for (int c; (c = std::fgetc(err)) != EOF;) {
            said += static_cast<char>(c);
        }
        std::fclose(err);
        EXPECT_NE(said.find("the changes are kept for the next save"), std::string::npos) << said;
        std::ifstream in(store);
        const std::string after(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(after, before);
        EXPECT_EQ(StoredInt("states.sound"), 0);
    }
}

}  // namespace
}  // namespace Quoriel
