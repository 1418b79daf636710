#pragma once

#include <string>

namespace Steinberg
{
    class IPluginFactory;
}

// The one way the tests, the benchmarks and their hosts load a VST3 module, as hosts do on Linux:
// dlopen, ModuleEntry with the module's handle, then GetPluginFactory. When it goes, the factory is
// released, ModuleExit called and the module closed, in that order.
class Vst3Module
{
public:
    // Throws std::runtime_error naming the binary and what failed.
    explicit Vst3Module (const std::string& binary);

    // The binary inside a bundle folder for this machine, as hosts find it on Linux:
    // NAME.vst3/Contents/<machine>-linux/NAME.so.
    static std::string binaryInBundle (const std::string& bundle);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    // Valid while this object lives.
    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }

    // An exported symbol of the module, or null.
    void* symbol (const char* name) const;

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};
