#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vexa {

bool SharedLibrary::open(const char* name, std::string& error) {
    // Local: the library's symbols bind only its own users, so later lookups do not walk them.
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* message = ::dlerror();
        error = message != nullptr ? message : name;
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace vexa
