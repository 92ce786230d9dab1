#include "x_settings_owner.h"

// Xlib's names clash with the framework's, so it stays in this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace kx4::testing
{
namespace
{

// The selection the manager of screen n owns.
std::string SelectionName(Display* display)
{
    return "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
}

// The XSETTINGS property's bytes, least significant byte first: a header (byte order, serial, count), then each
// setting as type, name, serial of its last change and value, every text padded to four bytes.
class SettingsBytes
{
public:
    explicit SettingsBytes(std::size_t count)
    {
        Byte(LSBFirst);
        Pad(3);
        Card32(0);
        Card32(static_cast<std::uint32_t>(count));
    }

    void String(const std::string& name, const std::string& value)
    {
        constexpr std::uint8_t kStringType = 1;
        Byte(kStringType);
        Pad(1);
        Card16(static_cast<std::uint16_t>(name.size()));
        Text(name);
        Card32(0);
        Card32(static_cast<std::uint32_t>(value.size()));
        Text(value);
    }

    const std::string& bytes() const { return bytes_; }

private:
    void Byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void Pad(std::size_t count) { bytes_.append(count, '\0'); }
    void Card16(std::uint16_t value)
    {
        Byte(value & 0xFF);
        Byte(value >> 8);
    }
    void Card32(std::uint32_t value)
    {
        Card16(value & 0xFFFF);
        Card16(value >> 16);
    }
    void Text(const std::string& text)
    {
        bytes_ += text;
        Pad((4 - text.size() % 4) % 4);
    }

    std::string bytes_;
};

} // namespace

XSettings XSettingsOnDefaultScreen()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return XSettings::noDisplay;
    const Atom atom = XInternAtom(display, SelectionName(display).c_str(), False);
    const bool managed = XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return managed ? XSettings::managed : XSettings::noManager;
}

bool PublishWorkArea()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const int screen = DefaultScreen(display);
    // Format 32 properties travel as longs on the client's side.
    const long area[4] = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    XChangeProperty(display, RootWindow(display, screen), XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    // A root window's property outlives the connection that set it.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

struct XSettingsManager::Connection
{
    Display* display = nullptr;
};

XSettingsManager::XSettingsManager(const std::vector<std::pair<std::string, std::string>>& strings)
    : connection_(std::make_unique<Connection>())
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    connection_->display = display;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);

    SettingsBytes settings(strings.size());
    for (const auto& [name, value] : strings)
        settings.String(name, value);
    const Atom type = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(display, window, type, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(settings.bytes().data()),
                    static_cast<int>(settings.bytes().size()));

    const Atom selection = XInternAtom(display, SelectionName(display).c_str(), False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    owns_ = XGetSelectionOwner(display, selection) == window;

    // Clients already running learn of a new manager from this message to the root window.
    XEvent announcement{};
    announcement.xclient.type = ClientMessage;
    announcement.xclient.window = root;
    announcement.xclient.message_type = XInternAtom(display, "MANAGER", False);
    announcement.xclient.format = 32;
    announcement.xclient.data.l[0] = CurrentTime;
    announcement.xclient.data.l[1] = static_cast<long>(selection);
    announcement.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, root, False, StructureNotifyMask, &announcement);
    XSync(display, False);
}

XSettingsManager::~XSettingsManager()
{
    // Closing the connection destroys the window and gives up the selection.
    if (connection_->display != nullptr)
        XCloseDisplay(connection_->display);
}

} // namespace kx4::testing
