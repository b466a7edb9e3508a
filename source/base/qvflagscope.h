#ifndef QVFLAGSCOPE_H
#define QVFLAGSCOPE_H

// Sets a flag for the length of a scope: a loader or saver busy with a load
// or save, a collision run under way. The flag returns to the value
// it had on every exit from the scope, also when an exception passes through,
// so nothing stays marked busy for good and a nested scope leaves the outer
// one's mark in place.
class qvFlagScope
{
public:
    explicit qvFlagScope(bool& flag) : m_rFlag(flag), m_bBefore(flag) { m_rFlag = true; }
    ~qvFlagScope() { m_rFlag = m_bBefore; }

    qvFlagScope(const qvFlagScope&) = delete;
    qvFlagScope& operator=(const qvFlagScope&) = delete;

private:
    bool& m_rFlag;
    bool m_bBefore;
};

#endif
