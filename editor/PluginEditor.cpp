#include "editor/PluginEditor.h"

#include "editor/SynchronousValueSource.h"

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

    for (const auto& setUp : sliderSetUps())
        setUpSlider (this->*setUp.slider, setUp.id, this->*setUp.attachment);

    for (const auto& setUp : sliderSetUps())
        xyPad.registerSlider (&(this->*setUp.slider), setUp.axis);

    // For screen readers: the window, the pad as a group, and each axis under its parameter's name.
    setTitle ("Zintra");
    xyPad.setTitle ("XY pad");
    addAndMakeVisible (xyPad);

    // The picture covers every pixel, so nothing behind the editor needs painting when it repaints.
    setOpaque (true);

    // Last: the first layout places the thumbs from the values the attachments have just loaded.
    setSize (400, 300);
}

AudioPluginAudioProcessorEditor::~AudioPluginAudioProcessorEditor()
{
    // The default look-and-feel must never refer to ours once it is gone, even while other
    // editors of the plug-in are still open.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // The pad stops listening before the sliders or the pad go.
    for (const auto& setUp : sliderSetUps())
        xyPad.deregisterSlider (&(this->*setUp.slider));
}

const std::array<AudioPluginAudioProcessorEditor::SliderSetUp, parameterCount>& AudioPluginAudioProcessorEditor::sliderSetUps() noexcept
{
    using E = AudioPluginAudioProcessorEditor;
    using Axis = Gui::XYPad::Axis;
    static constexpr std::array<SliderSetUp, parameterCount> setUps { {
        { ParameterIds::detune, &E::detuneSlider, &E::detuneAttachment, Axis::X1 },
        { ParameterIds::bitDepth, &E::bitDepthSlider, &E::bitDepthAttachment, Axis::Y1 },
        { ParameterIds::modFreq, &E::modFreqSlider, &E::modFreqAttachment, Axis::X2 },
        { ParameterIds::modDepth, &E::modDepthSlider, &E::modDepthAttachment, Axis::Y2 },
        { ParameterIds::saturation, &E::saturationSlider, &E::saturationAttachment, Axis::X3 },
        { ParameterIds::dryWet, &E::dryWetSlider, &E::dryWetAttachment, Axis::Y3 },
    } };
    static_assert (followsParameterTable (setUps));
    return setUps;
}

// The slider is never shown: the attachment gives it the parameter's range and value, and the pad
// hears of every change both as a listener and through onValueChange. A drag on the pad opens and
// closes the slider's gesture through onDragStart and onDragEnd, which the host sees as the
// parameter's change gesture (the attachment only opens one for the slider's own mouse drags).
// The slider's value, like its text box's text (see CustomLNF), tells its listeners of a change at
// once: the slider itself is the only one, and a host's change posts nothing for later.
void AudioPluginAudioProcessorEditor::setUpSlider (juce::Slider& slider, const char* parameterId,
                                                   std::unique_ptr<SliderAttachment>& attachment)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, 50, 20);
    Gui::notifyListenersSynchronously (slider.getValueObject());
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

#if JUCE_REALTIME_PARAMETER_NOTIFICATIONS || JUCE_VALUE_TREE_STATE_FLUSHES_ON_REQUEST
void AudioPluginAudioProcessorEditor::onDisplayFrame()
{
#if JUCE_REALTIME_PARAMETER_NOTIFICATIONS
    juce::ParameterAttachment::pickUpChangesMadeOffMessageThread();
#endif
#if JUCE_VALUE_TREE_STATE_FLUSHES_ON_REQUEST
    valueTreeState.flushParameterValuesToValueTreeNow();
#endif
}
#endif
