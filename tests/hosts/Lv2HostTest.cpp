// Loads the built "Sorvane MIDI" bundle in a real LV2 host (lilv), as a
// sequencer would: instantiate, run blocks with MIDI, save and restore state,
// destroy. Links no JUCE: the plug-in brings its own.

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
std::string gBundleDir;      // folder of the .lv2 bundle, with a trailing slash
std::string gKeyTriggerState; // file holding a saved state with the key trigger on (optional)
const char* const kPluginUri = "https://sorvane.app/plugins/sorvane-midi";
constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlock = 512;

class UridMap
{
public:
    UridMap()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->idFor (uri); };
        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->uriFor (id); };
    }

    LV2_URID idFor (const char* uri)
    {
        auto [it, inserted] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        if (inserted)
            uris.push_back (it->first);
        return it->second;
    }

    const char* uriFor (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

struct MidiEvent
{
    int64_t frame;
    std::array<uint8_t, 3> bytes;
};

/** The URI of one of the plug-in's parameters ("tempo", "hostSync"). */
std::string parameterUri (const std::string& id) { return std::string (kPluginUri) + ":" + id; }

/** A parameter value as a host's control writes it (patch:Set), as an atom
    of the parameter's declared value type. */
struct ParameterWrite
{
    std::string id;
    float value;
    std::string type = LV2_ATOM__Float;
};

/** One lilv world with the bundle loaded and the features a host offers. */
class Host
{
public:
    Host()
    {
        world = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, gBundleDir.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world, kPluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        const int32_t maxBlock = (int32_t) kBlock, minBlock = 1, seqSize = 65536;
        blockValues = { maxBlock, minBlock, seqSize };
        options = {
            LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.idFor (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.idFor (LV2_ATOM__Int), &blockValues[0] },
            LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.idFor (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urids.idFor (LV2_ATOM__Int), &blockValues[1] },
            LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.idFor (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), urids.idFor (LV2_ATOM__Int), &blockValues[2] },
            LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        features = {
            LV2_Feature { LV2_URID__map, &urids.map },
            LV2_Feature { LV2_URID__unmap, &urids.unmap },
            LV2_Feature { LV2_OPTIONS__options, options.data() },
            LV2_Feature { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        };
        for (auto& f : features)
            featurePointers.push_back (&f);
        featurePointers.push_back (nullptr);
    }

    ~Host() { lilv_world_free (world); }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
    std::array<int32_t, 3> blockValues {};
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featurePointers;
};

/** One running instance with its ports connected. */
class Instance
{
public:
    explicit Instance (Host& h) : host (h)
    {
        instance = lilv_plugin_instantiate (host.plugin, kSampleRate, host.featurePointers.data());
        if (instance == nullptr)
            return;

        const uint32_t numPorts = lilv_plugin_get_num_ports (host.plugin);
        controls.assign (numPorts, 0.0f);
        LilvNode* atomPort = lilv_new_uri (host.world, LV2_ATOM__AtomPort);
        LilvNode* inputPort = lilv_new_uri (host.world, LV2_CORE__InputPort);

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (host.plugin, i);
            if (lilv_port_is_a (host.plugin, port, atomPort))
            {
                if (lilv_port_is_a (host.plugin, port, inputPort))
                    lilv_instance_connect_port (instance, i, inBuffer.data());
                else
                    lilv_instance_connect_port (instance, i, outBuffer.data());
            }
            else
            {
                LilvNode* def = nullptr;
                lilv_port_get_range (host.plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
                lilv_node_free (def);
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }
        lilv_node_free (atomPort);
        lilv_node_free (inputPort);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool valid() const { return instance != nullptr; }

    /** Runs one block with the given MIDI in, after the parameter writes and
        a transport position with the host's tempo (when above 0); returns the
        MIDI that came out. The parameter values the plug-in reported are
        added to `reported`. */
    std::vector<MidiEvent> run (const std::vector<MidiEvent>& in, const std::vector<ParameterWrite>& writes = {},
                                float hostBpm = 0.0f)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &host.urids.map);
        auto& urids = host.urids;
        const LV2_URID midiEvent = urids.idFor (LV2_MIDI__MidiEvent);

        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inBuffer.data()), sizeof (inBuffer));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head (&forge, &frame, 0);
        for (const auto& w : writes)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.idFor (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.idFor (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.idFor (parameterUri (w.id).c_str()));
            lv2_atom_forge_key (&forge, urids.idFor (LV2_PATCH__value));
            if (w.type == LV2_ATOM__Int)
                lv2_atom_forge_int (&forge, (int32_t) w.value);
            else if (w.type == LV2_ATOM__Bool)
                lv2_atom_forge_bool (&forge, w.value != 0.0f);
            else
                lv2_atom_forge_float (&forge, w.value);
            lv2_atom_forge_pop (&forge, &object);
        }
        if (hostBpm > 0.0f)
        {
            // A stopped transport at its start, with every field JUCE's
            // wrapper reads (it steps past a missing one's null pointer).
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.idFor (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, 0);
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, 0.0f);
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, 0);
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, 0.0);
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__beatUnit));
            lv2_atom_forge_int (&forge, 4);
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__beatsPerBar));
            lv2_atom_forge_float (&forge, 4.0f);
            lv2_atom_forge_key (&forge, urids.idFor (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, hostBpm);
            lv2_atom_forge_pop (&forge, &object);
        }
        for (const auto& e : in)
        {
            lv2_atom_forge_frame_time (&forge, e.frame);
            lv2_atom_forge_atom (&forge, 3, midiEvent);
            lv2_atom_forge_write (&forge, e.bytes.data(), 3);
        }
        lv2_atom_forge_pop (&forge, &frame);

        // The output port's size tells the plug-in how much room it has.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outBuffer.data());
        out->atom.size = (uint32_t) (sizeof (outBuffer) - sizeof (LV2_Atom));
        out->atom.type = host.urids.idFor (LV2_ATOM__Chunk);

        lilv_instance_run (instance, kBlock);

        std::vector<MidiEvent> result;
        LV2_ATOM_SEQUENCE_FOREACH (out, ev)
        {
            if (ev->body.type == midiEvent && ev->body.size >= 3)
            {
                const auto* bytes = reinterpret_cast<const uint8_t*> (LV2_ATOM_BODY (&ev->body));
                result.push_back ({ ev->time.frames, { bytes[0], bytes[1], bytes[2] } });
            }
            else if (ev->body.type == urids.idFor (LV2_ATOM__Object))
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);
                if (object->body.otype != urids.idFor (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, urids.idFor (LV2_PATCH__property), &property,
                                     urids.idFor (LV2_PATCH__value), &value, 0);
                if (property != nullptr && property->type == urids.idFor (LV2_ATOM__URID)
                    && value != nullptr && value->type == urids.idFor (LV2_ATOM__Float))
                    reported[urids.uriFor (reinterpret_cast<const LV2_Atom_URID*> (property)->body)]
                        = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }
        }
        return result;
    }

    /** The values the plug-in reported since the last call, by parameter URI. */
    std::map<std::string, float> takeReported() { return std::exchange (reported, {}); }

    LilvState* saveState()
    {
        return lilv_state_new_from_instance (host.plugin, instance, &host.urids.map, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                             host.featurePointers.data());
    }

    void restoreState (const LilvState* state)
    {
        lilv_state_restore (state, instance, nullptr, nullptr, 0, host.featurePointers.data());
    }

    /** The plug-in's own state properties, saved through its state interface. */
    struct Property
    {
        LV2_URID type = 0;
        std::string value;
    };
    using Properties = std::map<LV2_URID, Property>;

    Properties saveProperties()
    {
        Properties saved;
        const auto* iface = static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (iface == nullptr)
            return saved;

        iface->save (lilv_instance_get_handle (instance),
                     [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
                     {
                         (*static_cast<Properties*> (h))[key] = { type, std::string (static_cast<const char*> (value), size) };
                         return LV2_STATE_SUCCESS;
                     },
                     &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.featurePointers.data());
        return saved;
    }

    void restoreProperties (const Properties& properties)
    {
        const auto* iface = static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        ASSERT_NE (iface, nullptr);

        iface->restore (lilv_instance_get_handle (instance),
                        [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
                        {
                            const auto& props = *static_cast<const Properties*> (h);
                            const auto found = props.find (key);
                            if (found == props.end())
                                return nullptr;
                            *size = found->second.value.size();
                            *type = found->second.type;
                            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                            return found->second.value.data();
                        },
                        const_cast<Properties*> (&properties), 0, host.featurePointers.data());
    }

    Host& host;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::map<std::string, float> reported;
    alignas (8) std::array<char, 65536> inBuffer {};
    alignas (8) std::array<char, 65536> outBuffer {};
};

std::string describe (const std::vector<MidiEvent>& events)
{
    std::ostringstream s;
    for (const auto& e : events)
        s << e.frame << ":" << std::hex << (int) e.bytes[0] << " " << (int) e.bytes[1] << " " << (int) e.bytes[2] << std::dec << "; ";
    return s.str();
}

TEST (Lv2Host, bundleDescribesAMidiEffectWithState)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    LilvNode* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Sorvane MIDI");
    lilv_node_free (name);

    LilvNode* audioPort = lilv_new_uri (host.world, LV2_CORE__AudioPort);
    LilvNode* atomPort = lilv_new_uri (host.world, LV2_ATOM__AtomPort);
    LilvNode* inputPort = lilv_new_uri (host.world, LV2_CORE__InputPort);
    LilvNode* outputPort = lilv_new_uri (host.world, LV2_CORE__OutputPort);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, audioPort, nullptr), 0u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, atomPort, inputPort, nullptr), 1u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (host.plugin, atomPort, outputPort, nullptr), 1u);

    LilvNode* stateInterface = lilv_new_uri (host.world, LV2_STATE__interface);
    EXPECT_TRUE (lilv_plugin_has_extension_data (host.plugin, stateInterface));

    for (auto* n : { audioPort, atomPort, inputPort, outputPort, stateInterface })
        lilv_node_free (n);
}

