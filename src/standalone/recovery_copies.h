#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orx
{

/** Where the standalone program keeps the copies of a patch's unsaved changes, and who holds which.

    Each running program has one copy of its own, "<id>.llon" in the folder, and holds a lock on "<id>.lock" beside
    it (flock) for as long as it runs; the lock goes with the process however it ends, a crash and a power cut
    included. A copy whose lock nobody holds was left by a program that ended with unsaved changes: a starting
    program may take it (it then holds that lock too, so no other program offers it) and restore or remove it. A
    live program's copy is never taken.

    A patch's unsaved changes are as private as the patch: the folder is the user's own, with no access for group or
    others. Each level this makes is made so; an existing folder of the user's that is wider is narrowed; one that is
    another user's, or that cannot be made private, is not used at all (the terminal says so once). A copy is
    private from its making, and a copy that is another user's, a link, or a file with a second name (a hard link)
    is never handed out: it may have been put there while the folder was open to others. A copy handed out that is
    wider than private is narrowed first.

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
        call. None, with why in `why`, when the folder may not be used or the lock cannot be made. */
    std::optional<std::string> ownCopy(std::string& why);

    /** Writes `text` as this program's own copy, whole or not at all: a new file, readable and writable by the user
        alone from its making, flushed, then put in the copy's place, and the folder flushed. The copy's path, or
        none with why; the terminal is told why once for each new reason. */
    std::optional<std::string> write(std::string_view text, std::string& why);

    /** A copy that a program which ended left, and when it was last written. */
    struct LeftCopy
    {
        std::string path;
        std::time_t written = 0;
    };

    /** A copy that a program which has ended left, now held by this one; none when there is none left. Each is
        handed out once by one program. Oldest first. */
    std::optional<LeftCopy> takeLeftCopy();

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
    /** Lets a held lock go; its lock file goes first when its copy is gone, and a part-written copy always. */
    void release(Held& held);
    /** Whether the folder may hold copies: there (made when `make`), the user's own and private to the user. A
        folder that cannot be made so is refused for good, said once on the terminal. */
    bool usableFolder(bool make, std::string& why);
    bool makeFolder(std::string& why) const;

    enum class FolderState
    {
        unknown,
        usable,
        refused,
    };

    std::string folder_;
    FolderState folderState_ = FolderState::unknown;
    std::string refusal_;     ///< why the folder is refused
    std::string lastProblem_; ///< the last reason a copy could not be written, said on the terminal once
    std::optional<Held> own_;
    std::map<std::string, Held> taken_; ///< by the copy's path
};

} // namespace orx
