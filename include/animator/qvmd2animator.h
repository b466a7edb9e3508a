#ifndef QVMD2ANIMATOR_H
#define QVMD2ANIMATOR_H

#include "animator/qvanimator.h"

#include <istream>
#include <string>
#include <vector>

class qvMD2Model;

// One named run of key frames of an MD2 model, as its animation file lists
// it; the MD2 animator keeps one per animation in its containers.
struct qvMD2Animation
{
    int m_nFirstFrame;
    int m_nFrameCount;
    // 1000 / the file's frames per second; kept, but every animation plays
    // at the model's one key-frame time.
    float m_fMsPerFrame;
    // Zero-terminated, at most 51 characters.
    char m_szName[52];
};

// The animator of an MD2 model. It reads the model's animation file (a text
// table of named frame ranges, ids 0, 1, 2, ... in file order; five default
// animations when there is no file), connects the controller actions to the
// animations by their names, draws the model turned into the system's axes
// and writes switches into the model's playback state. The model owns its
// animator and is not referenced by it.
class qvMD2Animator : public qvAnimator
{
public:
    qvMD2Animator();
    ~qvMD2Animator() override;

    // The model becomes the item when it is an MD2 model, else none.
    void setDrawItem(qvDrawItem* item) override;
    // A blended switch to animation 0, then the model's own reset.
    void resetAnimation() override;
    // Replaces every animation with those of the file: the defaults when it
    // cannot be opened; a line that does not give three numbers throws
    // std::runtime_error, and the animations before it stay, unconnected.
    void loadAnimation(const std::string& file) override;
    // The same from an open text stream.
    void loadAnimation(std::istream& in);

    // The id of the first animation named name; the invalid id when none is.
    unsigned findAnimation(const std::string& name) const;
    // The id of the last animation, in list order, named one of the names;
    // the invalid id when none is.
    unsigned findAnimationByNames(const std::vector<std::string>& names) const;
    // The MD2 record the container holds, or null.
    static qvMD2Animation* getRecord(const qvAnyContainer& animation);
    // The MD2 record of the first animation with the id, or null.
    qvMD2Animation* getRecord(unsigned id) const;

    // Fits every animation into frames 0 to frameCount - 1: the first frame
    // inside, at least one and at most the frames left from there (no frames
    // at all for an empty mesh). Files may name any range.
    void clampAnimations(int frameCount);
    // The frame that follows first when a pair starts there: the same frame
    // for an animation or a mesh of one frame.
    int nextFrameAfter(int first, int frameCount) const;

    qvMD2Model* getModel() const { return m_pModel; }

private:
    void addDefaultAnimations();
    // Each action's row becomes the last animation named as the action is.
    void connectActions();
    void render(qvRenderAction* action, qvAnimationManipulation* manipulation);
    bool switchAnimation(qvAnyContainer& animation, bool blend);

    qvMD2Model* m_pModel;
};

#endif
