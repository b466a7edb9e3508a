#ifndef QVINUSESCOPE_H
#define QVINUSESCOPE_H

// Marks a scene loader or saver busy while one of its loads or saves runs.
// The flag returns to the value it had on every exit from the scope, also
// when an exception passes through, so a loader never stays marked busy and
// the scene storage never hands out fresh instances for good.
class qvInUseScope
{
public:
    explicit qvInUseScope(bool& bInUse)
        : m_rbInUse(bInUse), m_bBefore(bInUse)
    {
        m_rbInUse = true;
    }
    ~qvInUseScope() { m_rbInUse = m_bBefore; }

    qvInUseScope(const qvInUseScope&) = delete;
    qvInUseScope& operator=(const qvInUseScope&) = delete;

private:
    bool& m_rbInUse;
    bool m_bBefore;
};

#endif
