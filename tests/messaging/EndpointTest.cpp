/*
 * Tests LocalEndpoint and the free functions around it, each test in its own runtime folder.
 * Endpoints are found by class, by caption or by both. Posts and sends are delivered in order, and
 * sends return the handler's value, even when nested. A send to a silent peer gives up after a
 * bound. Bad frames and idle connections are dropped, with warnings grouped per burst, and stale
 * sockets are replaced. The folder's permissions and InstanceLock are checked as well. A handler
 * runs only when its owner calls dispatch(), so each test either pumps its endpoint itself or runs
 * it on a ServedEndpoint thread. Raw sockets bound at classSocketPath play peers that misbehave.
 */
#include "EndpointFixture.h"

#include "common/ui/messaging/InstanceLock.h"
#include "common/ui/messaging/MessagingError.h"
#include "common/ui/messaging/UnixSocket.h"
#include "common/ui/messaging/WindowMessages.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>

namespace orn {
namespace {

using test::ServedEndpoint;
using test::TempRuntime;
using test::WarningLog;

class Endpoint : public ::testing::Test {
protected:
    LocalEndpoint::Options options(std::string cls, std::string caption) {
        // Every endpoint made here uses the test's folder and reports into the one shared
        // WarningLog.
        return {std::move(cls), std::move(caption), rt.folder(), warnings.sink()};
    }
    // Serves `e` until `done` holds; everything here is already queued, so no waiting on time.
    static void pump(LocalEndpoint& e) {
        // This is at most four dispatch rounds. The zero timeout makes poll return at once when
        // nothing is queued, so pump never blocks.
        for (int i = 0; i < 4; ++i) {
            pollfd p{e.fd(), POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            e.dispatch();
        }
    }

    // Serves `e` as a program's loop does until `done` holds (for what the endpoint's own timer
    // brings); fails after 20 s.
    static void serveUntil(LocalEndpoint& e, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            // A failed ASSERT in this helper returns only from the helper, and the calling test
            // then goes on.
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "not done in 20 s";
            pollfd p{e.fd(), POLLIN, 0};
            // The 100 ms poll timeout re-checks done() often, even when nothing arrives, so work
            // driven by the endpoint's timer is seen.
            if (::poll(&p, 1, 100) > 0) e.dispatch();
        }
    }

    TempRuntime rt;
    WarningLog warnings;
};

TEST_F(Endpoint, FoundByClassCaptionOrBothAndGoneWithItsOwner) {
    {
        LocalEndpoint mon(options("TOrnMonMain", "ORN_MONITOR_EX"), {});
        struct stat st {};
        ASSERT_EQ(::stat(rt.folder().c_str(), &st), 0);
        // Creating the endpoint also creates the folder, with mode 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        EXPECT_EQ(findWindow("TOrnMonMain", "", rt.folder()), mon.address());
        EXPECT_EQ(findWindow("", "ORN_MONITOR_EX", rt.folder()), mon.address());
        EXPECT_EQ(findWindow("TOrnMonMain", "ORN_MONITOR_EX", rt.folder()), mon.address());
        EXPECT_FALSE(findWindow("TOrnMonMain", "ORN_CONFIG_EX", rt.folder()));
        EXPECT_FALSE(findWindow("TOrnCfgMain", "", rt.folder()));
        // With neither class nor caption given, nothing is found.
        EXPECT_FALSE(findWindow("", "", rt.folder()));
        pump(mon);  // the finder's probes are closed quietly
    }
    // Once mon is destroyed, neither its class nor its caption leads to it.
    EXPECT_FALSE(findWindow("TOrnMonMain", "", rt.folder()));
    EXPECT_FALSE(findWindow("", "ORN_MONITOR_EX", rt.folder()));
    EXPECT_TRUE(warnings.take().empty());
}

TEST_F(Endpoint, PostsArriveInOrderAndSendsReturnTheHandlersResult) {
    std::vector<std::int64_t> seen;
    LocalEndpoint mon(options("TOrnMonMain", ""), [&](const WindowMessage& m) {
        seen.push_back(m.wParam);
        // The handler records each wParam and returns lParam times 10 only for
        // kMsgProfilesChanged.
        return m.message == kMsgProfilesChanged ? m.lParam * 10 : 0;
    });
    // Three posts from outside and one postToSelf go into the same queue, and the expected order
    // 0..3 shows it is kept.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(postMessage(mon.address(), {kMsgCloseConfig, i, 0}));
    mon.postToSelf({kMsgDeviceInput, 3, 1});
    EXPECT_TRUE(seen.empty());  // nothing runs before the owner dispatches
    pump(mon);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2, 3}));

    ServedEndpoint cfg(options("TOrnCfgMain", "ORN_CONFIG_EX"),
                       [](LocalEndpoint&, const WindowMessage& m) { return m.wParam + 100; });
    const auto to = findWindow("", "ORN_CONFIG_EX", rt.folder());
    ASSERT_TRUE(to);
    // The handler returns wParam + 100, so 4 gives 104 and 2 gives 102. The member send and the
    // free sendMessage both carry the result back, and the third argument bounds the wait.
    EXPECT_EQ(mon.send(*to, {kMsgMouseProfileSwitched, 4, 0}, 10000), 104);
    EXPECT_EQ(sendMessage(*to, {kMsgMouseProfileSwitched, 2, 0}, 10000), 102);
}

