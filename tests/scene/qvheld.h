#ifndef QVHELD_H
#define QVHELD_H

// Holds a new reference-counted scene object by one reference for the
// length of a test scope.
template <class T>
struct qvHeld
{
    T* p;
    qvHeld() : p(new T) { p->ref(); }
    ~qvHeld() { p->unref(); }
    T* operator->() const { return p; }
    qvHeld(const qvHeld&) = delete;
    qvHeld& operator=(const qvHeld&) = delete;
};

#endif
