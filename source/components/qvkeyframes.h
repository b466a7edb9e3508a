#ifndef QVKEYFRAMES_H
#define QVKEYFRAMES_H

#include <cstdint>

// The playback arithmetic that the key-frame models (MD2 models and the body
// parts of MD3 models) share: where between two key frames a pose lies, which
// frame a state may read, and how a state's frame pairs move on with time.
namespace qvKeyFrames
{
// The pose ratio num / den clamped to 0..1; 0 while den is 0 (or the
// quotient is not a number), so that nothing is extrapolated.
inline float ratio(float num, float den)
{
    if (den == 0)
        return 0;
    const float r = num / den;
    if (!(r > 0))
        return 0;
    return r > 1 ? 1 : r;
}

// Frame f of a run of count frames (count > 0), taken as the nearest frame
// there is when it lies outside.
inline int clampFrame(int f, int count)
{
    return f < 0 ? 0 : (f >= count ? count - 1 : f);
}

// Fits a run of count frames from first into a mesh of frames frames: the
// first frame inside, at least one frame and at most those left from there;
// no frames at all for a mesh without frames. Files may name any run.
inline void clampRun(int& first, int& count, int frames)
{
    if (frames <= 0)
    {
        first = 0;
        count = 0;
        return;
    }
    first = clampFrame(first, frames);
    const int left = frames - first;
    count = count < 1 ? 1 : (count > left ? left : count);
}

// A time step of dt seconds in milliseconds; a negative step, or one that is
// not a number, is no time at all.
inline float milliseconds(float dt)
{
    const float ms = dt * 1000.0f;
    return ms > 0 ? ms : 0.0f;
}

// The start of a playback state's reset: no blend, the reset flag set, the
// key-frame and blend times given, and no time elapsed in any pair.
template <class State> void restart(State& s, float frameTime, float blendTime)
{
    s.m_bBlending = false;
    s.m_bReset = true;
    s.m_fFrameTime = frameTime;
    s.m_fBlendTime = blendTime;
    s.m_fElapsed = 0;
    s.m_fTargetElapsed = 0;
    s.m_fBlendElapsed = 0;
}

// Moves a frame pair on by the whole key frames that elapsed holds, within
// the run of count frames from first: elapsed keeps the rest. The frame
// arithmetic is unsigned 32-bit, so any frames a state holds wrap into the
// run, and a time of any size (infinite too) moves by a bounded count; a run
// of no frames moves no frame.
inline void advancePair(float& elapsed, float frameTime, int& frame, int& next, int first, int count)
{
    if (!(frameTime > 0) || !(elapsed >= frameTime))
        return;
    const float steps = elapsed / frameTime;
    const uint32_t n = steps >= 4294967295.0f ? 4294967295u : uint32_t(steps);
    elapsed -= float(n) * frameTime;
    // Only a time beyond any frame count leaves no sensible rest.
    if (!(elapsed >= 0 && elapsed < frameTime))
        elapsed = 0;
    if (count == 0)
        return;
    const uint32_t start = uint32_t(first);
    const uint32_t length = uint32_t(count);
    const uint32_t current = start + (uint32_t(frame) + n - start) % length;
    frame = int(current);
    next = int(start + (current + 1u - start) % length);
}

// One step of ms milliseconds of a playback state (the fields of an MD2
// state or an MD3 part state). While a blend runs, the blend and target
// times grow; at the blend's end the target pair becomes the current pair,
// otherwise the target pair moves on within the record that target() gives
// for the target animation (null: none). The current pair moves on within
// the record current (null: nothing plays, and no time piles up).
template <class State, class Record, class TargetRecord>
void advance(State& s, float ms, TargetRecord target, const Record* current)
{
    if (s.m_bBlending)
    {
        s.m_fBlendElapsed += ms;
        s.m_fTargetElapsed += ms;
        if (s.m_fBlendElapsed >= s.m_fBlendTime)
        {
            s.m_bBlending = false;
            s.m_nCurrentAnimation = s.m_nTargetAnimation;
            s.m_fElapsed = s.m_fTargetElapsed;
            s.m_nCurrentFrame = s.m_nTargetFrame;
            s.m_nNextFrame = s.m_nTargetNextFrame;
        }
        else if (s.m_fTargetElapsed >= s.m_fFrameTime)
        {
            if (const Record* pTarget = target())
                advancePair(s.m_fTargetElapsed, s.m_fFrameTime, s.m_nTargetFrame, s.m_nTargetNextFrame,
                            pTarget->m_nFirstFrame, pTarget->m_nFrameCount);
        }
    }
    if (!current)
        return;
    s.m_fElapsed += ms;
    advancePair(s.m_fElapsed, s.m_fFrameTime, s.m_nCurrentFrame, s.m_nNextFrame, current->m_nFirstFrame,
                current->m_nFrameCount);
}
}

#endif