// The monitor sends 0x1B80; the configuration window's handler sends 0x1B7B back before it
// returns. Both handlers must complete, in this order.
TEST_F(Endpoint, NestedSendBackDuringASendCompletes) {
    std::vector<std::string> order;
    std::mutex orderLock;
    auto note = [&](std::string s) {
        std::lock_guard g(orderLock);
        order.push_back(std::move(s));
    };
    LocalEndpoint mon(options("TOrnMonMain", "ORN_MONITOR_EX"), [&](const WindowMessage& m) -> std::int64_t {
        // The message is printed in decimal: 7035 is 0x1B7B, and lParam 3 is the wParam that cfg
        // passed back.
        note("mon " + std::to_string(m.message) + " " + std::to_string(m.lParam));
        return 7;
    });
    const std::string folder = rt.folder();
    ServedEndpoint cfg(options("TOrnCfgMain", "ORN_CONFIG_EX"), [&](LocalEndpoint& self, const WindowMessage& m) {
        note("cfg begin " + std::to_string(m.wParam));
        const auto monitor = findWindow("TOrnMonMain", "", folder);
        // mon is still blocked in its own send to cfg here. The expected order shows mon's handler
        // runs during that send, before cfg's handler returns 42.
        const auto back = monitor ? self.send(*monitor, {kMsgProfilesChanged, 1, m.wParam}, 10000) : std::nullopt;
        note("cfg end " + std::to_string(back.value_or(-1)));
        return std::int64_t{42};
    });
    const auto to = findWindow("TOrnCfgMain", "", rt.folder());
    ASSERT_TRUE(to);
    EXPECT_EQ(mon.send(*to, {kMsgMouseProfileSwitched, 3, 0}, 10000), 42);
    EXPECT_EQ(order, (std::vector<std::string>{"cfg begin 3", "mon 7035 3", "cfg end 7"}));
}

// Like the desktop original, a post is not delivered inside a send; it waits for the loop.
TEST_F(Endpoint, PostsDuringASendWaitForTheLoop) {
    std::vector<std::uint32_t> seen;
    LocalEndpoint mon(options("TOrnMonMain", ""), [&](const WindowMessage& m) -> std::int64_t {
        seen.push_back(m.message);
        return 0;
    });
    const std::string folder = rt.folder();
    ServedEndpoint cfg(options("TOrnCfgMain", ""), [&](LocalEndpoint& self, const WindowMessage&) {
        const auto monitor = findWindow("TOrnMonMain", "", folder);
        // The post is written before the send, yet only the send is handled during mon's outgoing
        // send.
        postMessage(*monitor, {kMsgCloseConfig, 0, 0});
        self.send(*monitor, {kMsgProfilesChanged, 1, 0}, 10000);
        return std::int64_t{1};
    });
    ASSERT_EQ(mon.send(*findWindow("TOrnCfgMain", "", rt.folder()), {kMsgMouseProfileSwitched, 0, 0}, 10000), 1);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{kMsgProfilesChanged}));
    pollfd p{mon.fd(), POLLIN, 0};
    // When the send returns, the held post keeps mon's fd readable, so the loop will dispatch it.
    EXPECT_EQ(::poll(&p, 1, 0), 1);  // the loop is woken for the held post
    mon.dispatch();
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{kMsgProfilesChanged, kMsgCloseConfig}));
}

TEST_F(Endpoint, SendToAPeerThatEndsWithoutAnsweringFails) {
    LocalEndpoint mon(options("TOrnMonMain", ""), {});
    // A peer that takes the message and dies before answering.
    const auto path = classSocketPath(rt.folder(), "TOrnCfgMain");
    UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);
    std::thread peer([&] {
        UniqueFd c(::accept(listener.get(), nullptr, nullptr));
        std::uint8_t buf[64];
        // The peer reads one frame and then closes without replying, so the send gets
        // std::nullopt, not a result.
        [[maybe_unused]] auto n = ::recv(c.get(), buf, sizeof buf, 0);
    });
    EXPECT_EQ(mon.send(WindowAddress{path}, {kMsgMouseProfileSwitched, 0, 0}), std::nullopt);
    peer.join();
    // A path with no socket behind it gives std::nullopt as well.
    EXPECT_EQ(sendMessage(WindowAddress{rt.folder() / "nobody.class"}, {kMsgMouseProfileSwitched, 0, 0}),
              std::nullopt);
}

