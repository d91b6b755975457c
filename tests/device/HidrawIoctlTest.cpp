// The hidraw transport's feature reports and a removal on a simulated node: umockdev's testbed
// answers the ioctls in a handler of this program, so the request sizes can be checked.
#include <gtest/gtest.h>

#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "common/device/HidrawTransport.h"
#include "common/device/TuiHIDData.h"

namespace orn {
namespace {

// Shared by the ioctl handler, which runs on the server thread, and the test thread that checks
// the recorded requests afterwards; the mutex guards `requests` in both places.
struct Seen {
    std::mutex mutex;
    std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> requests;  // (ioctl nr, bytes)
};

// Answers the node's hidraw ioctls inside this test program. It copies `_IOC_SIZE(request)` bytes
// from the caller's argument, fills a get-feature buffer with a known pattern, records the request
// number with the bytes as sent, and completes the call with that size as its result.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
    auto* seen = static_cast<Seen*>(user);
    const gulong request = umockdev_ioctl_client_get_request(client);
    // Only requests of type 'H' (hidraw) are taken here; returning FALSE leaves any other ioctl
    // unanswered by this handler.
    if (_IOC_TYPE(request) != 'H') return FALSE;
    const std::size_t size = _IOC_SIZE(request);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    // The length comes from the request number itself: HIDIOCSFEATURE(len) and HIDIOCGFEATURE(len)
    // encode len, so the recorded size is exactly the length the transport asked for.
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, &error);
    if (data == nullptr) {
        g_clear_error(&error);
        // An argument that cannot be read makes the ioctl fail with EFAULT; TRUE still marks the
        // request as handled.
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    // Copied before the get answer overwrites the buffer, so the record keeps the request as the
    // transport sent it, report ID first.
    std::vector<std::uint8_t> bytes(data->data, data->data + size);
    if (_IOC_NR(request) == 0x07) {  // get feature: answer with the report ID and 1, 2, 3 ...
        std::vector<std::uint8_t> answer(size);
        answer[0] = bytes[0];
        // Example: a 16-byte get for report 2 returns 2, 1, 2, …, 15, which is what the test
        // checks at bytes 0 and 15.
        for (std::size_t i = 1; i < size; ++i) answer[i] = static_cast<std::uint8_t>(i);
        // Writes the answer back into the caller's buffer in the process that issued the ioctl.
        umockdev_ioctl_data_update(data, 0, answer.data(), static_cast<gint>(size));
    }
    {
        std::lock_guard lock(seen->mutex);
        seen->requests.emplace_back(_IOC_NR(request), std::move(bytes));
    }
    // The call returns the full size, as if every byte was transferred.
    umockdev_ioctl_client_complete(client, static_cast<glong>(size), 0);
    g_object_unref(data);
    return TRUE;
}

// Reads the umockdev device description named by ORN_UMOCKDEV_DEVICE; an unreadable file gives an
// empty string, and the ASSERT on add_from_string then fails.
std::string deviceDescription() {
    std::ifstream in(ORN_UMOCKDEV_DEVICE);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HidrawIoctl, FeatureReportSizesAndRemoval) {
    // umockdev's ioctl emulation works only with its preload library, so outside the wrapper the
    // test is skipped instead of failing.
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "umockdev") == nullptr)
        GTEST_SKIP() << "not inside a umockdev testbed: run through umockdev-wrapper (Debian package umockdev)";
    UMockdevTestbed* bed = umockdev_testbed_new();
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(bed, deviceDescription().c_str(), &error));
    Seen seen;
    // The handler runs in a context of its own, served by a thread while the test waits in ioctl.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(onIoctl), &seen);
    // `context` is made thread-default only around attach_ioctl, so the handler is bound to
    // `context`, which the server thread runs, rather than to this thread's default.
    g_main_context_push_thread_default(context);
    ASSERT_TRUE(umockdev_testbed_attach_ioctl(bed, "/dev/hidraw3", handler, &error)) << error->message;
    g_main_context_pop_thread_default(context);
    // Without this thread nothing would dispatch the handler while the test thread is blocked
    // inside ioctl, and the test would hang.
    std::thread server([&] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });

    {
        // A scope of its own, so this transport and its open node are gone before the device is
        // removed below.
        auto transport = std::make_shared<HidrawTransport>();
        TuiHIDData hid(TuiHIDData::Options{transport, "/nonexistent/config.ini", nullptr});
        auto p = std::make_unique<THIDDataParam>();
        p->UsageAndPage = kVendorCollection;
        // Report ID 3 comes first; the remaining bytes of the 64-byte report keep the contents of
        // a freshly made parameter.
        const std::uint8_t set[] = {3, 2, 0x10, 0x00, 0x08, 0x00, 0xFA, 0xFA};
        std::copy(std::begin(set), std::end(set), p->Data.Bytes.begin());
        p->Data.DATASIZE = 64;
        EXPECT_EQ(hid.HidFindAndSetFeatureReport(*p), 0u);
        // Cleared so the bytes seen after the get come only from the answer.
        p->Data.Bytes.fill(0);
        p->Data.ReportID() = 2;
        p->Data.DATASIZE = 16;
        EXPECT_EQ(hid.HidFindAndGetFeatureReport(*p), 0u);
        EXPECT_EQ(p->Data.Bytes[0], 2);
        EXPECT_EQ(p->Data.Bytes[15], 15);
        // The answer was 16 bytes long, so byte 16 keeps the zero set above.
        EXPECT_EQ(p->Data.Bytes[16], 0);  // nothing beyond the report's size
        // The lock is needed because the handler wrote `requests` on the server thread.
        std::lock_guard lock(seen.mutex);
        ASSERT_EQ(seen.requests.size(), 2u);
        // HIDIOCSFEATURE and HIDIOCGFEATURE carry the report's whole length, ID byte included.
        EXPECT_EQ(seen.requests[0].first, 0x06u);
        EXPECT_EQ(seen.requests[0].second.size(), 64u);
        EXPECT_TRUE(std::equal(std::begin(set), std::end(set), seen.requests[0].second.begin()));
        EXPECT_EQ(seen.requests[1].first, 0x07u);
        EXPECT_EQ(seen.requests[1].second.size(), 16u);
        EXPECT_EQ(seen.requests[1].second[0], 2);
    }
    // Removed: the node is no longer listed and nothing is found.
    umockdev_testbed_remove_device(bed, "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.2/0003:1209:0001.0004/hidraw/hidraw3");
    {
        // A fresh transport enumerates again, so it sees the listing after the removal.
        TuiHIDData hid(TuiHIDData::Options{std::make_shared<HidrawTransport>(), "/nonexistent/config.ini", nullptr});
        THIDDataParam presence;
        presence.UsageAndPage = kVendorCollection;
        EXPECT_FALSE(hid.IsDeviceExist(presence));
    }
    // The loop is stopped and the thread joined before the handler is released, so no dispatch can
    // still reach it.
    g_main_loop_quit(loop);
    server.join();
    g_object_unref(handler);
    g_main_loop_unref(loop);
    g_main_context_unref(context);
    g_object_unref(bed);
}

}  // namespace
}  // namespace orn
