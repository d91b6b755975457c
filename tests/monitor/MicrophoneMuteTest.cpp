/*
 * Exercises the microphone mute toggle against a real PulseAudio daemon started per test in a
 * temporary folder, and against a scripted mixer used when no sound server answers. The fixture
 * gives TMicrophoneMute a ScriptedMixer and a message sink, and keeps a raw pointer to the mixer
 * to script and inspect it. SetUpEndpoint picks the default source. Each press toggles that
 * source, picks one again when none is held or the held one is lost, and falls back to the mixer
 * only when the server cannot be reached.
 */
#include "PulseDaemon.h"

#include "monitor/core/MicrophoneMute.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace orn {
namespace {

// Records calls and answers from a script.
class ScriptedMixer : public MicrophoneMixer {
public:
    // Every readMute returns this as scripted; the default reads unmuted with status Ok.
    MixerRead readResult{MixerStatus::Ok, false};
    MixerStatus setResult = MixerStatus::Ok;
    std::vector<std::string> calls;
    MixerRead readMute() override {
        calls.push_back("read");
        return readResult;
    }
    MixerStatus setMute(bool muted) override {
        calls.push_back(muted ? "set muted" : "set unmuted");
        return setResult;
    }
};

class MicrophoneMuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "orn-mic-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the template is a mutable string.
        folder_ = ::mkdtemp(templ.data());
        auto m = std::make_unique<ScriptedMixer>();
        // The raw pointer stays usable only while mute owns the mixer, which TearDown ends first.
        mixer = m.get();
        mute = std::make_unique<TMicrophoneMute>([this](std::string_view s) { messages.emplace_back(s); },
                                                 std::move(m));
    }
    void TearDown() override {
        // The toggle is released while the daemon still runs, and the folder handed to the daemon
        // is removed last.
        mute.reset();
        daemon.reset();
        std::filesystem::remove_all(folder_);
    }
    void startDaemon(const std::vector<std::string>& modules) {
        daemon = std::make_unique<test::PulseDaemon>(folder_, modules);
        ASSERT_TRUE(daemon->ready()) << "pulseaudio did not start";
    }

    std::filesystem::path folder_;
    std::unique_ptr<test::PulseDaemon> daemon;
    ScriptedMixer* mixer = nullptr;
    std::vector<std::string> messages;
    std::unique_ptr<TMicrophoneMute> mute;
};

TEST_F(MicrophoneMuteTest, TwoPressesMuteAndUnmuteTheDefaultSource) {
    startDaemon({"module-null-source source_name=testmic"});
    mute->SetUpEndpoint();
    ASSERT_TRUE(mute->HasEndpoint());
    EXPECT_EQ(mute->EndpointName(), "testmic");
    EXPECT_FALSE(daemon->sourceMuted("testmic"));
    mute->MicrophoneMute();
    EXPECT_TRUE(daemon->sourceMuted("testmic"));
    mute->MicrophoneMute();
    EXPECT_FALSE(daemon->sourceMuted("testmic"));
    // An empty mixer log shows that both presses went through the sound server.
    EXPECT_TRUE(mixer->calls.empty());
}

TEST_F(MicrophoneMuteTest, KeepsTheSourceTakenAtSetUpWhenTheDefaultChanges) {
    startDaemon({"module-null-source source_name=mic1", "module-null-source source_name=mic2"});
    daemon->pactl("set-default-source mic1");
    mute->SetUpEndpoint();
    // The default moves after set-up, yet the press below still acts on mic1.
    daemon->pactl("set-default-source mic2");
    mute->MicrophoneMute();
    EXPECT_TRUE(daemon->sourceMuted("mic1"));
    EXPECT_FALSE(daemon->sourceMuted("mic2"));
}

TEST_F(MicrophoneMuteTest, WithoutASourceAtStartEachPressRetriesTheSetUp) {
    startDaemon({});
    mute->SetUpEndpoint();
    EXPECT_FALSE(mute->HasEndpoint());
    mute->MicrophoneMute();  // nothing to toggle; a sound server answered, so no mixer either
    EXPECT_FALSE(mute->HasEndpoint());
    daemon->pactl("load-module module-null-source source_name=late");
    // This single press finds the late source, sets it up and mutes it.
    mute->MicrophoneMute();
    EXPECT_TRUE(mute->HasEndpoint());
    EXPECT_TRUE(daemon->sourceMuted("late"));
    EXPECT_TRUE(mixer->calls.empty());
    EXPECT_TRUE(messages.empty());
}

