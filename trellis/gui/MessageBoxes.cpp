/*
 * Shows message boxes through the framework's asynchronous alert windows, behind an interface with
 * one shared instance. Both calls return before the user answers, so work that depends on the
 * answer belongs in the callback given to askOkCancel().
 */
#include "trellis/gui/MessageBoxes.h"

namespace trellis
{
namespace
{
class SystemMessageBoxes final : public MessageBoxes
{
public:
    void showError (juce::Component* over, const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::NoIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK")
                                          .withAssociatedComponent (over),
                                      nullptr);
    }

    void askOkCancel (juce::Component* over, const juce::String& title, const juce::String& message,
                      std::function<void (int)> done) override
    {
        // With two buttons the first answers 1 and the second 0.
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK")
                                          .withButton ("Cancel")
                                          .withAssociatedComponent (over),
                                      [safeOver = juce::Component::SafePointer<juce::Component> (over),
                                       hadOver = over != nullptr, done = std::move (done)] (int result)
                                      {
                                          // A SafePointer is null both when its component was
                                          // deleted and when none was given; hadOver tells the two
                                          // apart. A box shown over nothing still answers, while
                                          // one whose component has gone does not. An empty done
                                          // is skipped because calling it would throw.
                                          if ((hadOver && safeOver == nullptr) || done == nullptr)
                                              return;

                                          done (result == 1 ? 1 : 0);
                                      });
    }
};
} // namespace

MessageBoxes& MessageBoxes::getSystemInstance()
{
    // Built on first use and shared by later callers; it holds no state.
    static SystemMessageBoxes instance;
    return instance;
}

} // namespace trellis
