#ifndef QVSAVETRANSACTION_H
#define QVSAVETRANSACTION_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The files of one save (a scene file, its entity network's file and that
// network's shape file) written as a whole or not at all. Each file is
// written to a hidden temporary file beside its destination and flushed to
// the disk; only when every file of the save is complete are the
// temporaries moved over their destinations. On any failure every
// temporary is removed, every destination keeps its bytes, and the host is
// told once (kind 14), with the file, the system's reason and the state the
// files are left in (which names a file that could not be put back, and
// where its old content is).
//
// A save made while another runs on the same thread (the network saver
// inside a scene save, the shape scene inside the network save) joins the
// outer one: its files are moved with the outer save's, and its failure
// fails the outer save. The transaction lives on the stack of the save that
// makes it; an outermost one that is not committed is discarded.
//
// Order of the moves: the files of a joined save take their places before
// the files of the save it joined, so that a file is never newer than the
// files it names (the shape file, then the network file, then the scene
// file). Before the first move, the old content of every destination but
// the last is linked (or, where the file system has no links, copied)
// aside; when a move fails, the files already moved get their old content
// back, and the files that did not exist before the save are removed.
//
// Destinations: a symbolic link is followed to the file it names (a chain
// of links to its end, a dangling link to the file it would make), which
// the save replaces, so that the link stays a link. A file that is replaced
// keeps its permission bits and, where the process may set them, its owner
// and group.
//
// Hidden files: ".<name>.save-<process>-XXXXXX" while the new content is
// written, ".<name>.kept-<process>-XXXXXX" for an old content kept aside
// while the files move. A save holds a lock on each of its hidden files
// until it ends; the system drops the lock when the process ends, however
// it ends. A save of a file removes that file's temporaries whose lock
// nobody holds (saves that were killed), and, once it has succeeded, the
// kept old contents whose lock nobody holds. The process number in the
// name only tells a reader who wrote the file; the lock decides.
class qvSaveTransaction
{
public:
    qvSaveTransaction();
    ~qvSaveTransaction();

    // Writes the destination's temporary file through write, which throws
    // (std::exception) or answers false when it cannot; false when the file
    // could not be made, written or flushed, or the save has already failed.
    bool writeFile(const std::string& destination, const std::function<bool(std::FILE*)>& write);
    // Fails the save for a reason of the caller's own.
    void fail(const std::string& destination, const std::string& reason);
    bool failed() const;

    // The outermost transaction moves every file into place (false, with
    // every destination as it was, when the save failed or a file cannot
    // take the place of its destination); a joined one answers whether the
    // save has not failed so far.
    bool commit();

    qvSaveTransaction(const qvSaveTransaction&) = delete;
    qvSaveTransaction& operator=(const qvSaveTransaction&) = delete;

private:
    struct File
    {
        std::string destination; // as the caller named it, for the messages
        std::string target;      // the file replaced: the destination, links followed
        std::string temporary;   // empty once moved into place
        int lock;                // holds the temporary's lock until the save ends
        int depth;               // how deep the save that wrote it was joined
        bool existed;            // whether the target was there before the move
        std::string kept;        // the target's old content, while the files move
        int keptLock;
    };

    bool writeFileAt(const std::string& destination, const std::function<bool(std::FILE*)>& write, int depth);
    // Links or copies the old content of the file's target aside; false,
    // having failed the save, when it cannot.
    bool keepOld(File& file);
    // After the move of m_Files[failed] failed with the error: gives the
    // files moved before it their old content back and tells the host.
    void putBack(size_t failed, int error);
    // Removes every temporary file not yet moved and every kept old content
    // that is no longer needed, and lets the locks go.
    void discard();

    qvSaveTransaction* m_pOuter;
    int m_nDepth;
    std::vector<File> m_Files;
    bool m_bFailed;
    bool m_bDone;
};

#endif