TEST (Lv2Host, bundleNamesItsPresetAndItsAuthorWithoutFilePaths)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    // The author is named, with no homepage or e-mail that resolves to a
    // file of the bundle (an empty IRI in a .ttl file names the file itself).
    LilvNode* author = lilv_plugin_get_author_name (host.plugin);
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), "Sorvane");
    lilv_node_free (author);
    for (LilvNode* link : { lilv_plugin_get_author_homepage (host.plugin), lilv_plugin_get_author_email (host.plugin) })
    {
        if (link != nullptr)
        {
            EXPECT_NE (std::string (lilv_node_as_string (link)).rfind ("file:", 0), 0u) << lilv_node_as_string (link);
        }
        lilv_node_free (link);
    }

    LilvNode* presetClass = lilv_new_uri (host.world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri (host.world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related (host.plugin, presetClass);
    EXPECT_EQ (lilv_nodes_size (presets), 1u);
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (host.world, preset);
        LilvNode* name = lilv_world_get (host.world, preset, label, nullptr);
        ASSERT_NE (name, nullptr);
        EXPECT_STRNE (lilv_node_as_string (name), "");
        lilv_node_free (name);
    }
    lilv_nodes_free (presets);
    lilv_node_free (label);
    lilv_node_free (presetClass);
}

