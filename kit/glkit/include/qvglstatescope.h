#ifndef QVGLSTATESCOPE_H
#define QVGLSTATESCOPE_H

#include <vector>

namespace qvGL
{
// The texture state of the current context's fixed-function units as a
// host left it: the active unit (for texture state and for client arrays)
// and, on each unit, the 1-D, 2-D, 3-D and cube-map switches, the 2-D
// texture bound and the environment mode. save() reads it, restore() puts
// it back; without a current context both do nothing. The object owns no
// OpenGL resource.
class TextureUnitsState
{
public:
    TextureUnitsState();

    void save();
    // Only after a save; a 2-D texture deleted since is not bound again.
    void restore() const;
    // Switches off every texturing switch the save found on, so that what
    // is drawn next is untextured until something enables texturing again.
    // The active unit stays the saved one.
    void disableTexturing() const;

    bool isSaved() const { return m_bSaved; }
    // Whether the save found texturing on anywhere.
    bool wasTexturing() const { return m_bTexturing; }

private:
    struct Unit
    {
        bool enabled[4];
        int binding2D;
        int envMode;
    };

    bool m_bSaved;
    bool m_bTexturing;
    int m_nActive;
    int m_nClientActive;
    // A unit past the fixed-function ones (a shader host's): only its 2-D
    // binding, which anything uploading a texture there changes.
    int m_nActiveBinding2D;
    std::vector<Unit> m_Units;
};

// Leaves the current context as it found it: what the scope's body changes
// in the texture units (see TextureUnitsState), the pixel store (pack and
// unpack) and the matrix mode is put back when the scope ends. Start-up,
// loaders, savers, texture uploads and shut-down run under one, so that the
// image library's and OpenGL's side effects (texturing switched on, a new
// texture bound, alignment 1) never reach the host. Nests; costs some
// hundred state queries, nothing to pay per frame or per shape. Without a
// current context it does nothing.
class StateScope
{
public:
    StateScope();
    ~StateScope();

    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

private:
    TextureUnitsState m_Textures;
    bool m_bContext;
    int m_nMatrixMode;
    int m_PixelStore[16];
};
}

#endif
