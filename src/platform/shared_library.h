// A shared library opened while the game runs, for a dependency only some of its roads need
// (the video decoder): the start does not pay for loading it, and its symbols stay out of the
// process's global scope, which every later symbol lookup (the GL driver's) searches.
#pragma once

#include <string>

namespace vexa {

class SharedLibrary {
public:
    // Opens the library by file name (a soname, found on the loader's path); false with the
    // loader's message in error when it cannot. The library stays loaded for the process's life.
    bool open(const char* name, std::string& error);
    // The address of a symbol of the opened library, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;  // the loader's handle, never closed
};

}  // namespace vexa
