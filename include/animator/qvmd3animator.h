#ifndef QVMD3ANIMATOR_H
#define QVMD3ANIMATOR_H

#include "animator/qvanimator.h"

#include <istream>
#include <string>

class qvMD3Model;

// One run of key frames of an MD3 model, as its animation file lists it: the
// body part that plays it and its frames in the numbering of that part's
// mesh. The MD3 animator keeps one per animation in its containers.
struct qvMD3Animation
{
    // 0 legs, 1 torso. The animations 0 to 5 belong to both parts: they
    // carry 0, so that a switch to one of them moves the legs at once and the
    // torso, playing the same animation, falls into its frames at its next
    // key frame.
    int m_nPart;
    int m_nFirstFrame;
    int m_nFrameCount;
    // The line's third number; not used.
    int m_nLoopingFrames;
    // 1000 / the line's frames per second; not used for timing.
    float m_fMsPerFrame;
};

// The animator of an MD3 model. Legs and torso move independently, so every
// action names two animations, [legs id, torso id]; the head follows the
// torso's tag and never changes frame. It reads the model's "animation.cfg",
// a fixed table of 25 animations (0 to 5 both parts, 6 to 12 torso, 13 to 24
// legs), draws the model turned into the system's axes and writes switches
// into the part states of the model. The model owns its animator and is not
// referenced by it.
class qvMD3Animator : public qvAnimator
{
public:
    // The number of animations an animation file lists.
    static constexpr unsigned kAnimationCount = 25;

    qvMD3Animator();
    ~qvMD3Animator() override;

    // The action's row becomes two slots, [legs, torso], keeping what they
    // held: an id up to 5 goes into both, 6 to 12 into the torso's, 13 to 24
    // into the legs'. A larger id is reported and changes nothing more.
    void connectControlActionToAnimatorState(qvControlAction action, unsigned id) override;
    // The model becomes the item when it is an MD3 model, else none.
    void setDrawItem(qvDrawItem* item) override;
    // The model's own reset.
    void resetAnimation() override;
    // Appends the 25 animations of the file (ids 0 to 24 again; look-ups
    // take the first of an id). Throws std::runtime_error when the file
    // cannot be opened, a line does not give four numbers or fewer than 25
    // animations stand in it; the animations read before stay.
    void loadAnimation(const std::string& file) override;
    // The same from an open text stream read as the file named file.
    void loadAnimation(std::istream& in, const std::string& file);

    // The MD3 record the container holds, or null.
    static qvMD3Animation* getRecord(const qvAnyContainer& animation);
    // The MD3 record of the first animation with the id, or null.
    qvMD3Animation* getRecord(unsigned id) const;

    // Fits every animation into the frames of the meshes that play it: legs
    // animations into legsFrames, torso animations into torsoFrames, those
    // of both parts (ids 0 to 5) into both.
    void clampAnimations(int legsFrames, int torsoFrames);
    // The frame that follows first when a pair of the animation starts
    // there: the same frame for an animation of one frame.
    static int nextFrameAfter(const qvMD3Animation& animation);

    qvMD3Model* getModel() const { return m_pModel; }

private:
    void render(qvRenderAction* action, qvAnimationManipulation* manipulation);
    bool switchAnimation(qvAnyContainer& animation, bool blend);

    qvMD3Model* m_pModel;
};

#endif