TEST (Lv2Host, theBundleTellsHostsItsVersion)
{
    // Read from the manifest alone, as a host that lists plug-ins (or picks
    // the newer of two bundles with one URI) reads it, and then as the
    // plug-in's whole description gives it.
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, gBundleDir.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, kPluginUri);
    LilvNode* minor = lilv_new_uri (world, LV2_CORE__minorVersion);
    LilvNode* micro = lilv_new_uri (world, LV2_CORE__microVersion);

    const auto versionOf = [&] (const LilvNode* property)
    {
        LilvNode* value = lilv_world_get (world, uri, property, nullptr);
        const int number = value != nullptr && lilv_node_is_int (value) ? lilv_node_as_int (value) : -1;
        lilv_node_free (value);
        return number;
    };
    EXPECT_EQ (versionOf (minor), SORVANE_VERSION_MINOR);
    EXPECT_EQ (versionOf (micro), SORVANE_VERSION_PATCH);

    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    ASSERT_NE (plugin, nullptr);
    for (const auto& [property, expected] : { std::pair { minor, SORVANE_VERSION_MINOR }, std::pair { micro, SORVANE_VERSION_PATCH } })
    {
        LilvNodes* values = lilv_plugin_get_value (plugin, property);
        ASSERT_NE (values, nullptr);
        EXPECT_EQ (lilv_nodes_size (values), 1u) << "one version, not the manifest's and the description's apart";
        EXPECT_EQ (lilv_node_as_int (lilv_nodes_get_first (values)), expected);
        lilv_nodes_free (values);
    }

    for (LilvNode* node : { bundle, uri, minor, micro })
        lilv_node_free (node);
    lilv_world_free (world);
}

TEST (Lv2Host, midiPassesThroughAtItsFrames)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());

    instance.run ({});
    const std::vector<MidiEvent> in {
        { 10, { 0x90, 64, 100 } },
        { 200, { 0xB0, 1, 42 } },
        { 300, { 0x80, 64, 0 } },
    };
    const auto out = instance.run (in);

    ASSERT_EQ (out.size(), in.size()) << describe (out);
    for (size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_EQ (out[i].frame, in[i].frame);
        EXPECT_EQ (out[i].bytes, in[i].bytes);
    }
}

TEST (Lv2Host, stateSurvivesSaveAndRestoreIntoAnotherInstance)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    LilvState* saved = nullptr;
    {
        Instance a (host);
        ASSERT_TRUE (a.valid());
        a.run ({});
        saved = a.saveState();
    }
    ASSERT_NE (saved, nullptr);

    Instance b (host);
    ASSERT_TRUE (b.valid());
    b.restoreState (saved);
    b.run ({});
    LilvState* again = b.saveState();
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (lilv_state_equals (saved, again));

    lilv_state_free (again);
    lilv_state_free (saved);
}

TEST (Lv2Host, keyTriggerPlaysChordsOnceAStateWithItIsRestored)
{
    if (gKeyTriggerState.empty())
        GTEST_SKIP() << "no key-trigger state given";

    std::ifstream file (gKeyTriggerState);
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_FALSE (text.str().empty());

    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());
    instance.run ({});

    // Replace the plug-in's state text with the one that has key trigger on.
    auto properties = instance.saveProperties();
    const LV2_URID stringType = host.urids.idFor (LV2_ATOM__String);
    bool replaced = false;
    for (auto& [key, property] : properties)
    {
        const std::string uri = host.urids.uriFor (key);
        if (property.type == stringType && uri.size() >= 11 && uri.compare (uri.size() - 11, 11, "StateString") == 0)
        {
            property.value = text.str();
            replaced = true;
        }
    }
    ASSERT_TRUE (replaced);
    instance.restoreProperties (properties);

    // C3 (note 60) is the first chord's key: it is swallowed and a chord sounds.
    // The plug-in's timer hands the option to its audio side on its own
    // message thread, which a busy machine may keep waiting: until it has, the
    // key passes through, and is let go and pressed again.
    std::vector<MidiEvent> all;
    const auto passesThrough = [] (const std::vector<MidiEvent>& events)
    {
        return std::any_of (events.begin(), events.end(), [] (const MidiEvent& e)
                            { return (e.bytes[0] & 0xf0) == 0x90 && e.bytes[1] == 60 && e.frame == 5; });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (;;)
    {
        instance.run ({});
        const auto out = instance.run ({ { 5, { 0x90, 60, 100 } } });
        const auto next = instance.run ({});
        all = out;
        all.insert (all.end(), next.begin(), next.end());
        if (! passesThrough (all) || std::chrono::steady_clock::now() > deadline)
            break;
        instance.run ({ { 5, { 0x80, 60, 0 } } });
        usleep (20 * 1000);
    }

    int chordNoteOns = 0;
    for (const auto& e : all)
    {
        EXPECT_FALSE ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[1] == 60 && e.frame == 5) << describe (all);
        if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
            ++chordNoteOns;
    }
    EXPECT_GE (chordNoteOns, 3) << describe (all);

    // A note outside the trigger range still passes through.
    const auto passed = instance.run ({ { 7, { 0x90, 40, 90 } } });
    bool found = false;
    for (const auto& e : passed)
        found = found || (e.frame == 7 && e.bytes == std::array<uint8_t, 3> { 0x90, 40, 90 });
    EXPECT_TRUE (found) << describe (passed);
}

