/*
 * Loads a shared library with dlopen, starts it through its VST3 entry points and holds its
 * factory until destruction. The constructor either completes with a non-null factory or undoes
 * what it did and throws, so the destructor needs no null checks.
 */
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <filesystem>
#include <stdexcept>

Vst3Module::Vst3Module (const std::string& binary)
{
    // The destructor does not run when the constructor throws, so the library is closed here.
    const auto fail = [&] (const std::string& what) {
        if (handle != nullptr)
            dlclose (handle);
        throw std::runtime_error (binary + " " + what);
    };

    // RTLD_NOW makes an unresolved symbol fail here and not in a later call; RTLD_LOCAL keeps the
    // module's symbols from resolving those of libraries loaded afterwards.
    handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        fail (std::string ("cannot be loaded: ") + dlerror());

    const auto entry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (symbol ("GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
        fail ("has no VST3 entry points");
    if (! entry (handle))
        fail ("refused ModuleEntry");

    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
    {
        // ModuleEntry has succeeded by now, so it is paired with ModuleExit before closing.
        if (const auto exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")))
            exit();
        fail ("gives no factory");
    }
}

Vst3Module::~Vst3Module()
{
    // The factory's code is in the module, so it is released while that is still loaded.
    pluginFactory->release();
    if (const auto exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")))
        exit();
    dlclose (handle);
}

void* Vst3Module::symbol (const char* name) const
{
    return dlsym (handle, name);
}

std::string Vst3Module::binaryInBundle (const std::string& bundle)
{
    utsname machine {};
    uname (&machine);
    // Made canonical first, so that stem() sees the folder's real name: on x86_64, Zintra.vst3
    // gives Zintra.vst3/Contents/x86_64-linux/Zintra.so.
    const std::filesystem::path folder = std::filesystem::weakly_canonical (bundle);
    return (folder / "Contents" / (std::string (machine.machine) + "-linux") / folder.stem()).string() + ".so";
}
