/*
 * Brings a VST3 plug-in up to the processing state, runs blocks through it and takes it down
 * again. The constructor walks the start-up steps in order and keeps each interface pointer in
 * Plugin, whose destructor undoes them in reverse, also when a step has failed half-way. Parameter
 * values travel by two routes: setEveryParameter stores them in pending for the next process call,
 * while setParameterFromController goes straight to the edit controller. The HostObject classes
 * are the host's side of these calls, lent to the plug-in and never counted or deleted through
 * their references.
 */
#include "Vst3BundleHost.h"
#include "Vst3Module.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cstring>
#include <stdexcept>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

// The identifiers of the interfaces used here (the SDK defines them in its hosting sources).
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IParameterChanges)
DEF_CLASS_IID (IParamValueQueue)
DEF_CLASS_IID (IConnectionPoint)

namespace
{
    // Turns a refused step into an exception. The text in what continues a sentence that starts
    // with the plug-in's name, as in "refuses stereo".
    void check (bool ok, const char* what)
    {
        if (! ok)
            throw std::runtime_error (std::string ("Zintra.vst3: ") + what);
    }

    // An object of the host's that the plug-in is handed for one call: it answers for its one
    // interface, and lives on the host's side, so reference counting is not needed.
    template <typename Interface>
    class HostObject : public Interface
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
        {
            // QUERY_INTERFACE returns from the function itself when the identifiers match, so the
            // null result below is reached only for other interfaces.
            QUERY_INTERFACE (queried, object, FUnknown::iid, Interface)
            QUERY_INTERFACE (queried, object, Interface::iid, Interface)
            *object = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    // One point at the start of the block for each parameter: what a host sends when it sets values
    // between blocks.
    class PointQueue final : public HostObject<IParamValueQueue>
    {
    public:
        PointQueue (ParamID parameter, ParamValue normalised) : id (parameter), value (normalised) {}

        ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 1; }
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, ParamValue& pointValue) override
        {
            // The queue holds a single point, so index 0 is the only valid one; its value applies
            // from sample 0 of the block.
            if (index != 0)
                return kInvalidArgument;
            sampleOffset = 0;
            pointValue = value;
            return kResultOk;
        }
        tresult PLUGIN_API addPoint (int32, ParamValue, int32&) override { return kResultFalse; }

    private:
        ParamID id;
        ParamValue value;
    };

    class ParameterChanges final : public HostObject<IParameterChanges>
    {
    public:
        std::vector<PointQueue> queues;

        int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
        IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            // The pointer leads into the vector, so it holds only until queues is next cleared or
            // grown; setEveryParameter does that between process calls.
            return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
        }
        IParamValueQueue* PLUGIN_API addParameterData (const ParamID&, int32&) override { return nullptr; }
    };

    // What the plug-in sends back during a block, as hosts hand it over: room for a point on each of
    // a fixed number of parameters, made beforehand, so that the plug-in's calls allocate nothing.
    class OutputChanges final : public HostObject<IParameterChanges>
    {
    public:
        class Queue final : public HostObject<IParamValueQueue>
        {
        public:
            ParamID id = 0;
            int32 points = 0;
            ParamValue last = 0.0;

            ParamID PLUGIN_API getParameterId() override { return id; }
            int32 PLUGIN_API getPointCount() override { return points; }
            tresult PLUGIN_API getPoint (int32, int32&, ParamValue&) override { return kResultFalse; }
            // Only the latest value and the number of points are kept. After three calls points is
            // 3, the indices given out were 0, 1 and 2, and last is the third value.
            tresult PLUGIN_API addPoint (int32, ParamValue value, int32& index) override
            {
                last = value;
                index = points++;
                return kResultOk;
            }
        };

        Queue queues[16];
        int32 used = 0;

        int32 PLUGIN_API getParameterCount() override { return used; }
        IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < used ? &queues[index] : nullptr;
        }
        IParamValueQueue* PLUGIN_API addParameterData (const ParamID& id, int32& index) override
        {
            // The loop counts in the caller's index, so when the parameter already has a queue,
            // index holds its position on return. A parameter thus never takes two queues in one
            // block.
            for (index = 0; index < used; ++index)
                if (queues[index].id == id)
                    return &queues[index];
            // All the queues are taken: a seventeenth different parameter gets null, while the
            // first sixteen are still found by the loop above.
            if (used == 16)
                return nullptr;
            // A queue may hold points from an earlier block, since process only sets used back to
            // 0; it is emptied here, when it is claimed again.
            queues[used] = {};
            queues[used].id = id;
            index = used++;
            return &queues[index];
        }
    };

    // What the plug-in writes its state into: bytes in memory.
    class MemoryStream final : public HostObject<IBStream>
    {
    public:
        std::vector<char> bytes;

        tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
        {
            if (numBytesRead != nullptr)
                *numBytesRead = 0;
            return kResultFalse;
        }
        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            const auto* from = static_cast<const char*> (buffer);
            bytes.insert (bytes.begin() + (std::ptrdiff_t) position, from, from + numBytes);
            position += (size_t) numBytes;
            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;
            return kResultOk;
        }
        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // A mode other than kIBSeekSet and kIBSeekCur counts from the end. With 10 bytes
            // stored, -4 from the end gives 10 - 4 = 6, and -11 gives -1, which is refused with
            // the position unchanged.
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position
                                                                          : (int64) bytes.size();
            if (base + pos < 0 || base + pos > (int64) bytes.size())
                return kResultFalse;
            position = (size_t) (base + pos);
            if (result != nullptr)
                *result = (int64) position;
            return kResultOk;
        }
        tresult PLUGIN_API tell (int64* pos) override
        {
            *pos = (int64) position;
            return kResultOk;
        }

    private:
        // Stays between 0 and bytes.size(): seek refuses anything outside, and write moves it by
        // as many bytes as it adds. The iterator that write forms from it depends on this.
        size_t position = 0;
    };

    // Null when the object does not offer the interface. A pointer that does come back carries a
    // reference of its own, which the caller has to release; Plugin's destructor does so for those
    // kept here.
    template <typename Interface>
    Interface* queryFrom (FUnknown* object)
    {
        void* result = nullptr;
        return object->queryInterface (Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }
}

