// A process of another user id must not reach a program's endpoint, even where file permissions
// would let it, and a program must not talk to an endpoint run by another user. The tests with a
// real second user need root; the others stand in for it by changing the uid check.
#include "EndpointFixture.h"

#include "common/ui/messaging/UnixSocket.h"
#include "common/ui/messaging/WindowMessages.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstring>

namespace orn {
namespace {

constexpr uid_t kOtherUser = 65534;

class PeerCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    }
    // Runs body in a child process under kOtherUser; returns its exit status.
    template <class F>
    static pid_t asOtherUser(F body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
                ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
                ::_exit(90);
            ::_exit(body());
        }
        return pid;
    }
    static int waitExit(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    test::TempRuntime rt;
    test::WarningLog warnings;
};

// The same refusals on any machine: the check is told to count this process's own user as
// another one, so no second user (and no root) is needed.
class PeerCheckAnyMachine : public ::testing::Test {
protected:
    void SetUp() override {
        me = ::geteuid();
        setPeerUidCheck([this](uid_t uid) { return uid != me; });
    }
    void TearDown() override { setPeerUidCheck({}); }

    uid_t me = 0;
    test::TempRuntime rt;
    test::WarningLog warnings;
};

TEST_F(PeerCheckAnyMachine, MessageFromAnotherUserIsRefused) {
    int calls = 0;
    LocalEndpoint mon({"TOrnMonMain", "", rt.folder(), warnings.sink()},
                      [&](const WindowMessage&) -> std::int64_t { return ++calls; });
    UniqueFd fd = connectSeqPacket(mon.address().socket);  // no check on this side
    ASSERT_TRUE(fd);
    ASSERT_TRUE(sendFrame(fd.get(), {FrameKind::Post, kMsgDeviceInput, 2, 1}));
    for (int i = 0; i < 4; ++i) mon.dispatch();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(warnings.take(), std::vector<std::string>{"refused a message from user id " + std::to_string(me)});
}

TEST_F(PeerCheckAnyMachine, EndpointOfAnotherUserIsNotUsed) {
    int calls = 0;
    LocalEndpoint cfg({"TOrnCfgMain", "ORN_CONFIG_EX", rt.folder(), warnings.sink()},
                      [&](const WindowMessage&) -> std::int64_t { return ++calls; });
    EXPECT_FALSE(findWindow("TOrnCfgMain", "", rt.folder()));
    EXPECT_FALSE(findWindow("", "ORN_CONFIG_EX", rt.folder()));
    EXPECT_FALSE(postMessage(cfg.address(), {kMsgMouseProfileSwitched, 1, 0}));
    EXPECT_EQ(sendMessage(cfg.address(), {kMsgMouseProfileSwitched, 1, 0}, 200), std::nullopt);
    for (int i = 0; i < 4; ++i) cfg.dispatch();
    EXPECT_EQ(calls, 0);
}

TEST_F(PeerCheck, MessageFromAnotherUserIsRefused) {
    int calls = 0;
    LocalEndpoint mon({"TOrnMonMain", "", rt.folder(), warnings.sink()},
                      [&](const WindowMessage&) -> std::int64_t { return ++calls; });
    // Open the way on purpose: only the credential check stands between them.
    ::chmod(rt.root().c_str(), 0711);
    ::chmod(rt.folder().c_str(), 0711);
    ::chmod(mon.address().socket.c_str(), 0777);
    const std::filesystem::path socket = mon.address().socket;
    const pid_t child = asOtherUser([&] {
        UniqueFd fd = connectSeqPacket(socket);
        if (!fd) return 1;
        return sendFrame(fd.get(), {FrameKind::Post, kMsgDeviceInput, 2, 1}) ? 0 : 2;
    });
    ASSERT_EQ(waitExit(child), 0);
    for (int i = 0; i < 4; ++i) mon.dispatch();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(warnings.take(), std::vector<std::string>{"refused a message from user id 65534"});
}

TEST_F(PeerCheck, EndpointOfAnotherUserIsNotUsed) {
    const auto shared = rt.root() / "shared";
    std::filesystem::create_directories(shared);
    ::chmod(rt.root().c_str(), 0711);
    ::chmod(shared.c_str(), 0777);
    const auto path = classSocketPath(shared, "TOrnCfgMain");
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = asOtherUser([&] {
        UniqueFd s(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s.get(), 8) != 0)
            return 1;
        ::chmod(path.c_str(), 0777);
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) return 2;
        ::close(release[1]);
        [[maybe_unused]] auto n = ::read(release[0], &c, 1);  // until the parent is done
        return 0;
    });
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    EXPECT_FALSE(findWindow("TOrnCfgMain", "", shared));
    EXPECT_FALSE(postMessage(WindowAddress{path}, {kMsgMouseProfileSwitched, 1, 0}));
    EXPECT_EQ(sendMessage(WindowAddress{path}, {kMsgMouseProfileSwitched, 1, 0}), std::nullopt);

    ::close(release[1]);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(waitExit(child), 0);
}

}  // namespace
}  // namespace orn
