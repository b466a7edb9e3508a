#ifndef QVMD2MESH_H
#define QVMD2MESH_H

#include "math/qvvec2f.h"
#include "math/qvvec3f.h"

#include "qvrcptr.h"

#include <string>
#include <vector>

class qvBoundingBox;
class qvMatrix4f;
class qvMD2MeshData;

// Playback state of one MD2 model: the frame pair shown now, the pair a blend
// is heading for, and the times that place the pose between them. The model
// owns it; its animator advances and switches it, and the mesh reads it when
// it draws. Every field is zero (false) until the model sets it.
struct qvMD2AnimationState
{
    int m_nLoaded = 0;         // set by the model's load; read by nothing
    bool m_bLoaded = false;    // set by the model's load; read by nothing
    bool m_bBlending = false;  // a blend from the current pair towards the target pair runs
    bool m_bReset = false;     // set by a reset; read by nothing
    float m_fFrameTime = 0;    // milliseconds per key frame
    float m_fBlendTime = 0;    // milliseconds a blend lasts
    float m_fElapsed = 0;      // milliseconds since the current pair began
    float m_fTargetElapsed = 0;
    float m_fBlendElapsed = 0;
    unsigned m_nCurrentAnimation = 0;
    unsigned m_nTargetAnimation = 0;
    int m_nCurrentFrame = 0;
    int m_nNextFrame = 0;
    int m_nTargetFrame = 0;
    int m_nTargetNextFrame = 0;
};

// One triangle of an MD2 mesh: three vertex indices and, per corner, the
// index of its texture coordinate. Reading checks every index against the
// mesh's counts, so drawing may trust them.
struct qvMD2Triangle
{
    unsigned short m_nVertex[3];
    unsigned short m_nTexCoord[3];
};

// The geometry of one MD2 model file ("IDP2"): decoded vertex positions of
// every key frame, texture coordinates and triangles. It reads the file,
// draws one interpolated (and optionally cross-faded) pose in immediate mode,
// bounds a range of frames and transforms all frames. A model holds one by
// value.
//
// The decoded arrays are read-only and shared: meshes that load the same
// file, unchanged on disk, hold one copy of them (and meshes that transform
// them alike hold one copy of the result), as do a mesh and its copies.
// The arrays go with the last mesh that holds them. transform() changes a
// copy of its own whenever another mesh could see the change.
//
// Reading never trusts the file: every count and offset is checked against
// the file before anything is read, and a file that fails leaves the mesh
// empty (whatever an earlier load held is gone) and usable. Failures are
// std::runtime_error exceptions whose text the model loader shows the host.
class qvMD2Mesh
{
public:
    qvMD2Mesh();
    ~qvMD2Mesh();
    qvMD2Mesh(const qvMD2Mesh& other);
    qvMD2Mesh& operator=(const qvMD2Mesh& other);

    // Reads the whole file and parses it.
    void load(const char* file);
    // Checks and decodes an MD2 file held in memory.
    void parse(const void* buffer, unsigned size);

    // Emits the whole mesh as one GL_TRIANGLES batch at the pose the state
    // gives. Frame indices are clamped to the mesh's frames and the ratios to
    // 0..1 (0 while their time is 0), so no frame outside the mesh is read
    // and nothing is extrapolated; a mesh without frames draws nothing.
    void drawFrame(const qvMD2AnimationState& state) const;

    // A new box (owned by the caller) over the vertices of the frames first
    // to end - 1; empty unless first is a frame and end at most the count.
    qvBoundingBox* getBoundingBox(unsigned first, unsigned end) const;
    // Every vertex of every frame as a point through m.
    void transform(const qvMatrix4f& m);

    static unsigned getHeaderSize();
    // True for a non-null buffer of at least a header's bytes that begins "IDP2".
    static bool checkHeader(const void* buffer, unsigned byteCount);

    // Authoring aid: writes the frame names of an MD2 file, one line
    // "Frame #n : name" each, to the file of the same name with the ending
    // "ani". An output file that cannot be opened is silently skipped.
    static void dumpAnimations(const char* file);

    int getNumberOfTriangles() const { return m_nTriangleCount; }
    int getNumberOfFrames() const { return m_nFrameCount; }
    int getNumberOfVertices() const { return m_nVertexCount; }
    int getNumberOfTexCoords() const { return m_nTexCoordCount; }
    // The arrays, null while empty. Frame f's vertices are the vertex count
    // positions from getFrame(f); f must be below the frame count. Meshes
    // that share their arrays answer the same pointers.
    const qvVec2f* getTexCoords() const;
    const qvMD2Triangle* getTriangles() const;
    const qvVec3f* getFrame(int f) const;

    // Frees every array and sets every count to 0.
    void clear();

private:
    // Holds data (null for none) and takes its counts.
    void hold(qvMD2MeshData* data);

    qvRCPtr<qvMD2MeshData> m_pData;
    int m_nTriangleCount;
    int m_nFrameCount;
    int m_nVertexCount;
    int m_nTexCoordCount;
};

#endif
