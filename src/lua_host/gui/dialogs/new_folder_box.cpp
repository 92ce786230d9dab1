/*
 * Asks for a folder name in a component laid over a dialog's content, and puts that prompt behind
 * the dialog's own New Folder button. UseNewFolderBox() finds the button by its text and takes
 * over its click handler, which opens the box for the browser's current root. Return and the
 * create button both lead to Create(): a refusal shows its reason and leaves the box open, while
 * success closes it and hands the folder to the callback, which makes it the browser's root. The
 * name last tried is shared with the field's change handler, which decides when a reason goes
 * away.
 */
#include "lua_host/gui/dialogs/new_folder_box.h"

#include "lua_host/gui/dialogs/new_folder_name.h"

namespace orx
{
namespace
{

const juce::Colour kDimmed = juce::Colours::black.withAlpha(0.45f);
const juce::Colour kReason{0xfff0a858};

constexpr int kPanelWidth = 420;
constexpr int kMargin = 16;
constexpr int kTitleHeight = 24;
constexpr int kPromptHeight = 22;
constexpr int kFieldHeight = 28;
constexpr int kReasonHeight = 58; // three lines
constexpr int kButtonHeight = 28;
constexpr int kGap = 6;
// Adds up to 210, the rows and gaps that resized() cuts off from the top; a row added there needs
// its height here too.
constexpr int kPanelHeight =
    kMargin + kTitleHeight + kPromptHeight + kGap + kFieldHeight + kGap + kReasonHeight + kGap + kButtonHeight + kMargin;

/** The first text button in `parent` (at any depth) with that text, or null. */
juce::TextButton* FindTextButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = FindTextButton(*child, text))
            return found;
    }
    return nullptr;
}

} // namespace

NewFolderBox& NewFolderBox::Show(juce::Component& owner, const juce::File& parent,
                                 std::function<void(const juce::File&)> made)
{
    auto* box = new NewFolderBox(parent, std::move(made));
    owner.addAndMakeVisible(box);
    box->setBounds(owner.getLocalBounds());
    box->enterModalState(true, nullptr, true);
    // Only a component that is showing can take the focus, so this comes after the box has been
    // added and made visible.
    box->field_.grabKeyboardFocus();
    return *box;
}

