#include "editor/PluginEditor.h"

#include "BackgroundData.h"

AudioPluginAudioProcessorEditor::AudioPluginAudioProcessorEditor (AudioPluginAudioProcessor& p,
                                                                  juce::AudioProcessorValueTreeState& vts)
    : AudioProcessorEditor (&p),
      backgroundData (background::background_png),
      backgroundDataSize (background::background_pngSize),
      valueTreeState (vts),
      processorRef (p)
{
    processorRef.printFunc();

    juce::LookAndFeel::setDefaultLookAndFeel (&customLookAndFeel);

    setUpSlider (detuneSlider, ParameterIds::detune, detuneAttachment);
    setUpSlider (bitDepthSlider, ParameterIds::bitDepth, bitDepthAttachment);
    setUpSlider (modFreqSlider, ParameterIds::modFreq, modFreqAttachment);
    setUpSlider (modDepthSlider, ParameterIds::modDepth, modDepthAttachment);
    setUpSlider (saturationSlider, ParameterIds::saturation, saturationAttachment);
    setUpSlider (dryWetSlider, ParameterIds::dryWet, dryWetAttachment);

    using Axis = Gui::XYPad::Axis;
    xyPad.registerSlider (&detuneSlider, Axis::X1);
    xyPad.registerSlider (&bitDepthSlider, Axis::Y1);
    xyPad.registerSlider (&modFreqSlider, Axis::X2);
    xyPad.registerSlider (&modDepthSlider, Axis::Y2);
    xyPad.registerSlider (&saturationSlider, Axis::X3);
    xyPad.registerSlider (&dryWetSlider, Axis::Y3);

    // For screen readers: the window, the pad as a group, and each axis under its parameter's name.
    setTitle ("Zintra");
    xyPad.setTitle ("XY pad");
    addAndMakeVisible (xyPad);

    // Last: the first layout places the thumbs from the values the attachments have just loaded.
    setSize (400, 300);
}

AudioPluginAudioProcessorEditor::~AudioPluginAudioProcessorEditor()
{
    // The default look-and-feel must never refer to ours once it is gone, even while other
    // editors of the plug-in are still open.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // The pad stops listening before the sliders or the pad go.
    xyPad.deregisterSlider (&detuneSlider);
    xyPad.deregisterSlider (&bitDepthSlider);
    xyPad.deregisterSlider (&modFreqSlider);
    xyPad.deregisterSlider (&modDepthSlider);
    xyPad.deregisterSlider (&saturationSlider);
    xyPad.deregisterSlider (&dryWetSlider);
}

// The slider is never shown: the attachment gives it the parameter's range and value, and the pad
// hears of every change both as a listener and through onValueChange. A drag on the pad opens and
// closes the slider's gesture through onDragStart and onDragEnd, which the host sees as the
// parameter's change gesture (the attachment only opens one for the slider's own mouse drags).
void AudioPluginAudioProcessorEditor::setUpSlider (juce::Slider& slider, const char* parameterId,
                                                   std::unique_ptr<SliderAttachment>& attachment)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, 50, 20);
    attachment = std::make_unique<SliderAttachment> (valueTreeState, parameterId, slider);
    slider.onValueChange = [this, &slider] { xyPad.sliderValueChanged (&slider); };

    if (auto* parameter = valueTreeState.getParameter (parameterId))
    {
        slider.setTitle (parameter->getName (64));
        slider.onDragStart = [parameter] { parameter->beginChangeGesture(); };
        slider.onDragEnd = [parameter] { parameter->endChangeGesture(); };
    }
}

void AudioPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The image cache decodes the picture once and serves it from then on.
    backgroundImage = juce::ImageCache::getFromMemory (backgroundData, backgroundDataSize);
    g.drawImageWithin (backgroundImage, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::stretchToFit, false);
}

void AudioPluginAudioProcessorEditor::resized()
{
    xyPad.setBounds (25, 25, 350, 250);
}

// The plug-in wrapper's component brings its window to the front at every mouse press in it, and
// takes the keyboard focus with it: after any drag of a thumb the host's keys would go to the
// plug-in. Without that, a press takes the focus only where a component asks for it (the pad, away
// from its thumbs).
void AudioPluginAudioProcessorEditor::parentHierarchyChanged()
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        parent->setBroughtToFrontOnMouseClick (false);
}
