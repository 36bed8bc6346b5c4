// The LV2 library's entry points, in front of JUCE's LV2 wrapper (compiled
// with its entry points renamed, see CMakeLists.txt).
//
// JUCE offers the parameters to an LV2 host only as patch properties. Hosts
// that show a plug-in's controls from its bundle (Ardour, Qtractor, Carla)
// start those at zero, never save them in a session and ignore the values the
// plug-in reports; control input ports they show from their declared default,
// range and scale points, save, and write before every run. So the bundle
// declares a control input port for each parameter after JUCE's ports (the
// TTL correction adds them), and this layer connects them itself and hands a
// value a host writes to the parameter before JUCE's run. The editor (JUCE's
// UI, wrapped here too) writes the values the plug-in changes by itself back
// to the host's controls.

#include "PluginEntry.h"

#include "engine/processor/PluginProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor (uint32_t index);

namespace
{
/** One control port and the parameter it drives. The declared default is the
    port's lv2:default in the bundle. */
struct PortDeclaration
{
    const juce::String& parameterId;
    float declaredDefault;
};

// JUCE's ports come first: MIDI in, MIDI out, latency, free-wheeling, enabled
// (the plug-in has no audio ports).
constexpr uint32_t kFirstControlPort = 5;
// The plug-in's parameters in their order (it has no "outputMode": its
// output is MIDI). Hosts keep a control's value by its symbol, so a session
// saved with the Output control still restores the others.
const std::array<PortDeclaration, 2> kPorts { {
    { sorvane::ParamIDs::tempo, 96.0f },
    { sorvane::ParamIDs::hostSync, 0.0f },
} };

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

struct ControlPort
{
    juce::RangedAudioParameter* parameter = nullptr;
    const float* data = nullptr; // the host's buffer
    float lastRead = 0.0f;       // audio thread
    // The value the editor last wrote to the host's control from the
    // parameter: when the host's port brings it back, the parameter has it
    // already (or has moved on since), so it is not applied again.
    std::atomic<float> echo { kNoValue };
};

struct Instance
{
    LV2_Handle juce = nullptr;
    std::array<ControlPort, kPorts.size()> ports;
};

const LV2_Descriptor& juceDescriptor() { return *juce_lv2_descriptor (0); }

float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto& wrapped = juceDescriptor();
    sorvane::plugin::takeProcessorJustMade();
    LV2_Handle juceInstance = wrapped.instantiate (&wrapped, sampleRate, bundlePath, features);
    auto* processor = sorvane::plugin::takeProcessorJustMade();
    if (juceInstance == nullptr)
        return nullptr;

    auto instance = std::make_unique<Instance>();
    instance->juce = juceInstance;
    for (size_t i = 0; i < kPorts.size(); ++i)
    {
        auto& port = instance->ports[i];
        if (processor != nullptr)
            for (auto* parameter : processor->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    ranged != nullptr && ranged->paramID == kPorts[i].parameterId)
                    port.parameter = ranged;

        if (port.parameter == nullptr)
        {
            jassertfalse;
            wrapped.cleanup (juceInstance);
            return nullptr;
        }
        // Before the first run the port counts as holding its declared
        // default: a host that leaves it there (a new instance, a session
        // saved before the plug-in had these ports) leaves the values the
        // plug-in starts with or restores from its state alone, while a
        // value the host sets (a session's saved control, a preset, a command
        // line) is taken in the first block.
        port.lastRead = kPorts[i].declaredDefault;
    }
    return instance.release();
}

void connectPort (LV2_Handle handle, uint32_t index, void* data)
{
    auto& instance = *static_cast<Instance*> (handle);
    if (index >= kFirstControlPort && index < kFirstControlPort + kPorts.size())
        instance.ports[index - kFirstControlPort].data = static_cast<const float*> (data);
    else
        juceDescriptor().connect_port (instance.juce, index, data);
}

void activate (LV2_Handle handle)
{
    if (juceDescriptor().activate != nullptr)
        juceDescriptor().activate (static_cast<Instance*> (handle)->juce);
}

void run (LV2_Handle handle, uint32_t numFrames)
{
    auto& instance = *static_cast<Instance*> (handle);
    for (auto& port : instance.ports)
    {
        if (port.data == nullptr)
            continue;

        // Only a value that changed is applied, so one the plug-in set itself
        // (the editor, the host's tempo taken with "Sync to host") stays
        // while the host's control is left where it was.
        const float value = *port.data;
        if (value == port.lastRead || ! std::isfinite (value))
            continue;
        port.lastRead = value;

        float echoed = value;
        if (port.echo.compare_exchange_strong (echoed, kNoValue))
            continue;
        // As JUCE's wrapper applies a host's value (limited to the range and
        // snapped to the parameter's steps by the conversion).
        port.parameter->setValueNotifyingHost (port.parameter->convertTo0to1 (value));
    }
    juceDescriptor().run (instance.juce, numFrames);
}

void deactivate (LV2_Handle handle)
{
    if (juceDescriptor().deactivate != nullptr)
        juceDescriptor().deactivate (static_cast<Instance*> (handle)->juce);
}

void cleanup (LV2_Handle handle)
{
    std::unique_ptr<Instance> instance (static_cast<Instance*> (handle));
    juceDescriptor().cleanup (instance->juce);
}