NewFolderBox::NewFolderBox(const juce::File& parent, std::function<void(const juce::File&)> made)
    : parent_(parent), made_(std::move(made))
{
    // The focus belongs to the field; keys it leaves unused travel up through its parents to
    // keyPressed() here.
    setWantsKeyboardFocus(false);

    title_.setText("New Folder", juce::dontSendNotification);
    prompt_.setText("Name of the new folder in \"" + parent_.getFileName() + "\":", juce::dontSendNotification);
    reason_.setJustificationType(juce::Justification::topLeft);
    // At full scale a long reason wraps onto further lines instead of being squeezed narrower.
    reason_.setMinimumHorizontalScale(1.0f);
    reason_.setColour(juce::Label::textColourId, kReason);
    for (auto* label : {&title_, &prompt_, &reason_})
    {
        // Clicks on the texts fall through to the box, whose mouseDown() gives the field the focus
        // back.
        label->setInterceptsMouseClicks(false, false);
        label->setBorderSize({});
        addAndMakeVisible(*label);
    }

    field_.setMultiLine(false);
    // Return and Escape go on to the box, which acts on them wherever the focus is inside it.
    field_.setEscapeAndReturnKeysConsumed(false);
    // The field tells of a change after the keys that made it have been handled, Return too: only a name other
    // than the one tried takes the reason away.
    field_.onTextChange = [this] {
        if (field_.getText() != tried_)
            reason_.setText({}, juce::dontSendNotification);
    };
    addAndMakeVisible(field_);

    // The buttons leave the keyboard with the field, so that a refused name can be mended at once.
    for (auto* button : {&create_, &cancel_})
    {
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    create_.onClick = [this] { Create(); };
    cancel_.onClick = [this] { Close(); };
}

juce::String NewFolderBox::Name() const
{
    return field_.getText();
}

juce::String NewFolderBox::Reason() const
{
    return reason_.getText();
}

juce::Rectangle<int> NewFolderBox::Panel() const
{
    // In an owner 300 wide the panel is 268 wide; below 32 this turns negative, hence the floor of
    // 0 in the next step.
    const int width = std::min(kPanelWidth, getWidth() - 2 * kMargin);
    return getLocalBounds().withSizeKeepingCentre(std::max(width, 0), kPanelHeight);
}

void NewFolderBox::paint(juce::Graphics& g)
{
    g.fillAll(kDimmed);
    const auto panel = Panel();
    g.setColour(findColour(juce::AlertWindow::backgroundColourId));
    g.fillRect(panel);
    g.setColour(findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(panel, 1);
}

void NewFolderBox::resized()
{
    // Fonts are fetched here rather than in the constructor, where the box has no parent yet to
    // inherit a look from.
    auto& look = getLookAndFeel();
    title_.setFont(look.getAlertWindowTitleFont());
    prompt_.setFont(look.getAlertWindowMessageFont());
    reason_.setFont(look.getAlertWindowMessageFont());
    field_.applyFontToAllText(look.getAlertWindowMessageFont());

    auto area = Panel().reduced(kMargin);
    title_.setBounds(area.removeFromTop(kTitleHeight));
    prompt_.setBounds(area.removeFromTop(kPromptHeight));
    area.removeFromTop(kGap);
    field_.setBounds(area.removeFromTop(kFieldHeight));
    area.removeFromTop(kGap);
    reason_.setBounds(area.removeFromTop(kReasonHeight));
    area.removeFromTop(kGap);
    auto buttons = area.removeFromTop(kButtonHeight);
    for (auto* button : {&cancel_, &create_})
    {
        button->changeWidthToFitText(kButtonHeight);
        // Cuts off 8 more than the button's width and leaves them empty on its left: a button 100
        // wide uses up 108. Cancel goes first, so it ends up rightmost.
        button->setBounds(buttons.removeFromRight(button->getWidth() + 8).withTrimmedLeft(8));
    }
}

void NewFolderBox::parentSizeChanged()
{
    if (auto* owner = getParentComponent())
        setBounds(owner->getLocalBounds());
}

bool NewFolderBox::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::returnKey))
        Create();
    else if (key.isKeyCode(juce::KeyPress::escapeKey))
        Close();
    else
        return false;
    return true;
}

void NewFolderBox::mouseDown(const juce::MouseEvent&)
{
    field_.grabKeyboardFocus();
}

void NewFolderBox::inputAttemptWhenModal()
{
    // A click elsewhere in the program brings the box's window forward, without the framework's beep.
    if (auto* top = getTopLevelComponent())
        top->toFront(true);
    field_.grabKeyboardFocus();
}

void NewFolderBox::Create()
{
    const juce::String name = field_.getText();
    // Recorded before the try, so that a late change notice for this same name leaves the new
    // reason standing.
    tried_ = name;
    if (const juce::String why = MakeFolderNamed(name, parent_); why.isNotEmpty())
    {
        reason_.setText(why, juce::dontSendNotification);
        field_.grabKeyboardFocus();
        return;
    }
    // Moved to a local so that the callback survives the box, which may be deleted if the callback
    // runs a message loop.
    auto made = std::move(made_);
    Close();
    if (made)
        made(ChildNamed(parent_, name));
}

void NewFolderBox::Close()
{
    // Hidden at once, because the modal manager deletes the box only later, from the message loop.
    setVisible(false);
    exitModalState(0);
}

bool UseNewFolderBox(juce::FileChooserDialogBox& dialog, juce::FileBrowserComponent& browser)
{
    auto* content = dialog.getContentComponent();
    auto* button = content != nullptr ? FindTextButton(*content, "New Folder") : nullptr;
    if (button == nullptr)
        return false;
    juce::Component::SafePointer<juce::FileBrowserComponent> shown(&browser);
    button->onClick = [content, shown] {
        // The root is read at the click, since the user may have changed folders after the dialog
        // opened.
        if (shown == nullptr || !shown->getRoot().isDirectory())
            return;
        NewFolderBox::Show(*content, shown->getRoot(), [shown](const juce::File& folder) {
            if (shown != nullptr)
                shown->setRoot(folder);
        });
    };
    return true;
}

} // namespace orx
