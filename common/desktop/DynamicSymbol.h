// A function of a library opened with dlopen at run time, typed; null when the library or the
// function is missing.
#pragma once

#include <dlfcn.h>

namespace orn {

template <class F>
F* symbol(void* lib, const char* name) {
    return lib == nullptr ? nullptr : reinterpret_cast<F*>(::dlsym(lib, name));
}

}  // namespace orn