/** The plug-in's X11 UI in a window of its own, as a host shows it. */
class UiWindow
{
public:
    UiWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        // A bare X server has no window manager: the errors its missing atoms
        // raise are not failures of the plug-in.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1400, 1000, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~UiWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    /** The size of the window the UI put into this one; empty when there is none. */
    std::pair<int, int> childSize()
    {
        XSync (display, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::pair<int, int> size { 0, 0 };
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[0], &attributes) != 0)
                size = { attributes.width, attributes.height };
        }
        if (children != nullptr)
            XFree (children);
        return size;
    }

    Display* display = nullptr;
    Window window = 0;
};

/** The bundle's UI library, loaded as a host loads it. */
struct UiLibrary
{
    explicit UiLibrary (Host& host)
    {
        uis = lilv_plugin_get_uis (host.plugin);
        if (lilv_uis_size (uis) != 1)
            return;
        const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        declaredUri = lilv_node_as_uri (lilv_ui_get_uri (ui));
        char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        library = dlopen (binary, RTLD_NOW);
        lilv_free (binary);
        if (library == nullptr)
            return;
        if (auto* descriptorOf = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")))
            descriptor = descriptorOf (0);
        if (descriptor != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~UiLibrary()
    {
        lilv_uis_free (uis);
        if (library != nullptr)
            dlclose (library);
    }

    LilvUIs* uis = nullptr;
    std::string declaredUri;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

/** What an open editor wrote to the host's controls: (port index, value). */
using ControlWrites = std::vector<std::pair<uint32_t, float>>;

/** The editor of an instance, opened in a window of its own as a host opens
    it; closed when this goes. Needs an X display. */
struct OpenEditor
{
    OpenEditor (Host& host, Instance& instance) : ui (host)
    {
        if (ui.descriptor == nullptr || ui.idle == nullptr || parent.display == nullptr)
            return;

        LV2UI_Resize resize { &requested, [] (LV2UI_Feature_Handle h, int width, int height)
        {
            *static_cast<std::pair<int, int>*> (h) = { width, height };
            return 0;
        } };
        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance.instance) };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent.window) };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature map { LV2_URID__map, &host.urids.map };
        const LV2_Feature* features[] { &instanceAccess, &parentFeature, &resizeFeature, &map, nullptr };

        handle = ui.descriptor->instantiate (
            ui.descriptor, kPluginUri, gBundleDir.c_str(),
            [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
            {
                if (protocol == 0 && size == sizeof (float))
                    static_cast<ControlWrites*> (controller)->emplace_back (port, *static_cast<const float*> (buffer));
            },
            &writes, &widget, features);
    }

    ~OpenEditor() { close(); }

    bool valid() const { return handle != nullptr && widget != nullptr; }

    void close()
    {
        if (handle != nullptr)
            ui.descriptor->cleanup (std::exchange (handle, nullptr));
    }

    UiLibrary ui;
    UiWindow parent;
    std::pair<int, int> requested { 0, 0 }; // the size the editor asked for
    ControlWrites writes;                   // what it wrote to the host's controls
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = nullptr;
};

TEST (Lv2Host, theEditorOpensAsTheX11UiInTheHostsWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());

    OpenEditor editor (host, instance);
    ASSERT_TRUE (editor.valid());
    EXPECT_STREQ (editor.ui.descriptor->URI, editor.ui.declaredUri.c_str());

    // The UI asks for the editor's size, and its window in the host's has it.
    EXPECT_EQ (editor.requested, (std::pair<int, int> { 1280, 860 }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (editor.ui.idle->idle (editor.handle), 0);
    EXPECT_EQ (editor.parent.childSize(), (std::pair<int, int> { 1280, 860 }));

    editor.close();
    EXPECT_EQ (editor.parent.childSize(), (std::pair<int, int> { 0, 0 }));

    // The plug-in keeps running after its editor closed.
    instance.run ({});
}

/** The bytes of a state text as JUCE writes it: "<size>.<characters>", each
    character six bits of a base64 of JUCE's own, lowest bits first. */
std::string decodeJuceBase64 (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    const size_t size = std::stoul (text.substr (0, dot));
    std::string bytes (size, '\0');
    size_t bit = 0;
    for (size_t i = dot + 1; i < text.size() && text[i] != '\0'; ++i, bit += 6)
    {
        const auto value = alphabet.find (text[i]);
        if (value == std::string::npos)
            return {};
        for (size_t b = 0; b < 6; ++b)
            if (((value >> b) & 1u) != 0 && (bit + b) / 8 < size)
                bytes[(bit + b) / 8] = (char) (bytes[(bit + b) / 8] | (1 << ((bit + b) % 8)));
    }
    return bytes;
}

/** An int property of the plug-in's saved state (a JUCE value tree written
    as binary: the name, its terminating zero, then the value as a one-byte
    size of 5, JUCE's int marker 1 and four bytes, lowest first); -1 when
    the state holds no such property. */
int savedIntProperty (Host& host, const Instance::Properties& saved, const std::string& name)
{
    for (const auto& [key, property] : saved)
    {
        const std::string uri = host.urids.uriFor (key);
        if (uri.size() < 11 || uri.compare (uri.size() - 11, 11, "StateString") != 0)
            continue;
        const auto bytes = decodeJuceBase64 (property.value);
        const std::string tag = name + std::string ("\0\x01\x05\x01", 4);
        const auto at = bytes.find (tag);
        if (at == std::string::npos || at + tag.size() + 4 > bytes.size())
            return -1;
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value |= (uint32_t) (uint8_t) bytes[at + tag.size() + i] << (8 * i);
        return (int) value;
    }
    return -1;
}

/** The smallest and largest sizes in a window's size hints, as a host that
    embeds it reads them; zeros when the hints have none. */
struct SizeLimits
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

SizeLimits sizeLimitsOf (Display* display, Window window)
{
    XSync (display, False);
    XSizeHints hints {};
    long supplied = 0;
    SizeLimits limits;
    if (XGetWMNormalHints (display, window, &hints, &supplied) != 0)
    {
        if ((hints.flags & PMinSize) != 0)
            limits.minWidth = hints.min_width, limits.minHeight = hints.min_height;
        if ((hints.flags & PMaxSize) != 0)
            limits.maxWidth = hints.max_width, limits.maxHeight = hints.max_height;
    }
    return limits;
}

/** How a host resizes an editor's window: suil (Ardour, jalv) resizes the
    X11 window it embeds; other hosts call the UI's resize extension. */
enum class HostResize
{
    resizesTheWindow,
    callsTheUisResize
};

class Lv2EditorSize : public testing::TestWithParam<HostResize>
{
};

// A laptop's 1366 x 768 screen holds the host's window with the editor at
// its smallest; the size the host gave is what the session opens with.
TEST_P (Lv2EditorSize, theHostResizesTheEditorDownToALaptopsScreenAndTheStateKeepsTheSize)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    constexpr int width = 994, height = 714;

    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());