const LV2_State_Interface& juceStateInterface()
{
    return *static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, uint32_t flags,
            const LV2_Feature* const* features)
        { return juceStateInterface().save (static_cast<Instance*> (handle)->juce, store, stateHandle, flags, features); },
        [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, uint32_t flags,
            const LV2_Feature* const* features)
        { return juceStateInterface().restore (static_cast<Instance*> (handle)->juce, retrieve, stateHandle, flags, features); },
    };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    // Everything else JUCE offers takes no instance (its manifest writer).
    return juceDescriptor().extension_data (uri);
}

//==============================================================================
// The editor: JUCE's UI, given JUCE's instance, and the host's controls kept
// at the values the plug-in has.

struct Ui
{
    LV2UI_Handle juce = nullptr;
    Instance* plugin = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    std::array<float, kPorts.size()> hostValue; // what the host's control shows, as far as known
    std::array<float, kPorts.size()> seen;      // the parameter when last looked at
};

const LV2UI_Descriptor& juceUiDescriptor() { return *juce_lv2ui_descriptor (0); }

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    auto ui = std::make_unique<Ui>();
    ui->write = write;
    ui->controller = controller;
    ui->hostValue.fill (kNoValue);
    ui->seen.fill (kNoValue);

    // JUCE's UI reaches its plug-in through the host's instance access.
    std::vector<LV2_Feature> copies;
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
    {
        copies.push_back (**f);
        if (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*f)->data != nullptr)
        {
            ui->plugin = static_cast<Instance*> ((*f)->data);
            copies.back().data = ui->plugin->juce;
        }
    }
    std::vector<const LV2_Feature*> pointers;
    for (auto& f : copies)
        pointers.push_back (&f);
    pointers.push_back (nullptr);

    const auto& wrapped = juceUiDescriptor();
    ui->juce = wrapped.instantiate (&wrapped, pluginUri, bundlePath, write, controller, widget, pointers.data());
    return ui->juce != nullptr ? ui.release() : nullptr;
}

void cleanupUi (LV2UI_Handle handle)
{
    std::unique_ptr<Ui> ui (static_cast<Ui*> (handle));
    juceUiDescriptor().cleanup (ui->juce);
}

void portEvent (LV2UI_Handle handle, uint32_t index, uint32_t size, uint32_t format, const void* buffer)
{
    auto& ui = *static_cast<Ui*> (handle);
    if (format == 0 && size == sizeof (float) && index >= kFirstControlPort && index < kFirstControlPort + kPorts.size())
        ui.hostValue[index - kFirstControlPort] = *static_cast<const float*> (buffer);
    juceUiDescriptor().port_event (ui.juce, index, size, format, buffer);
}

/** Writes each value the plug-in took since the last look (from its editor, a
    restored state, the host's tempo) to the host's control, unless the host
    shows it already. */
void followParameters (Ui& ui)
{
    if (ui.plugin == nullptr || ui.write == nullptr)
        return;

    for (size_t i = 0; i < kPorts.size(); ++i)
    {
        auto& port = ui.plugin->ports[i];
        const float value = plainValue (*port.parameter);
        if (value == ui.seen[i])
            continue;
        ui.seen[i] = value;
        if (value == ui.hostValue[i])
            continue;

        ui.hostValue[i] = value;
        port.echo = value;
        ui.write (ui.controller, kFirstControlPort + (uint32_t) i, sizeof (float), 0, &value);
    }
}

template <typename Interface>
const Interface* juceUiExtension (const char* uri)
{
    return static_cast<const Interface*> (juceUiDescriptor().extension_data (uri));
}

const void* uiExtensionData (const char* uri)
{
    // JUCE's interfaces take its UI: each is handed it instead of ours.
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle)
    {
        auto& ui = *static_cast<Ui*> (handle);
        followParameters (ui);
        return juceUiExtension<LV2UI_Idle_Interface> (LV2_UI__idleInterface)->idle (ui.juce);
    } };
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
    {
        return juceUiExtension<LV2UI_Resize> (LV2_UI__resize)->ui_resize (static_cast<Ui*> (handle)->juce, width, height);
    } };
    static const LV2_Options_Interface options {
        [] (LV2_Handle handle, LV2_Options_Option* o)
        { return juceUiExtension<LV2_Options_Interface> (LV2_OPTIONS__interface)->get (static_cast<Ui*> (handle)->juce, o); },
        [] (LV2_Handle handle, const LV2_Options_Option* o)
        { return juceUiExtension<LV2_Options_Interface> (LV2_OPTIONS__interface)->set (static_cast<Ui*> (handle)->juce, o); },
    };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return juceUiExtension<LV2UI_Idle_Interface> (uri) != nullptr ? &idle : nullptr;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return juceUiExtension<LV2UI_Resize> (uri) != nullptr ? &resize : nullptr;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return juceUiExtension<LV2_Options_Interface> (uri) != nullptr ? &options : nullptr;
    // A feature without an interface (noUserResize).
    return juceUiDescriptor().extension_data (uri);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor { juceDescriptor().URI, instantiate, connectPort, activate, run,
                                             deactivate, cleanup, extensionData };
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor descriptor { juceUiDescriptor().URI, instantiateUi, cleanupUi, portEvent,
                                               uiExtensionData };
    return &descriptor;
}
