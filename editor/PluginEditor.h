#pragma once

#include "editor/CustomLNF.h"
#include "editor/XYPad.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The plug-in's window: the background picture with the XY pad on it. Six hidden sliders, one per
// parameter, sit between the pad and the parameters; they hold each parameter's range and value.
class AudioPluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    AudioPluginAudioProcessorEditor (AudioPluginAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~AudioPluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    // Each parameter's slider, its attachment and the pad axis it is registered on, in the parameter
    // table's order: the order of set-up, registration and deregistration.
    struct SliderSetUp
    {
        const char* id;
        juce::Slider AudioPluginAudioProcessorEditor::*slider;
        std::unique_ptr<SliderAttachment> AudioPluginAudioProcessorEditor::*attachment;
        Gui::XYPad::Axis axis;
    };
    static const std::array<SliderSetUp, parameterCount>& sliderSetUps() noexcept;

    void setUpSlider (juce::Slider& slider, const char* parameterId, std::unique_ptr<SliderAttachment>& attachment);

    // The members are built in this order and destroyed in the reverse one: the attachments go
    // before the pad and the sliders, and the sliders before the look-and-feel they are drawn with.
    juce::Image backgroundImage;
    const char* backgroundData;
    int backgroundDataSize;

    juce::CustomLNF customLookAndFeel;

    juce::AudioProcessorValueTreeState& valueTreeState;

    juce::Slider detuneSlider;
    juce::Slider bitDepthSlider;
    juce::Slider modFreqSlider;
    juce::Slider modDepthSlider;
    juce::Slider saturationSlider;
    juce::Slider dryWetSlider;

    Gui::XYPad xyPad;

    std::unique_ptr<SliderAttachment> detuneAttachment;
    std::unique_ptr<SliderAttachment> bitDepthAttachment;
    std::unique_ptr<SliderAttachment> modFreqAttachment;
    std::unique_ptr<SliderAttachment> modDepthAttachment;
    std::unique_ptr<SliderAttachment> saturationAttachment;
    std::unique_ptr<SliderAttachment> dryWetAttachment;

    AudioPluginAudioProcessor& processorRef;

#if JUCE_REALTIME_PARAMETER_NOTIFICATIONS || JUCE_VALUE_TREE_STATE_FLUSHES_ON_REQUEST
    // At each frame of the display, the changes the host made on the audio thread since the last
    // one reach their sliders, and so the pad, just before that frame is drawn, and the parameters'
    // values are written into the state's tree. The attachments' timer and the state's own then
    // seldom wake the message thread for what the frame already does.
    void onDisplayFrame();
    juce::VBlankAttachment frameAttachment { this, [this] { onDisplayFrame(); } };
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessorEditor)
};