    Instance::Properties saved;
    {
        OpenEditor editor (host, instance);
        ASSERT_TRUE (editor.valid());

        // The window tells the host how small it may go, as soon as the host
        // has it (suil reads it then) and after the editor painted: no larger
        // than the size asked for here, and never so large as it opened at.
        const auto window = reinterpret_cast<Window> (editor.widget);
        for (const char* when : { "when the host gets the window", "once the editor painted" })
        {
            SCOPED_TRACE (when);
            const auto limits = sizeLimitsOf (editor.parent.display, window);
            EXPECT_GT (limits.minWidth, 0);
            EXPECT_GT (limits.minHeight, 0);
            EXPECT_LE (limits.minWidth, width);
            EXPECT_LE (limits.minHeight, height);
            EXPECT_GE (limits.maxWidth, 1280);
            EXPECT_GE (limits.maxHeight, 860);
            for (int i = 0; i < 20; ++i)
            {
                editor.ui.idle->idle (editor.handle);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        }

        if (GetParam() == HostResize::resizesTheWindow)
        {
            XResizeWindow (editor.parent.display, window, width, height);
            XSync (editor.parent.display, False);
        }
        else
        {
            const auto* resize = static_cast<const LV2UI_Resize*> (editor.ui.descriptor->extension_data (LV2_UI__resize));
            ASSERT_NE (resize, nullptr);
            EXPECT_EQ (resize->ui_resize (editor.handle, width, height), 0);
        }

        // The editor takes the size once its event loop hears of it: the
        // layout it records in the state follows.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            editor.ui.idle->idle (editor.handle);
            saved = instance.saveProperties();
            if (savedIntProperty (host, saved, "logicalWidth") == width && savedIntProperty (host, saved, "logicalHeight") == height)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        EXPECT_EQ (savedIntProperty (host, saved, "logicalWidth"), width);
        EXPECT_EQ (savedIntProperty (host, saved, "logicalHeight"), height);
        EXPECT_EQ (editor.parent.childSize(), (std::pair<int, int> { width, height }));
    }

    // The session opened again: the editor asks for that size and has it.
    Instance again (host);
    ASSERT_TRUE (again.valid());
    again.restoreProperties (saved);
    OpenEditor reopened (host, again);
    ASSERT_TRUE (reopened.valid());
    EXPECT_EQ (reopened.requested, (std::pair<int, int> { width, height }));
    for (int i = 0; i < 10; ++i)
        reopened.ui.idle->idle (reopened.handle);
    EXPECT_EQ (reopened.parent.childSize(), (std::pair<int, int> { width, height }));
}

INSTANTIATE_TEST_SUITE_P (EitherWay, Lv2EditorSize, testing::Values (HostResize::resizesTheWindow, HostResize::callsTheUisResize),
                          [] (const auto& info)
                          {
                              return info.param == HostResize::resizesTheWindow ? std::string ("resizesTheWindow")
                                                                                : std::string ("callsTheUisResize");
                          });

TEST (Lv2Host, manyInstancesComeAndGoCleanly)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        Instance a (host);
        Instance b (host);
        ASSERT_TRUE (a.valid() && b.valid());
        a.run ({ { 0, { 0x90, 60, 90 } } });
        b.run ({});
    }
}

using Values = std::map<std::string, float>;

/** The values a fresh instance uses: tempo 96, Sync off. */
const Values kFreshValues { { parameterUri ("tempo"), 96.0f }, { parameterUri ("hostSync"), 0.0f } };

std::string describe (const Values& values)
{
    std::ostringstream s;
    for (const auto& [uri, value] : values)
        s << uri.substr (uri.rfind (':') + 1) << "=" << value << "; ";
    return s.str();
}

TEST (Lv2Host, everyParameterValueIsReportedOnceInstantiated)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());

    instance.run ({});
    const auto reported = instance.takeReported();
    EXPECT_EQ (reported, kFreshValues) << describe (reported);

    // Reported once, not in every block.
    instance.run ({});
    EXPECT_TRUE (instance.takeReported().empty());
}

/** The state of an instance that was given the values, as a session saves it. */
LilvState* savedStateWith (Host& host, const std::vector<ParameterWrite>& values)
{
    Instance a (host);
    if (! a.valid())
        return nullptr;
    a.run ({}, values);
    a.run ({});
    return a.saveState();
}

