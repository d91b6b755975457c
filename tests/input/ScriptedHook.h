// Fixture over the scriptable hook library: a TuiHook on a test loop, and helpers that inject
// events with chosen times and report whether the component swallowed them.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestLoop.h"
#include "common/input/HookLibrary.h"
#include "common/input/uiHook.h"

struct ScriptLibrary {
    void* handle = nullptr;
    int (*Key)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) = nullptr;
    int (*Mouse)(std::uint32_t, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) = nullptr;
    int (*LastBlocked)() = nullptr;
    int (*Delivered)() = nullptr;
    int (*Installed)() = nullptr;
    void (*SetUnavailable)(int) = nullptr;
    void (*ReleaseAll)() = nullptr;

    // The test keeps its own handle, so the library (and its state) outlives every component.
    static ScriptLibrary& get() {
        static ScriptLibrary s = [] {
            ScriptLibrary l;
            l.handle = ::dlopen(KEYTAP_SCRIPT_PATH, RTLD_NOW | RTLD_LOCAL);
            if (l.handle == nullptr) return l;
            l.Key = reinterpret_cast<decltype(l.Key)>(::dlsym(l.handle, "KeytapScriptKey"));
            l.Mouse = reinterpret_cast<decltype(l.Mouse)>(::dlsym(l.handle, "KeytapScriptMouse"));
            l.LastBlocked = reinterpret_cast<decltype(l.LastBlocked)>(::dlsym(l.handle, "KeytapScriptLastBlocked"));
            l.Delivered = reinterpret_cast<decltype(l.Delivered)>(::dlsym(l.handle, "KeytapScriptDelivered"));
            l.Installed = reinterpret_cast<decltype(l.Installed)>(::dlsym(l.handle, "KeytapScriptInstalled"));
            l.SetUnavailable = reinterpret_cast<decltype(l.SetUnavailable)>(::dlsym(l.handle, "KeytapScriptSetUnavailable"));
            l.ReleaseAll = reinterpret_cast<decltype(l.ReleaseAll)>(::dlsym(l.handle, "KeytapScriptReleaseAll"));
            return l;
        }();
        return s;
    }
};

constexpr int kNotTaken = -1;

class ScriptedHook : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptLibrary& s = ScriptLibrary::get();
        ASSERT_NE(s.handle, nullptr) << ::dlerror();
        s.SetUnavailable(0);
        if (s.ReleaseAll != nullptr) s.ReleaseAll();  // no key left held by an earlier test
        orn::HookLibrary::SetLibraryFile(KEYTAP_SCRIPT_PATH);
        orn::HookLibrary::SetErrorReporter([this](const std::string& text, const std::string& caption) {
            errors.push_back(caption + ": " + text);
        });
        hook = std::make_unique<orn::TuiHook>(loop);
        ASSERT_TRUE(hook->DLLLoaded());
    }
    void TearDown() override {
        hook.reset();
        orn::HookLibrary::SetErrorReporter(nullptr);
        orn::HookLibrary::SetLibraryFile({});
    }

    // One key event through the library; 1 swallowed, 0 passed on, kNotTaken when no keyboard
    // hook received it.
    int key(std::uint32_t vk, bool down, std::uint32_t time, bool extended = false,
            std::uint32_t scan = 0) {
        return deliver([&] {
            return ScriptLibrary::get().Key(vk, scan, (extended ? orn::LLKHF_EXTENDED : 0u) |
                                                          (down ? 0u : orn::LLKHF_UP), time);
        });
    }
    int mouse(std::uint32_t message, int x, int y, std::int16_t high, std::uint32_t time,
              bool injected = false) {
        const auto data = static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
        return deliver([&] {
            return ScriptLibrary::get().Mouse(message, x, y, data,
                                              injected ? orn::LLMHF_INJECTED : 0u, time);
        });
    }

    // "A Down", "1000 ms", ... for each recorded keyboard entry.
    static std::vector<std::string> entries(const orn::TMacroKeyList& list) {
        std::vector<std::string> out;
        for (const auto& item : list)
            out.push_back(item.Object->FMacroKey.MacroKeyString + " " +
                          item.Object->FMacroKey.MacroKeyStateString);
        return out;
    }

    TestLoop loop;
    std::unique_ptr<orn::TuiHook> hook;
    std::vector<std::string> errors;

private:
    template <class Inject>
    int deliver(Inject inject) {
        ScriptLibrary& s = ScriptLibrary::get();
        const int before = s.Delivered();
        if (!inject()) return kNotTaken;
        loop.pump();
        return s.Delivered() > before ? s.LastBlocked() : kNotTaken;
    }
};