// A stopped peer (its socket takes the message, nobody reads it) holds the sender for the bound
// only; the message stays queued and is read once the peer runs again.
TEST_F(Endpoint, SendToAPeerThatDoesNotAnswerIsDroppedAfterTheBoundAndStaysQueued) {
    WarningLog warnings;
    auto o = options("TOrnMonMain", "");
    // This local log replaces the fixture's, so only mon's warnings land in it.
    o.warn = warnings.sink();
    LocalEndpoint mon(o, {});
    const auto path = classSocketPath(rt.folder(), "TOrnCfgMain");
    UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);

    const auto start = std::chrono::steady_clock::now();
    // The listener never accepts. The connection waits in the backlog with the frame queued, and
    // no reply comes.
    EXPECT_EQ(mon.send(WindowAddress{path}, {kMsgMouseProfileSwitched, 3, 0}), std::nullopt);
    EXPECT_EQ(sendMessage(WindowAddress{path}, {kMsgLanguageChanged, 1, 0}), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Each of the two sends waits out kSendBoundMs in turn, so the total is at least twice the
    // bound, with 1500 ms allowed on top.
    EXPECT_GE(waited, std::chrono::milliseconds(2 * kSendBoundMs));
    EXPECT_LT(waited, std::chrono::milliseconds(2 * kSendBoundMs + 1500));
    const auto lines = warnings.take();
    // Only mon's send writes to this sink, and its line names the message in hex.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("0x1B80"), std::string::npos) << lines[0];

    // Accepting now yields both frames, still queued, in the order they were sent.
    for (std::uint32_t expected : {kMsgMouseProfileSwitched, kMsgLanguageChanged}) {
        UniqueFd c(::accept(listener.get(), nullptr, nullptr));
        const ReceivedPacket r = receiveFrame(c.get());
        ASSERT_EQ(r.status, ReceivedPacket::Status::Frame);
        EXPECT_EQ(r.frame->message, expected);
    }
}

// Connects to an endpoint and writes arbitrary bytes as one packet. MSG_NOSIGNAL keeps a closed
// connection from raising SIGPIPE, and write reports true only when the whole packet went out.
class RawPeer {
public:
    explicit RawPeer(const std::filesystem::path& socket) : fd_(connectSeqPacket(socket)) {}
    bool write(const std::vector<std::uint8_t>& bytes) {
        return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    explicit operator bool() const { return static_cast<bool>(fd_); }

private:
    UniqueFd fd_;
};

TEST_F(Endpoint, MalformedOrOversizedFramesAreDroppedWithAWarning) {
    int calls = 0;
    LocalEndpoint mon(options("TOrnMonMain", ""), [&](const WindowMessage&) -> std::int64_t { return ++calls; });
    auto frame = encodeFrame({FrameKind::Post, kMsgDeviceInput, 1, 1});
    std::vector<std::uint8_t> good(frame.begin(), frame.end());
    std::vector<std::uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<std::uint8_t> oversized = good;
    oversized.resize(60000, 0xAA);
    auto replyFrame = encodeFrame({FrameKind::Reply, kMsgDeviceInput, 1, 1});
    // There are five bad packets: 3 stray bytes, a good frame cut short by one byte, a frame with
    // a wrong first byte, a frame padded to 60000 bytes, and an unsolicited Reply frame. They give
    // the one first line plus a count of 4 more.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {1, 2, 3}, std::vector<std::uint8_t>(good.begin(), good.end() - 1), badMagic, oversized,
        std::vector<std::uint8_t>(replyFrame.begin(), replyFrame.end())};
    for (const auto& b : bad) {
        RawPeer peer(mon.address().socket);
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer.write(b));
        pump(mon);
    }
    EXPECT_EQ(calls, 0);
    // One line at the start of the burst, the count once it has been quiet.
    EXPECT_EQ(warnings.take(), std::vector<std::string>{"dropped a malformed message of 3 bytes"});
    // The count line is written only after the burst goes quiet, on the endpoint's timer, so the
    // endpoint has to keep being served.
    serveUntil(mon, [&] { return !warnings.lines.empty(); });
    EXPECT_EQ(warnings.take(), std::vector<std::string>{"malformed messages dropped: 4 more in the same burst"});

    RawPeer peer(mon.address().socket);  // the receiver is unharmed
    ASSERT_TRUE(peer.write(good));
    pump(mon);
    EXPECT_EQ(calls, 1);
}

