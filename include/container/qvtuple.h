#ifndef QVTUPLE_H
#define QVTUPLE_H

// A pair of two values, stored in the lists and vectors (an identifier with
// its record, a box with its index list, an image with its name). The tuple
// owns copies of both values; pointers in it are not owned.
template <class A, class B>
class qvTuple
{
public:
    qvTuple() : m_First(), m_Second() {}
    qvTuple(const A& first, const B& second) : m_First(first), m_Second(second) {}
    qvTuple(const qvTuple& other) = default;
    qvTuple& operator=(const qvTuple& other) = default;
    ~qvTuple() = default;

    bool operator==(const qvTuple& other) const { return m_First == other.m_First && m_Second == other.m_Second; }
    bool operator!=(const qvTuple& other) const { return !(*this == other); }

    A m_First;
    B m_Second;
};

#endif