// Unplugged microphone or restarted sound server: the press acts on what is there now.
TEST_F(MicrophoneMuteTest, ALostSourceOrServerIsTakenAgain) {
    startDaemon({"module-null-source source_name=mic1", "module-null-source source_name=mic2"});
    daemon->pactl("set-default-source mic1");
    mute->SetUpEndpoint();
    // The module index is the leading number of the line that loaded mic1. rfind finds the start
    // of that line, or position 0 for the first line, and stoi reads the leading digits.
    const std::string modules = daemon->pactl("list short modules");
    const auto line = modules.find("source_name=mic1");
    ASSERT_NE(line, std::string::npos);
    const auto start = modules.rfind('\n', line);
    daemon->pactl("unload-module " + std::to_string(std::stoi(modules.substr(start == std::string::npos ? 0 : start + 1))));
    // With mic1 gone, the press takes the current default, mic2, and mutes it.
    mute->MicrophoneMute();
    EXPECT_EQ(mute->EndpointName(), "mic2");
    EXPECT_TRUE(daemon->sourceMuted("mic2"));

    daemon.reset();
    startDaemon({"module-null-source source_name=fresh"});
    // A new daemon counts as a lost server; the press sets up against it and finds fresh.
    mute->MicrophoneMute();
    EXPECT_EQ(mute->EndpointName(), "fresh");
    EXPECT_TRUE(daemon->sourceMuted("fresh"));
}

TEST_F(MicrophoneMuteTest, ChangesOfTheSourceAreNotified) {
    startDaemon({"module-null-source source_name=testmic"});
    mute->SetUpEndpoint();
    daemon->pactl("set-source-mute testmic 1");
    // The notification comes on libpulse's own thread; wait for it, bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mute->ChangeNotifications() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(mute->ChangeNotifications(), 0u);
    EXPECT_FALSE(mute->VolumeUpdating());
}

TEST_F(MicrophoneMuteTest, WithoutASoundServerTheMixerIsToggled) {
    ::setenv("PULSE_SERVER", ("unix:" + (folder_ / "nobody-here").string()).c_str(), 1);
    // The mixer is read first and set to the inverse only after an Ok read. Unavailable stays
    // silent, while a failed read or a failed set each report one message.
    struct Case {
        MixerRead read;
        MixerStatus set;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
    } cases[] = {
        {{MixerStatus::Ok, false}, MixerStatus::Ok, {"read", "set muted"}, {}},
        {{MixerStatus::Ok, true}, MixerStatus::Ok, {"read", "set unmuted"}, {}},
        {{MixerStatus::Unavailable, false}, MixerStatus::Ok, {"read"}, {}},
        {{MixerStatus::NoMuteControl, false}, MixerStatus::Ok, {"read"}, {"GetLineInfo Error"}},
        {{MixerStatus::ValueFailed, false}, MixerStatus::Ok, {"read"}, {"SetControlDetails Error"}},
        {{MixerStatus::Ok, false}, MixerStatus::ValueFailed, {"read", "set muted"}, {"SetControlDetails Error"}},
    };
    for (const auto& c : cases) {
        mixer->calls.clear();
        messages.clear();
        mixer->readResult = c.read;
        mixer->setResult = c.set;
        mute->MicrophoneMute();
        EXPECT_FALSE(mute->HasEndpoint());
        EXPECT_EQ(mixer->calls, c.calls);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(AlsaMicrophoneMixer, NoSoundCardToggleNothingSilently) {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    // Skips only when the first line of /proc/asound/cards is readable, non-empty and lacks "no
    // soundcards"; if the file cannot be opened, the test runs.
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos && !first.empty())
        GTEST_SKIP() << "this machine has a sound card";
    auto mixer = makeAlsaMicrophoneMixer();
    // With no card, both calls answer Unavailable, the status the toggle treats as silent.
    EXPECT_EQ(mixer->readMute().status, MixerStatus::Unavailable);
    EXPECT_EQ(mixer->setMute(true), MixerStatus::Unavailable);
}

}  // namespace
}  // namespace orn
