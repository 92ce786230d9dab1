#pragma once

#include <map>
#include <optional>
#include <string>

namespace orx
{

/** Where the standalone program keeps the copies of a patch's unsaved changes, and who holds which.

    Each running program has one copy of its own, "<id>.llon" in the folder, and holds a lock on "<id>.lock" beside
    it (flock) for as long as it runs; the lock goes with the process however it ends, a crash and a power cut
    included. A copy whose lock nobody holds was left by a program that ended with unsaved changes: a starting
    program may take it (it then holds that lock too, so no other program offers it) and restore or remove it. A
    live program's copy is never taken. The scripts write the copies (the careful save of orx.saveFile); this only
    names them and removes them.

    Message thread only; several programs (processes) may use one folder at once. */
class RecoveryCopies
{
public:
    /** The copies of the user's state folder: "$XDG_STATE_HOME" when it is an absolute path, else
        "~/.local/state", then "Orrexa/Voltarium KX-4/Recovery". */
    static std::string defaultFolder();

    explicit RecoveryCopies(std::string folder);
    /** Lets every lock go. A lock file whose copy is gone goes too; a copy still there stays for the next start. */
    ~RecoveryCopies();

    RecoveryCopies(const RecoveryCopies&) = delete;
    RecoveryCopies& operator=(const RecoveryCopies&) = delete;

    const std::string& folder() const noexcept { return folder_; }

    /** The path of this program's own copy, its lock taken (and the folder made, private to the user) on the first
        call. None, with why in `why`, when the folder or the lock cannot be made. */
    std::optional<std::string> ownCopy(std::string& why);

    /** A copy that a program which has ended left, now held by this one; none when there is none left. Each is
        handed out once by one program. Oldest first. */
    std::optional<std::string> takeLeftCopy();

    /** Removes a copy this program holds (its own, or one it took; a taken one's lock file goes too, and its lock).
        False, with why, for a path this program does not hold or a copy that cannot be removed; a copy that is gone
        already counts as removed. */
    bool remove(const std::string& path, std::string& why);

private:
    struct Held
    {
        std::string id;
        int lock = -1;
    };

    /** Takes the lock of the copy `id`: the open, locked descriptor of "<id>.lock", or -1 when a live program holds
        it or it cannot be opened. A missing lock file is made; `fresh` insists on making it (errno EEXIST when it is
        there). */
    int lockOf(const std::string& id, bool fresh) const;
    std::string pathOf(const std::string& id, const char* extension) const;
    /** Lets a held lock go; its lock file goes first when its copy is gone. */
    void release(Held& held);
    bool makeFolder(std::string& why) const;

    std::string folder_;
    std::optional<Held> own_;
    std::map<std::string, Held> taken_; ///< by the copy's path
};

} // namespace orx