TEST (Lv2Host, everyParameterValueIsReportedAfterARestore)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    // A session saved with tempo 133. (Sync to host stays off here: a
    // change of it is kept in the preferences, where every later instance
    // of the process would start from it.)
    LilvState* saved = savedStateWith (host, { { "tempo", 133.0f } });
    ASSERT_NE (saved, nullptr);
    const Values savedValues { { parameterUri ("tempo"), 133.0f }, { parameterUri ("hostSync"), 0.0f } };

    struct Case
    {
        const char* name;
        bool runningBeforeRestore; // a running instance, or one a host reopening the session has just made
        std::vector<ParameterWrite> writesBeforeRestore;
    };
    const Case cases[] {
        { "restored before its first block", false, {} },
        { "restored while running", true, {} },
        { "restored over other values", true, { { "tempo", 70.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Instance b (host);
        ASSERT_TRUE (b.valid());
        if (c.runningBeforeRestore)
        {
            b.run ({}, c.writesBeforeRestore);
            b.run ({});
            b.takeReported();
        }

        b.restoreState (saved);
        b.run ({});
        const auto reported = b.takeReported();
        EXPECT_EQ (reported, savedValues) << describe (reported);
    }
    lilv_state_free (saved);
}

/** A control port as a host reads it from the bundle: its index, declared
    default and range, the properties that decide how it is shown, and its
    scale points. */
struct Declared
{
    bool found = false;
    uint32_t index = 0;
    bool controlInput = false;
    float minimum = 0, maximum = 0, defaultValue = 0;
    bool toggled = false, enumeration = false, integer = false;
    std::vector<std::pair<float, std::string>> points; // sorted by value
};

Declared declared (Host& host, const std::string& symbol)
{
    LilvWorld* world = host.world;
    Declared d;
    LilvNode* name = lilv_new_string (world, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol (host.plugin, name);
    lilv_node_free (name);
    if (port == nullptr)
        return d;

    d.found = true;
    d.index = lilv_port_get_index (host.plugin, port);
    const auto has = [&] (const char* uri, bool property)
    {
        LilvNode* n = lilv_new_uri (world, uri);
        const bool result = property ? lilv_port_has_property (host.plugin, port, n) : lilv_port_is_a (host.plugin, port, n);
        lilv_node_free (n);
        return result;
    };
    d.controlInput = has (LV2_CORE__ControlPort, false) && has (LV2_CORE__InputPort, false);
    d.toggled = has (LV2_CORE__toggled, true);
    d.enumeration = has (LV2_CORE__enumeration, true);
    d.integer = has (LV2_CORE__integer, true);

    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range (host.plugin, port, &def, &min, &max);
    const auto number = [] (LilvNode* n) { return n != nullptr ? lilv_node_as_float (n) : -1.0e9f; };
    d.defaultValue = number (def);
    d.minimum = number (min);
    d.maximum = number (max);
    for (auto* n : { def, min, max })
        lilv_node_free (n);

    LilvScalePoints* points = lilv_port_get_scale_points (host.plugin, port);
    LILV_FOREACH (scale_points, i, points)
    {
        const LilvScalePoint* point = lilv_scale_points_get (points, i);
        d.points.emplace_back (lilv_node_as_float (lilv_scale_point_get_value (point)),
                               lilv_node_as_string (lilv_scale_point_get_label (point)));
    }
    lilv_scale_points_free (points);
    std::sort (d.points.begin(), d.points.end());
    return d;
}

/** The URIs of the plug-in's properties under the given patch predicate, sorted. */
std::vector<std::string> pluginProperties (Host& host, const char* predicateUri)
{
    LilvNode* predicate = lilv_new_uri (host.world, predicateUri);
    LilvNodes* found = lilv_plugin_get_value (host.plugin, predicate); // loads the plug-in's data first
    std::vector<std::string> uris;
    LILV_FOREACH (nodes, i, found)
        uris.emplace_back (lilv_node_as_uri (lilv_nodes_get (found, i)));
    lilv_nodes_free (found);
    lilv_node_free (predicate);
    std::sort (uris.begin(), uris.end());
    return uris;
}

/** The values the instance has now: its state, restored into itself, makes
    it report every one in the next block. */
Values currentValues (Instance& instance)
{
    LilvState* state = instance.saveState();
    EXPECT_NE (state, nullptr);
    if (state == nullptr)
        return {};
    instance.takeReported();
    instance.restoreState (state);
    lilv_state_free (state);
    instance.run ({});
    return instance.takeReported();
}

/** Writes a control as a host does before a block, runs the block, and
    returns the parameter's value after it. */
float valueAfterControlWrite (Instance& instance, uint32_t port, float value, const std::string& id)
{
    instance.controls[port] = value;
    instance.run ({});
    const auto now = currentValues (instance);
    const auto found = now.find (parameterUri (id));
    return found != now.end() ? found->second : -1.0f;
}

// Ardour and Qtractor show, save and write a control port from what the
// bundle declares and never ask the plug-in: each parameter is such a port,
// declared with what a fresh instance uses, of a kind these hosts show as the
// control it is (a number, a menu of choices, a switch), and no patch
// property of the same name doubles it.
TEST (Lv2Host, whatAHostReadsOfEachParameterIsWhatAFreshInstanceUses)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    EXPECT_TRUE (pluginProperties (host, LV2_PATCH__writable).empty());
    EXPECT_TRUE (pluginProperties (host, LV2_PATCH__readable).empty());

    // The values the processor starts with, as its instance reports them.
    Instance instance (host);
    ASSERT_TRUE (instance.valid());
    instance.run ({});
    const auto fresh = instance.takeReported();
    ASSERT_EQ (fresh, kFreshValues) << describe (fresh);

    struct Case
    {
        const char* id;
        bool toggled, enumeration, integer;
        std::vector<std::pair<float, std::string>> points;
    };
    const Case cases[] {
        { "tempo", false, false, false, {} },
        { "hostSync", true, false, false, { { 0.0f, "Off" }, { 1.0f, "On" } } },
    };
    // The plug-in writes MIDI only: hosts are offered no Output choice.
    EXPECT_FALSE (declared (host, "outputMode").found);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto d = declared (host, c.id);
        ASSERT_TRUE (d.found);
        EXPECT_TRUE (d.controlInput);
        EXPECT_EQ (d.toggled, c.toggled);
        EXPECT_EQ (d.enumeration, c.enumeration);
        EXPECT_EQ (d.integer, c.integer);
        EXPECT_EQ (d.defaultValue, fresh.at (parameterUri (c.id)));
        EXPECT_LE (d.minimum, d.defaultValue);
        EXPECT_GE (d.maximum, d.defaultValue);
        EXPECT_EQ (d.points, c.points);
        if (! d.points.empty())
        {
            // The points span the declared range.
            EXPECT_EQ (d.points.front().first, d.minimum);
            EXPECT_EQ (d.points.back().first, d.maximum);
        }
    }
    EXPECT_EQ (declared (host, "tempo").minimum, 40.0f);
    EXPECT_EQ (declared (host, "tempo").maximum, 240.0f);
}

TEST (Lv2Host, aValueAHostWritesToAControlIsTheValueThePluginTakes)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());
    instance.run ({});
    instance.takeReported();

    struct Case
    {
        const char* id;
        std::vector<float> values; // each menu choice; numbers off the parameter's steps
    };
    const Case cases[] {
        { "tempo", { 120.0f, 40.0f, 240.0f } },
        { "hostSync", { 1.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto d = declared (host, c.id);
        ASSERT_TRUE (d.found);
        for (const float value : c.values)
        {
            SCOPED_TRACE (value);
            EXPECT_EQ (valueAfterControlWrite (instance, d.index, value, c.id), value);
        }
    }

    // A value between the parameter's steps takes the nearest step, one
    // beyond its range the nearest end.
    instance.controls[declared (host, "tempo").index] = 300.0f;
    instance.run ({});
    const auto now = currentValues (instance);
    EXPECT_EQ (now.at (parameterUri ("tempo")), 240.0f);
}

// A value the plug-in took by itself (its editor, a restored state, the
// host's tempo), while the host's control stayed where it was, is kept: only
// a control the host changes is applied.
TEST (Lv2Host, aControlLeftAloneNeverTakesBackAValueThePluginSetItself)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());
    const auto tempoPort = declared (host, "tempo").index;

    // The editor's change arrives as the wrapper's own parameter change.
    instance.run ({}, { { "tempo", 150.0f } });
    for (int i = 0; i < 5; ++i)
        instance.run ({});
    EXPECT_EQ (instance.controls[tempoPort], 96.0f);
    auto now = currentValues (instance);
    EXPECT_EQ (now.at (parameterUri ("tempo")), 150.0f) << describe (now);

    // Then the host's control moves, and wins.
    instance.controls[tempoPort] = 110.0f;
    instance.run ({});
    now = currentValues (instance);
    EXPECT_EQ (now.at (parameterUri ("tempo")), 110.0f) << describe (now);
    EXPECT_EQ (valueAfterControlWrite (instance, tempoPort, 120.0f, "tempo"), 120.0f);
}

