/*
 * Hosts the single LV2 plug-in of a bundle through lilv, so that tests can run it as a real host
 * would. Construction reads the ports and parameters from the description, offers the features,
 * then instantiates, connects and activates the plug-in. Parameter changes are queued and travel
 * as patch:Set messages in the next block's atom input; the plug-in's own messages are collected
 * after that block and replaced at the following one. Control values, atom buffers and options are
 * members the plug-in points into, so they must stay in place while the instance lives. State is
 * saved and restored as Turtle text.
 */
#include "lv2/Lv2BundleHost.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>
#include <serd/serd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace lv2host
{
    // The options feature points straight at this list's storage, so the list must not change once
    // the feature is set up.
    struct Lv2BundleHost::Options
    {
        std::vector<LV2_Options_Option> list;
    };

    // Kept between blocks, so that the URIDs it needs are mapped once, in the constructor, and not
    // while processing.
    struct Lv2BundleHost::Forge
    {
        LV2_Atom_Forge forge;
    };

    namespace
    {
        // Turns a failed expectation into a std::runtime_error that carries the reason.
        void check (bool ok, const std::string& what)
        {
            if (! ok)
                throw std::runtime_error ("Zintra.lv2: " + what);
        }

        // A lilv node that frees itself.
        struct Node
        {
            // Null when a lookup found nothing, so test it before use. Copies are disabled because
            // two owners would free the same node twice.
            LilvNode* node;
            explicit Node (LilvNode* n) : node (n) {}
            ~Node() { lilv_node_free (node); }
            Node (const Node&) = delete;
            Node& operator= (const Node&) = delete;
            operator const LilvNode*() const { return node; }
        };

        // Reads a number from the description. Turtle types a plain 1 as an integer and 0.5 as a
        // decimal, so both kinds are accepted; a missing value or one of another type gives the
        // fallback.
        float floatOf (LilvWorld* world, const LilvNode* subject, const char* predicate, float fallback)
        {
            Node p (lilv_new_uri (world, predicate));
            Node value (lilv_world_get (world, subject, p, nullptr));
            return value.node != nullptr && lilv_node_is_float (value) ? lilv_node_as_float (value)
                : value.node != nullptr && lilv_node_is_int (value)    ? (float) lilv_node_as_int (value)
                                                                       : fallback;
        }
    }

    // Both features carry this object's address as their handle, so it must not move while a
    // plug-in may call them.
    UridMap::UridMap()
    {
        mapFeature = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
        unmapFeature = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*> (self)->unmap (urid); } };
    }

    // Returns the same id each time for the same URI. Ids start at 1, as LV2 reserves 0 for no
    // URID: the first URI gets id 1 and is stored at uris[0]. The lock keeps the two containers in
    // step.
    LV2_URID UridMap::map (const char* uri)
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto [it, added] = ids.emplace (uri, (LV2_URID) uris.size() + 1);
        if (added)
            uris.emplace_back (uri);
        return it->second;
    }

    // The reverse of map: id n is found at uris[n - 1]. Id 0 and ids not yet given out yield null.
    const char* UridMap::unmap (LV2_URID urid)
    {
        const std::lock_guard<std::mutex> held (lock);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    Lv2BundleHost::Lv2BundleHost (const std::string& bundleFolder, double sampleRate, int maxBlockSize)
        : maxBlock (maxBlockSize), rate ((float) sampleRate)
    {
        // The LV2 vocabularies the system has (for the classes and properties they define), and
        // this one bundle.
        lilvWorld = lilv_world_new();
        lilv_world_load_specifications (lilvWorld);
        lilv_world_load_plugin_classes (lilvWorld);
        // The bundle's URI must end in a slash, or relative URIs in its manifest would resolve
        // against the parent folder.
        const auto folder = bundleFolder.back() == '/' ? bundleFolder : bundleFolder + "/";
        Node bundle (lilv_new_file_uri (lilvWorld, nullptr, folder.c_str()));
        lilv_world_load_bundle (lilvWorld, bundle);

        const auto* all = lilv_world_get_all_plugins (lilvWorld);
        check (lilv_plugins_size (all) == 1, "the bundle should hold one plug-in");
        lilvPlugin = lilv_plugins_get (all, lilv_plugins_begin (all));

        // What the description requires: URID map, options and a bounded block length. The options
        // give the block length's bounds, the atom sequences' size and the sample rate.
        auto& m = uridMap;
        // Mapped through the same table the plug-in is given, so the ids in its messages can be
        // compared as plain integers.
        atomChunk = m.map (LV2_ATOM__Chunk);
        atomFloat = m.map (LV2_ATOM__Float);
        atomSequence = m.map (LV2_ATOM__Sequence);
        atomObject = m.map (LV2_ATOM__Object);
        atomUrid = m.map (LV2_ATOM__URID);
        atomInt = m.map (LV2_ATOM__Int);
        patchSet = m.map (LV2_PATCH__Set);
        patchProperty = m.map (LV2_PATCH__property);
        patchValue = m.map (LV2_PATCH__value);
        options = std::make_unique<Options>();
        // Each entry holds the address of a member, not a value, so those members must outlive the
        // instance. The zeroed entry ends the list.
        options->list = {
            { LV2_OPTIONS_INSTANCE, 0, m.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, m.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, m.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSize },
            { LV2_OPTIONS_INSTANCE, 0, m.map (LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        mapFeature = { LV2_URID__map, &m.mapFeature };
        unmapFeature = { LV2_URID__unmap, &m.unmapFeature };
        optionsFeature = { LV2_OPTIONS__options, options->list.data() };
        boundedBlockLengthFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // LV2 expects a null pointer at the end of the feature array.
        featureList = { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlockLengthFeature, nullptr };

        // Every port the description lists, by its classes.
        Node audioClass (lilv_new_uri (lilvWorld, LV2_CORE__AudioPort)), controlClass (lilv_new_uri (lilvWorld, LV2_CORE__ControlPort)),
            atomClass (lilv_new_uri (lilvWorld, LV2_ATOM__AtomPort)), inputClass (lilv_new_uri (lilvWorld, LV2_CORE__InputPort)),
            minimumSize (lilv_new_uri (lilvWorld, LV2_RESIZE_PORT__minimumSize));
        const auto portCount = lilv_plugin_get_num_ports (lilvPlugin);
        // lilv writes NaN for a port without a default; such a control starts at 0 below.
        std::vector<float> defaults (portCount);
        lilv_plugin_get_port_ranges_float (lilvPlugin, nullptr, nullptr, defaults.data());
        // A lower limit for both atom buffers. The largest minimumSize that an atom port asks for
        // raises it.
        size_t atomBytes = 8192;
        for (uint32_t i = 0; i < portCount; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (lilvPlugin, i);
            const bool input = lilv_port_is_a (lilvPlugin, port, inputClass);
            if (lilv_port_is_a (lilvPlugin, port, audioClass))
                (input ? audioInputs : audioOutputs).push_back (i);
            else if (lilv_port_is_a (lilvPlugin, port, controlClass))
                controls.push_back ({ i, lilv_node_as_string (lilv_port_get_symbol (lilvPlugin, port)), input, std::isnan (defaults[i]) ? 0.0f : defaults[i] });
            else if (lilv_port_is_a (lilvPlugin, port, atomClass))
            {
                (input ? atomInput : atomOutput) = i;
                Node size (lilv_port_get (lilvPlugin, port, minimumSize));
                if (size.node != nullptr && lilv_node_is_int (size))
                    atomBytes = std::max (atomBytes, (size_t) lilv_node_as_int (size));
            }
            else
                check (false, "port " + std::to_string (i) + " is of no kind this host knows");
        }
        check (audioInputs.size() == 2 && audioOutputs.size() == 2, "the plug-in should be stereo in and out");
        check (atomInput != UINT32_MAX && atomOutput != UINT32_MAX, "the plug-in should have an atom port each way");
        // The buffers are counted in units of 8 bytes, the alignment atoms need. The extra unit
        // covers the rounding down: 8192 bytes give 1025 units, or 8200 bytes.
        atomInputBuffer.assign (atomBytes / 8 + 1, 0);
        atomOutputBuffer.assign (atomBytes / 8 + 1, 0);

        // Must come before the reserves, which are sized by the number of parameters. The capacity
        // of reports also serves as the limit on messages kept per block.
        readParameters();
        pending.reserve (writable.size() * 4);
        reports.reserve (writable.size() * 4);
        forge = std::make_unique<Forge>();
        lv2_atom_forge_init (&forge->forge, &m.mapFeature);

        lilvInstance = lilv_plugin_instantiate (lilvPlugin, sampleRate, featureList.data());
        check (lilvInstance != nullptr, "does not instantiate");
        // The plug-in keeps these addresses, so controls must not grow or be reordered from here
        // on. Audio ports are connected in process instead, since their buffers come with each
        // call.
        for (auto& control : controls)
            lilv_instance_connect_port (lilvInstance, control.index, &control.value);
        lilv_instance_connect_port (lilvInstance, atomInput, atomInputBuffer.data());
        lilv_instance_connect_port (lilvInstance, atomOutput, atomOutputBuffer.data());
        lilv_instance_activate (lilvInstance);
    }

    // The instance goes first, as the plug-in description it was made from belongs to the world.
    Lv2BundleHost::~Lv2BundleHost()
    {
        if (lilvInstance != nullptr)
        {
            lilv_instance_deactivate (lilvInstance);
            lilv_instance_free (lilvInstance);
        }
        lilv_world_free (lilvWorld);
    }

    // The parameters as the description gives them: the plug-in's patch:writable properties, each
    // with rdfs:label, lv2:minimum, lv2:maximum and lv2:default.
    void Lv2BundleHost::readParameters()
    {
        Node writableProperty (lilv_new_uri (lilvWorld, LV2_PATCH__writable)), label (lilv_new_uri (lilvWorld, LILV_NS_RDFS "label"));
        // A parameter's index is its place in the order lilv returns these nodes, so look it up by
        // label rather than assuming a number. A limit or default that is missing becomes NaN, and
        // a missing label an empty string.
        LilvNodes* properties = lilv_world_find_nodes (lilvWorld, lilv_plugin_get_uri (lilvPlugin), writableProperty, nullptr);
        LILV_FOREACH (nodes, i, properties)
        {
            const auto* property = lilv_nodes_get (properties, i);
            Node name (lilv_world_get (lilvWorld, property, label, nullptr));
            writable.push_back ({ lilv_node_as_uri (property),
                                  name.node != nullptr ? lilv_node_as_string (name) : "",
                                  floatOf (lilvWorld, property, LV2_CORE__minimum, NAN),
                                  floatOf (lilvWorld, property, LV2_CORE__maximum, NAN),
                                  floatOf (lilvWorld, property, LV2_CORE__default, NAN),
                                  uridMap.map (lilv_node_as_uri (property)) });
        }
        lilv_nodes_free (properties);
    }

    // Returns the first parameter with exactly this label and throws if there is none. The final
    // return is not reached; it satisfies the compiler.
    size_t Lv2BundleHost::parameterIndex (const std::string& label) const
    {
        for (size_t i = 0; i < writable.size(); ++i)
            if (writable[i].label == label)
                return i;
        check (false, "no parameter labelled " + label);
        return 0;
    }

    std::string Lv2BundleHost::pluginUri() const
    {
        return lilv_node_as_uri (lilv_plugin_get_uri (lilvPlugin));
    }

    // Only queues the change; the plug-in sees it in the next process call. Repeated changes to
    // one parameter are all sent, in call order, and values are not clamped to the parameter's
    // range. Checking the index here lets process use it unchecked.
    void Lv2BundleHost::setParameter (size_t index, float value)
    {
        check (index < writable.size(), "no such parameter");
        pending.emplace_back (index, value);
    }

    // Runs one block: writes the queued changes, resets the output buffer, connects the audio,
    // runs the plug-in and reads its messages. Inputs and outputs must each hold two channel
    // pointers, and numSamples must not exceed the maximum block size announced in the options.
    void Lv2BundleHost::process (const float* const* inputs, float* const* outputs, int numSamples)
    {
        // The input sequence: one patch:Set object at frame 0 for each change since the last block.
        auto* writer = &forge->forge;
        // Starts writing at the front of the buffer again, replacing the last block's events.
        lv2_atom_forge_set_buffer (writer, reinterpret_cast<uint8_t*> (atomInputBuffer.data()), atomInputBuffer.size() * 8);
        LV2_Atom_Forge_Frame sequence;
        // Unit 0 means that event times are counted in frames.
        lv2_atom_forge_sequence_head (writer, &sequence, 0);
        for (const auto& [index, value] : pending)
        {
            // An event is its time stamp followed by its body, so this must come directly before
            // the object. Each pop closes what was opened last, so that later writes no longer add
            // to its size.
            lv2_atom_forge_frame_time (writer, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (writer, &object, 0, patchSet);
            lv2_atom_forge_key (writer, patchProperty);
            lv2_atom_forge_urid (writer, writable[index].urid);
            lv2_atom_forge_key (writer, patchValue);
            lv2_atom_forge_float (writer, value);
            lv2_atom_forge_pop (writer, &object);
        }
        lv2_atom_forge_pop (writer, &sequence);
        pending.clear();

        // The output sequence: an empty chunk of the buffer's capacity, for the plug-in to fill.
        auto* out = reinterpret_cast<LV2_Atom*> (atomOutputBuffer.data());
        // Needed before every run, because the plug-in replaces this header with that of its own
        // sequence. The size leaves out the header itself: a buffer of 8200 bytes announces 8192.
        out->type = atomChunk;
        out->size = (uint32_t) (atomOutputBuffer.size() * 8 - sizeof (LV2_Atom));

        for (size_t c = 0; c < 2; ++c)
        {
            // The cast is needed because LV2 connects every port through a non-const pointer.
            lilv_instance_connect_port (lilvInstance, audioInputs[c], const_cast<float*> (inputs[c]));
            lilv_instance_connect_port (lilvInstance, audioOutputs[c], outputs[c]);
        }
        lilv_instance_run (lilvInstance, (uint32_t) numSamples);
        readOutputEvents();
    }

    // Collects the plug-in's parameter messages from the block just run, keeping those that are
    // patch:Set objects with a URID property and a float value.
    void Lv2BundleHost::readOutputEvents()
    {
        reports.clear();
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOutputBuffer.data());
        // If the plug-in wrote no sequence, the type is still the chunk set before the run, and
        // nothing is reported.
        if (sequence->atom.type != atomSequence)
            return;
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != atomObject)
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != patchSet)
                continue;
            const LV2_Atom *property = nullptr, *value = nullptr;
            // The 0 ends the list of keys. A key the object lacks leaves its pointer null, and the
            // types are checked before the casts below. Messages beyond the reserved capacity are
            // dropped, so this never allocates.
            lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
            if (property != nullptr && property->type == atomUrid && value != nullptr && value->type == atomFloat && reports.size() < reports.capacity())
                reports.push_back ({ reinterpret_cast<const LV2_Atom_URID*> (property)->body, reinterpret_cast<const LV2_Atom_Float*> (value)->body });
        }
    }

    // Called by lilv while saving, to read a control port by symbol. Output ports and unknown
    // symbols give null with size and type 0.
    const void* Lv2BundleHost::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
    {
        auto& host = *static_cast<Lv2BundleHost*> (self);
        for (const auto& control : host.controls)
            if (control.input && control.symbol == symbol)
            {
                *size = sizeof (float);
                *type = host.atomFloat;
                return &control.value;
            }
        *size = *type = 0;
        return nullptr;
    }

    // The counterpart of portValue while restoring. A value of another size or type is ignored.
    // The port is connected to control.value, so the plug-in sees the new value at its next run.
    void Lv2BundleHost::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
    {
        auto& host = *static_cast<Lv2BundleHost*> (self);
        for (auto& control : host.controls)
            if (control.input && control.symbol == symbol && size == sizeof (float) && type == host.atomFloat)
                std::memcpy (&control.value, value, sizeof (float));
    }

    // Gathers the input control values through portValue and whatever the plug-in itself saves,
    // then writes both as Turtle.
    std::string Lv2BundleHost::saveState()
    {
        LilvState* state = lilv_state_new_from_instance (lilvPlugin, lilvInstance, &uridMap.mapFeature, nullptr, nullptr, nullptr, nullptr, portValue, this,
                                                         LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data());
        check (state != nullptr, "gives no state");
        char* text = lilv_state_to_string (lilvWorld, &uridMap.mapFeature, &uridMap.unmapFeature, state, "urn:zintra:test-state", nullptr);
        // Freed before the check, so that a throw does not leak it. The text is lilv's allocation
        // and needs lilv_free once copied.
        lilv_state_free (state);
        check (text != nullptr, "state cannot be written");
        std::string result (text);
        lilv_free (text);
        return result;
    }

    // Writes control values and calls into the live instance, so it must not overlap with process.
    // Changes still queued by setParameter are kept and reach the plug-in in the next block, after
    // the restored state.
    void Lv2BundleHost::restoreState (const std::string& turtle)
    {
        LilvState* state = lilv_state_new_from_string (lilvWorld, &uridMap.mapFeature, turtle.c_str());
        check (state != nullptr, "state text cannot be read");
        lilv_state_restore (state, lilvInstance, setPortValue, this, 0, featureList.data());
        lilv_state_free (state);
    }

    // Finds a property's value by streaming through the Turtle text, without building a model.
    // Returns the object's text without its datatype, from the last match if there are several, or
    // an empty string if there is none.
    std::string Lv2BundleHost::propertyInState (const std::string& turtle, const std::string& propertyUri)
    {
        struct Search
        {
            SerdEnv* env;
            std::string wanted, found;
        } search { serd_env_new (nullptr), propertyUri, {} };

        // Base and prefix directives go into the environment as they are read, so that later
        // statements can be expanded with them.
        const auto onBase = [] (void* handle, const SerdNode* uri) { return serd_env_set_base_uri (static_cast<Search*> (handle)->env, uri); };
        const auto onPrefix = [] (void* handle, const SerdNode* name, const SerdNode* uri) {
            return serd_env_set_prefix (static_cast<Search*> (handle)->env, name, uri);
        };
        const auto onStatement = [] (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*, const SerdNode* predicate, const SerdNode* object,
                                     const SerdNode*, const SerdNode*) {
            auto& s = *static_cast<Search*> (handle);
            // Predicates may be written with a prefix: if ex: stands for urn:x:, ex:gain expands
            // to urn:x:gain and can match the full URI wanted. If expansion gives nothing, the
            // predicate is compared as written.
            SerdNode expanded = serd_env_expand_node (s.env, predicate);
            const auto* uri = expanded.buf != nullptr ? &expanded : predicate;
            if (std::string ((const char*) uri->buf, uri->n_bytes) == s.wanted)
                s.found.assign ((const char*) object->buf, object->n_bytes);
            serd_node_free (&expanded);
            return SERD_SUCCESS;
        };

        // The null after the search handle means the reader has nothing to free there, as search
        // lives on the stack.
        SerdReader* reader = serd_reader_new (SERD_TURTLE, &search, nullptr, onBase, onPrefix, onStatement, nullptr);
        serd_reader_read_string (reader, (const uint8_t*) turtle.c_str());
        serd_reader_free (reader);
        serd_env_free (search.env);
        return search.found;
    }
}
