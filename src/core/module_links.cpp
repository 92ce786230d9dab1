// Relations between a module's ports: old names, multi-channel chains and stereo-friendly marks.
#include "core/voltarium_module.h"
#include "platform/os/os_log.h"

#include <cstdio>
#include <stdexcept>

namespace Voltarium
{

// Both names are checked before the pair is stored: the target must already be in _ioNames, so the
// port has to exist before its old name is declared, and the old name must not belong to a present
// port, or one name would stand for two ports. A refused pair is logged and leaves _renamedIO as
// it was.
void Module::DeclareRenamedIO(const std::string& oldName, const std::string& currentName)
{
    if (_ioNames.count(currentName) == 0)
    {
        kx4::os::LogText("Error in Module::DeclareRenamedIO: %s is not a valid I/O name.\n", currentName.c_str());
        return;
    }
    if (_ioNames.count(oldName) != 0)
    {
        kx4::os::LogText("Error in Module::DeclareRenamedIO: %s is already the name of a valid I/O.\n",
                               oldName.c_str());
        return;
    }
    _renamedIO.emplace(oldName, currentName);
}

// Links two neighbours of a chain, so a longer chain takes one call per pair: (A, B) then (B, C)
// gives next A to B and B to C, and previous B to A and C to B. The checks only report; none of
// them returns early.
void Module::SetupMultiChannel(const std::string& first, const std::string& second)
{
    // Only the first name is looked up, and only as the start of a link, so a port that ended one
    // pair may start the next.
    if (_multiChannelNext.count(first) != 0)
    {
        kx4::os::LogText("Error in Module::SetupMultiChannel: I/O %s is already in a multi-channel list.\n",
                               first.c_str());
    }
    for (const std::string* name : {&first, &second})
    {
        if (_ioNames.count(*name) == 0)
        {
            kx4::os::LogText("Error in Module::SetupMultiChannel: I/O %s doesn't exist.\n", name->c_str());
        }
    }
    // A name the nd4 object never registered was reported as missing above and has no kind to compare.
    try
    {
        if (nd4::GetIOTypeByName(*_dsp, first) != nd4::GetIOTypeByName(*_dsp, second))
        {
            kx4::os::LogText("Error in Module::SetupMultiChannel: I/O %s and %s don't have the same type.\n",
                                   first.c_str(), second.c_str());
        }
    }
    catch (const std::out_of_range&)
    {}
    // The two tables mirror each other so that a chain can be followed in either direction; a
    // change to one needs the same change in the other.
    _multiChannelNext.emplace(first, second);
    _multiChannelPrevious.emplace(second, first);
}

namespace
{

void ReportUnnamedMultiChannelPort()
{
    kx4::os::LogText(
        "Error in Module::SetupMultiChannel(IOType, IOType): could not find name of one of the IO in module. "
        "This may have been called from Module::SetupMultiChannel(IOArrayType).\n");
}

} // namespace

// Turns each name into an id and back, so the link is stored under the name the nd4 object gives
// for that id. Nothing is linked unless both names resolve.
void Module::SetupMultiChannel(const char* first, const char* second)
{
    std::string firstName;
    std::string secondName;
    try
    {
        if (first == nullptr || second == nullptr)
        {
            // Thrown by hand so that a null name ends in the same report and early return as an
            // out_of_range from the lookups below.
            throw std::out_of_range("null port name");
        }
        firstName = nd4::GetIONameById(*_dsp, nd4::GetIOIdByName(*_dsp, first));
        secondName = nd4::GetIONameById(*_dsp, nd4::GetIOIdByName(*_dsp, second));
    }
    catch (const std::out_of_range&)
    {
        ReportUnnamedMultiChannelPort();
        return;
    }
    // The std::string arguments select the overload that stores the link; passing the const char
    // pointers on would call this function again.
    SetupMultiChannel(firstName, secondName);
}

void Module::SetupMultiChannelById(IoId first, IoId second)
{
    std::string firstName;
    std::string secondName;
    try
    {
        firstName = PortName(first);
        secondName = PortName(second);
    }
    catch (const std::out_of_range&)
    {
        ReportUnnamedMultiChannelPort();
        return;
    }
    SetupMultiChannel(firstName, secondName);
}

// The mark is kept by name, not by id. There is no handler here, unlike in SetupMultiChannelById,
// so an exception from PortName reaches the caller.
void Module::MarkStereoFriendly(IoId id)
{
    const std::string name = PortName(id);
    if (_ioNames.count(name) == 0)
    {
        kx4::os::LogText("Error in Module::SetIsStereoFriendly: I/O %s doesn't exist.\n", name.c_str());
    }
    _stereoFriendly.insert(name);
}

} // namespace Voltarium