// Reopening a session: the host makes the instance, sets the controls it saved
// (or leaves them at their defaults, for a session saved before the plug-in
// had controls), restores the plug-in's state, then runs.
TEST (Lv2Host, theFirstBlockAfterARestoreKeepsTheStateUnlessTheHostSetAControl)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    LilvState* saved = savedStateWith (host, { { "tempo", 133.0f } });
    ASSERT_NE (saved, nullptr);

    struct Case
    {
        const char* name;
        std::map<std::string, float> controls; // set before the restore; others at their defaults
        Values expected;
    };
    const Case cases[] {
        { "controls at their defaults", {},
          { { parameterUri ("tempo"), 133.0f }, { parameterUri ("hostSync"), 0.0f } } },
        { "controls the session saved with the state", { { "tempo", 133.0f }, { "hostSync", 0.0f } },
          { { parameterUri ("tempo"), 133.0f }, { parameterUri ("hostSync"), 0.0f } } },
        { "a control set to another value", { { "tempo", 90.0f } },
          { { parameterUri ("tempo"), 90.0f }, { parameterUri ("hostSync"), 0.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Instance b (host);
        ASSERT_TRUE (b.valid());
        for (const auto& [id, value] : c.controls)
            b.controls[declared (host, id).index] = value;
        b.restoreState (saved);
        b.run ({});
        b.run ({});
        const auto now = currentValues (b);
        EXPECT_EQ (now, c.expected) << describe (now);
    }
    lilv_state_free (saved);

    // Without a state, a control the host set before the first block is
    // taken there too (a preset, a value given on a command line).
    Instance fresh (host);
    ASSERT_TRUE (fresh.valid());
    fresh.controls[declared (host, "tempo").index] = 120.0f;
    fresh.run ({});
    const auto now = currentValues (fresh);
    EXPECT_EQ (now.at (parameterUri ("tempo")), 120.0f) << describe (now);
    EXPECT_EQ (now.at (parameterUri ("hostSync")), 0.0f) << describe (now);
}

// A host's control changes only when the host writes it: the editor writes
// each value the plug-in takes by itself (from the editor, with Sync to host)
// to the host's control, and the host's copy of that write coming back to the
// plug-in never undoes a newer value.
TEST (Lv2Host, theOpenEditorWritesTheValuesThePluginTakesByItselfToTheHostsControls)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());
    const auto tempoPort = declared (host, "tempo").index;

    // The plug-in takes a tempo while the host's control shows its default.
    instance.run ({}, { { "tempo", 150.0f } });

    OpenEditor editor (host, instance);
    ASSERT_TRUE (editor.valid());
    const auto& ui = editor.ui;
    // The host tells a new UI what its controls show.
    for (const char* id : { "tempo", "hostSync" })
    {
        const auto index = declared (host, id).index;
        ui.descriptor->port_event (editor.handle, index, sizeof (float), 0, &instance.controls[index]);
    }
    const auto idle = [&]
    {
        for (int i = 0; i < 3; ++i)
            ui.idle->idle (editor.handle);
        return std::exchange (editor.writes, {});
    };

    // Only the control that differs is written.
    EXPECT_EQ (idle(), (ControlWrites { { tempoPort, 150.0f } }));

    // The plug-in moves on before the host's copy of that write arrives.
    instance.run ({}, { { "tempo", 160.0f } });
    EXPECT_EQ (valueAfterControlWrite (instance, tempoPort, 150.0f, "tempo"), 160.0f);
    EXPECT_EQ (idle(), (ControlWrites { { tempoPort, 160.0f } }));
    instance.controls[tempoPort] = 160.0f;
    instance.run ({});

    // The musician moves the host's control: the plug-in takes it, and the
    // editor writes nothing back.
    instance.controls[tempoPort] = 110.0f;
    ui.descriptor->port_event (editor.handle, tempoPort, sizeof (float), 0, &instance.controls[tempoPort]);
    instance.run ({});
    EXPECT_EQ (currentValues (instance).at (parameterUri ("tempo")), 110.0f);
    EXPECT_TRUE (idle().empty());

    // Back to the value the editor once wrote: still the musician's choice.
    EXPECT_EQ (valueAfterControlWrite (instance, tempoPort, 150.0f, "tempo"), 150.0f);
}

