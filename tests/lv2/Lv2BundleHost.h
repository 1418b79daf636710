#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// A small LV2 host on lilv, with no JUCE in it: it loads Zintra.lv2 from its folder, instantiates
// the plug-in with the features its description requires (URID map, options with a bounded block
// length), connects every port its description lists, and runs blocks. The parameters are the ones
// the description says the plug-in accepts as patch:writable, each with its label, range and
// default; a change is sent as a patch:Set message on the atom input port, at the start of the
// next block, as LV2 hosts send it.
namespace lv2host
{
    // URIs to URIDs and back, as a host keeps them: a URI gets the next number the first time it is
    // mapped. Locked: the plug-in may map from any thread (a real-time test sees it if run() does).
    class UridMap
    {
    public:
        UridMap();
        LV2_URID map (const char* uri);
        const char* unmap (LV2_URID urid);

        LV2_URID_Map mapFeature;
        LV2_URID_Unmap unmapFeature;

    private:
        std::mutex lock;
        std::unordered_map<std::string, LV2_URID> ids;
        std::vector<std::string> uris;
    };

    class Lv2BundleHost
    {
    public:
        struct Parameter
        {
            std::string uri, label;
            float minimum, maximum, defaultValue;
            LV2_URID urid;
        };

        // bundleFolder: the Zintra.lv2 folder. The plug-in is the one plug-in the bundle holds.
        Lv2BundleHost (const std::string& bundleFolder, double sampleRate, int maxBlockSize);
        ~Lv2BundleHost();

        Lv2BundleHost (const Lv2BundleHost&) = delete;
        Lv2BundleHost& operator= (const Lv2BundleHost&) = delete;

        // The plug-in's patch:writable parameters (lilv gives them as a set, in no set order), and
        // the one with this label.
        const std::vector<Parameter>& parameters() const { return writable; }
        size_t parameterIndex (const std::string& label) const;

        // A value in the parameter's own units, sent with the next block.
        void setParameter (size_t index, float value);

        // Runs one stereo block: the plug-in reads inputs and writes outputs (two channels each).
        // Allocates nothing, so that a real-time test counts only what the plug-in does.
        void process (const float* const* inputs, float* const* outputs, int numSamples);

        // The values of patch:Set messages the plug-in sent on its atom output port in the last block.
        struct Report
        {
            LV2_URID property;
            float value;
        };
        const std::vector<Report>& reportsOfLastBlock() const { return reports; }

        // The plug-in's state as lilv saves it through the plug-in's state interface, in Turtle
        // (lilv_state_new_from_instance, lilv_state_to_string), and that text restored into this
        // instance (lilv_state_new_from_string, lilv_state_restore).
        std::string saveState();
        void restoreState (const std::string& turtle);

        // The value of one property in a state's Turtle text, expanded to its full URI.
        static std::string propertyInState (const std::string& turtle, const std::string& propertyUri);

        std::string pluginUri() const;
        LilvWorld* world() const { return lilvWorld; }
        const LilvPlugin* plugin() const { return lilvPlugin; }
        LilvInstance* instance() const { return lilvInstance; }
        UridMap& urids() { return uridMap; }
        const LV2_Feature* const* features() const { return featureList.data(); }

    private:
        struct ControlPort
        {
            uint32_t index;
            std::string symbol;
            bool input;
            float value;
        };

        void readParameters();
        void readOutputEvents();
        static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
        static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

        UridMap uridMap;
        LilvWorld* lilvWorld = nullptr;
        const LilvPlugin* lilvPlugin = nullptr;
        LilvInstance* lilvInstance = nullptr;

        int32_t maxBlock, minBlock = 1, sequenceSize = 65536;
        float rate;
        struct Options;
        std::unique_ptr<Options> options;
        LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedBlockLengthFeature;
        std::vector<const LV2_Feature*> featureList;

        std::vector<uint32_t> audioInputs, audioOutputs;
        std::vector<ControlPort> controls;
        uint32_t atomInput = UINT32_MAX, atomOutput = UINT32_MAX;
        std::vector<uint64_t> atomInputBuffer, atomOutputBuffer; // 64-bit words: atoms are 8-aligned

        std::vector<Parameter> writable;
        std::vector<std::pair<size_t, float>> pending; // capacity reserved: no allocation in process()
        std::vector<Report> reports;

        struct Forge;
        std::unique_ptr<Forge> forge;
        LV2_URID atomChunk, atomFloat, atomSequence, atomObject, atomUrid, atomInt, patchSet, patchProperty, patchValue;
    };
}