struct Vst3BundleHost::Plugin
{
    std::unique_ptr<Vst3Module> module; // destroyed last: members go in reverse order
    // Borrowed: Vst3Module releases it, so the destructor below leaves it alone.
    IPluginFactory* factory = nullptr; // the module's
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IConnectionPoint* componentConnection = nullptr;
    IConnectionPoint* controllerConnection = nullptr;
    // The index the public methods take is a position in this list, not the controller's own. If
    // the bypass were the controller's parameter 0, index 0 here would be its parameter 1.
    std::vector<ParamID> parameterIds;
    ParameterChanges pending;
    OutputChanges sentBack;
    bool changesPending = false;

    // Each pointer is tested because the constructor can throw at any step, leaving the later ones
    // null. The two sides are disconnected while both still exist, and processing stops before the
    // component is deactivated and terminated. The module is unloaded only after this body, as the
    // calls in it run the module's code.
    ~Plugin()
    {
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }
        if (componentConnection != nullptr)
            componentConnection->release();
        if (controllerConnection != nullptr)
            controllerConnection->release();
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            processor->release();
        }
        if (component != nullptr)
        {
            component->setActive (false);
            component->terminate();
            component->release();
        }
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
    }
};

Vst3BundleHost::Vst3BundleHost (const char* moduleBinary, double sampleRate, int maxBlockSize) : plugin (std::make_unique<Plugin>())
{
    auto& p = *plugin;
    p.module = std::make_unique<Vst3Module> (moduleBinary);
    p.factory = p.module->factory();

    // The first class of the audio-module category is the processor.
    for (int32 i = 0; i < p.factory->countClasses() && p.component == nullptr; ++i)
    {
        PClassInfo info;
        if (p.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            void* object = nullptr;
            if (p.factory->createInstance (info.cid, IComponent::iid, &object) == kResultOk)
                p.component = static_cast<IComponent*> (object);
        }
    }
    // The null test comes first, so initialize is not called when no class matched or none could
    // be created. The null argument means that the plug-in gets no host context.
    check (p.component != nullptr && p.component->initialize (nullptr) == kResultOk, "gives no processor");
    p.processor = queryFrom<IAudioProcessor> (p.component);
    check (p.processor != nullptr, "has no IAudioProcessor");

    // The controller, for the parameters' identifiers.
    TUID controllerId;
    void* object = nullptr;
    check (p.component->getControllerClassId (controllerId) == kResultOk && p.factory->createInstance (controllerId, IEditController::iid, &object) == kResultOk,
           "gives no controller");
    p.controller = static_cast<IEditController*> (object);
    check (p.controller->initialize (nullptr) == kResultOk, "controller does not initialise");

    // Connected to each other, as every host connects them: the controller learns the processor's
    // parameters through the connection.
    p.componentConnection = queryFrom<IConnectionPoint> (p.component);
    p.controllerConnection = queryFrom<IConnectionPoint> (p.controller);
    // Connection points are optional: if either side lacks one, both stay unconnected and the
    // start-up goes on.
    if (p.componentConnection != nullptr && p.controllerConnection != nullptr)
    {
        p.componentConnection->connect (p.controllerConnection);
        p.controllerConnection->connect (p.componentConnection);
    }
    for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
    {
        ParameterInfo info;
        // A parameter whose information cannot be read is left out as well, so parameterCount can
        // be smaller than the controller's count by more than the bypass.
        if (p.controller->getParameterInfo (i, info) == kResultOk && (info.flags & ParameterInfo::kIsBypass) == 0)
            p.parameterIds.push_back (info.id);
    }

    SpeakerArrangement stereo = SpeakerArr::kStereo;
    // One stereo bus each way, matching the single input and output that process describes. The
    // arrangement and the set-up are given while the component is still inactive, as VST3
    // requires; setActive and then setProcessing follow once the buses are on.
    check (p.processor->setBusArrangements (&stereo, 1, &stereo, 1) == kResultOk, "refuses stereo");
    ProcessSetup setup { kRealtime, kSample32, maxBlockSize, sampleRate };
    check (p.processor->setupProcessing (setup) == kResultOk, "refuses the processing set-up");

    // The audio buses the plug-in marks active by default, switched on as hosts do: a bus left
    // inactive is one the host feeds nothing, and the wrapper then hands the processor silence.
    for (const auto direction : { kInput, kOutput })
        for (int32 bus = 0; bus < p.component->getBusCount (kAudio, direction); ++bus)
        {
            BusInfo info;
            if (p.component->getBusInfo (kAudio, direction, bus, info) == kResultOk && (info.flags & BusInfo::kDefaultActive) != 0)
                check (p.component->activateBus (kAudio, direction, bus, true) == kResultOk, "refuses to activate a bus");
        }
    check (p.component->setActive (true) == kResultOk, "does not activate");
    p.processor->setProcessing (true);
}

