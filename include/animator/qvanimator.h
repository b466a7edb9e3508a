#ifndef QVANIMATOR_H
#define QVANIMATOR_H

class qvDrawItem;

// Base of the model animators. A draw item owns its animator and deletes it
// with itself or when another animator replaces it; the animator is told the
// item it animates.
class qvAnimator
{
public:
    virtual ~qvAnimator();

    // Binds the animator to the item that owns it.
    virtual void setDrawItem(qvDrawItem* item) = 0;

protected:
    qvAnimator();
};

#endif