// Peers that connect and send nothing cannot keep others out: the oldest makes room for a new
// peer at once, and every idle one is closed after a short time.
TEST_F(Endpoint, IdleConnectionsNeitherBlockNewMessagesNorStay) {
    int calls = 0;
    LocalEndpoint mon(options("TOrnMonMain", ""), [&](const WindowMessage&) -> std::int64_t { return ++calls; });
    std::vector<UniqueFd> idle;
    // Opens 64 connections that never send anything.
    for (int i = 0; i < 64; ++i) {
        idle.push_back(connectSeqPacket(mon.address().socket));
        ASSERT_TRUE(idle.back());
    }
    pump(mon);
    auto frame = encodeFrame({FrameKind::Post, kMsgDeviceInput, 1, 1});
    for (int press = 0; press < 3; ++press) {
        RawPeer peer(mon.address().socket);
        ASSERT_TRUE(peer.write(std::vector<std::uint8_t>(frame.begin(), frame.end())));
        // Each new peer still gets its frame through while the idle connections stay open, so
        // calls reaches 3.
        pump(mon);
    }
    EXPECT_EQ(calls, 3);
    // The rest are closed by the endpoint: each idle peer sees its end of the connection go.
    serveUntil(mon, [&] {
        return std::all_of(idle.begin(), idle.end(), [](const UniqueFd& fd) {
            pollfd p{fd.get(), POLLIN, 0};
            // POLLHUP on the client side shows that the endpoint closed its end.
            return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
        });
    });
    const auto lines = warnings.take();
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 4u);  // once per burst of each kind, not once per connection
}

TEST_F(Endpoint, StaleEndpointOfACrashedProgramIsNotFoundAndIsReplaced) {
    LocalEndpoint::Options o = options("TOrnMonMain", "ORN_MONITOR_EX");
    std::filesystem::create_directories(rt.folder());
    {  // what a killed program leaves: a bound socket file with nobody listening, and its link
        // With no listen call, connecting is refused, but the socket file stays after the fd
        // closes at the end of the block.
        UniqueFd s(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const auto path = classSocketPath(rt.folder(), "TOrnMonMain");
        std::strcpy(addr.sun_path, path.c_str());
        ASSERT_EQ(::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The caption link is relative and names the class socket's file.
        std::filesystem::create_symlink(path.filename(), captionLinkPath(rt.folder(), "ORN_MONITOR_EX"));
    }
    EXPECT_FALSE(findWindow("TOrnMonMain", "", rt.folder()));
    EXPECT_FALSE(findWindow("", "ORN_MONITOR_EX", rt.folder()));

    int calls = 0;
    LocalEndpoint mon(o, [&](const WindowMessage&) -> std::int64_t { return ++calls; });
    // Replacing the stale socket produces exactly one warning.
    EXPECT_EQ(warnings.take().size(), 1u);
    const auto found = findWindow("", "ORN_MONITOR_EX", rt.folder());
    ASSERT_TRUE(found);
    ASSERT_TRUE(postMessage(*found, {kMsgDeviceInput, 0, 1}));
    pump(mon);
    EXPECT_EQ(calls, 1);

    // With mon alive, building a second endpoint for the same class throws.
    EXPECT_THROW(LocalEndpoint(o, {}), MessagingError);  // a live one is never replaced
}

TEST_F(Endpoint, FolderMustBePrivateAndOurs) {
    std::filesystem::create_directories(rt.folder());
    ::chmod(rt.folder().c_str(), 0755);
    { LocalEndpoint e(options("TOrnMonMain", ""), {}); }
    struct stat st {};
    ASSERT_EQ(::stat(rt.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
    // Hands the folder to another user id, after which both the endpoint and the lock refuse it.
    ASSERT_EQ(::chown(rt.folder().c_str(), 65534, 65534), 0);
    EXPECT_THROW(LocalEndpoint(options("TOrnMonMain", ""), {}), MessagingError);
    EXPECT_THROW(InstanceLock::tryAcquire("TOrnMonMain", rt.folder()), MessagingError);
}

TEST_F(Endpoint, InstanceLockAdmitsOneHolderAtATime) {
    // Locks are held per class: a second try for the same class fails, another class succeeds, and
    // reset() frees the lock for the next holder.
    auto first = InstanceLock::tryAcquire("TOrnMonMain", rt.folder());
    ASSERT_TRUE(first);
    EXPECT_FALSE(InstanceLock::tryAcquire("TOrnMonMain", rt.folder()));
    EXPECT_TRUE(InstanceLock::tryAcquire("TOrnCfgMain", rt.folder()));
    first.reset();
    EXPECT_TRUE(InstanceLock::tryAcquire("TOrnMonMain", rt.folder()));
}

}  // namespace
}  // namespace orn