// Defined here because unique_ptr needs the complete Plugin type to delete it, and the header only
// declares it.
Vst3BundleHost::~Vst3BundleHost() = default;

int Vst3BundleHost::parameterCount() const
{
    return (int) plugin->parameterIds.size();
}

// Reaches the controller alone: pending is not touched, so process sends no parameter change for
// it. The checked at() throws std::out_of_range for a bad index, including a negative one, which
// becomes a huge size_t.
void Vst3BundleHost::setParameterFromController (int index, double normalisedValue)
{
    auto& p = *plugin;
    p.controller->setParamNormalized (p.parameterIds.at ((size_t) index), normalisedValue);
}

double Vst3BundleHost::parameterInController (int index) const
{
    auto& p = *plugin;
    return p.controller->getParamNormalized (p.parameterIds.at ((size_t) index));
}

void Vst3BundleHost::setEveryParameter (double normalisedValue)
{
    auto& p = *plugin;
    // Replaces values still waiting from an earlier call, so of two calls before one block only
    // the second reaches the plug-in.
    p.pending.queues.clear();
    for (const auto id : p.parameterIds)
        p.pending.queues.emplace_back (id, normalisedValue);
    p.changesPending = true;
}

std::vector<char> Vst3BundleHost::state() const
{
    // Lives on the stack, so the plug-in may use it only during getState; the bytes are copied out
    // before it goes.
    MemoryStream stream;
    check (plugin->component->getState (&stream) == kResultOk, "gives no state");
    return stream.bytes;
}

// Both arrays must hold two channel pointers with at least numSamples samples each, and numSamples
// must not exceed the maxBlockSize given to the constructor, which is what the plug-in was set up
// for.
void Vst3BundleHost::process (float* const* inputs, float* const* outputs, int numSamples)
{
    auto& p = *plugin;
    AudioBusBuffers in, out;
    in.numChannels = 2;
    in.channelBuffers32 = const_cast<float**> (inputs);
    out.numChannels = 2;
    out.channelBuffers32 = const_cast<float**> (outputs);

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    // Null when nothing is waiting. The flag is cleared below, before the call, so each set of
    // changes is offered to one block only, even if that block fails.
    data.inputParameterChanges = p.changesPending ? &p.pending : nullptr;
    p.sentBack.used = 0;
    data.outputParameterChanges = &p.sentBack;
    p.changesPending = false;

    check (p.processor->process (data) == kResultOk, "process failed");
}
