#ifndef QVSAVETRANSACTION_H
#define QVSAVETRANSACTION_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The files of one save (a scene file, its entity network's file and that
// network's shape file) written as a whole or not at all. Each file is
// written to a temporary file beside its destination and flushed to the
// disk; only when every file of the save is complete are the temporaries
// moved over their destinations. On any failure every temporary is removed,
// every destination keeps its bytes, and the host is told once (kind 14),
// with the file and the system's reason.
//
// A save made while another runs on the same thread (the network saver
// inside a scene save, the shape scene inside the network save) joins the
// outer one: its files are moved with the outer save's, and its failure
// fails the outer save. The transaction lives on the stack of the save that
// makes it; an outermost one that is not committed is discarded.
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
        std::string temporary;
        std::string destination;
    };

    // Removes every temporary file not yet moved.
    void discard();

    qvSaveTransaction* m_pOuter;
    std::vector<File> m_Files;
    bool m_bFailed;
    bool m_bDone;
};

#endif