TEST (Lv2Host, aTempoTheHostSetsBeforeTheHostTempoIsAdoptedStays)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);

    // Both get the host's tempo in their first block; only `written` also
    // gets a tempo from the host's control.
    Instance written (host), control (host);
    ASSERT_TRUE (written.valid() && control.valid());
    written.run ({}, { { "tempo", 150.0f } }, 120.0f);
    control.run ({}, {}, 120.0f);

    // The control instance adopts the host's tempo once its timer has seen it;
    // the other instance's timer, started first, has had its turn by then.
    const auto tempo = parameterUri ("tempo");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    bool adopted = false;
    while (! adopted && std::chrono::steady_clock::now() < limit)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        written.run ({});
        control.run ({});
        const auto reported = control.takeReported();
        const auto found = reported.find (tempo);
        adopted = found != reported.end() && found->second == 120.0f;
    }
    ASSERT_TRUE (adopted) << "the host's tempo was never adopted";
    for (int i = 0; i < 10; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        written.run ({});
    }

    // The written instance's own state, restored, reports the tempo it keeps.
    LilvState* state = written.saveState();
    ASSERT_NE (state, nullptr);
    written.takeReported();
    written.restoreState (state);
    lilv_state_free (state);
    written.run ({});
    const auto reported = written.takeReported();
    ASSERT_EQ (reported.count (tempo), 1u) << describe (reported);
    EXPECT_EQ (reported.at (tempo), 150.0f);
}

// With "Sync to host" on the plug-in takes each tempo the host plays at as
// its own: the host hears of every one, so its control and the saved state
// never disagree.
TEST (Lv2Host, withSyncToHostOnEveryHostTempoTakenIsReported)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr);
    Instance instance (host);
    ASSERT_TRUE (instance.valid());
    instance.run ({}, { { "hostSync", 1.0f } }, 120.0f);

    const auto tempo = parameterUri ("tempo");
    // The plug-in's timer takes the host's tempo on its own message thread.
    const auto reportedTempo = [&] (float hostBpm, float expected)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (std::chrono::steady_clock::now() < limit)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            instance.run ({}, {}, hostBpm);
            const auto values = instance.takeReported();
            const auto found = values.find (tempo);
            if (found != values.end() && found->second == expected)
                return true;
        }
        return false;
    };
    EXPECT_TRUE (reportedTempo (120.0f, 120.0f));
    EXPECT_TRUE (reportedTempo (132.0f, 132.0f));

    LilvState* state = instance.saveState();
    ASSERT_NE (state, nullptr);
    instance.restoreState (state);
    lilv_state_free (state);
    instance.run ({});
    const auto restored = instance.takeReported();
    ASSERT_EQ (restored.count (tempo), 1u) << describe (restored);
    EXPECT_EQ (restored.at (tempo), 132.0f);
    // "Sync to host" is also a preference the next instance starts with.
    instance.run ({}, { { "hostSync", 0.0f } });
}
} // namespace

int main (int argc, char** argv)
{
    // The plug-in reads and writes its library and preferences under HOME:
    // keep them in a temporary folder.
    sorvane::test::useTemporaryHome ("sorvane-lv2");

    testing::InitGoogleTest (&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind ("--bundle=", 0) == 0)
            gBundleDir = arg.substr (9);
        else if (arg.rfind ("--key-trigger-state=", 0) == 0)
            gKeyTriggerState = arg.substr (20);
    }
    if (! gBundleDir.empty() && gBundleDir.back() != '/')
        gBundleDir += '/';

    return RUN_ALL_TESTS();
}
