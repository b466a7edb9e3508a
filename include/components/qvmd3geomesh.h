#ifndef QVMD3GEOMESH_H
#define QVMD3GEOMESH_H

#include "math/qvmatrix3f.h"
#include "math/qvmatrix4f.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"

#include "container/qvsharedarray.h"
#include "qvrcptr.h"

#include <cstdint>
#include <string>
#include <vector>

class qvBoundingBox;
class qvMD3MeshData;
class qvMeshSkin;
class qvRenderAction;

// The body parts of an MD3 character, each one mesh with a playback state of
// its own.
enum qvMD3Part : unsigned
{
    QV_MD3_LOWER = 0, // the legs
    QV_MD3_UPPER = 1, // the torso
    QV_MD3_HEAD = 2   // the head; also the part of a model of one mesh
};

// Playback state of one body part of an MD3 model: the frame pair shown now,
// the pair a blend would head for, and the times that place the pose between
// them. Every field is zero (false) until the model resets it.
struct qvMD3PartState
{
    bool m_bMoving = false;    // true for legs and torso after a reset; read by nothing
    bool m_bStopped = false;   // false after a reset; read by nothing
    bool m_bBlending = false;  // a blend towards the target pair runs
    bool m_bReset = false;     // true after a reset; read by nothing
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

// The animation block of one MD3 model, read by its meshes as they draw: one
// part state per body part (indexed by qvMD3Part), the scratch matrix of the
// tag rotations and the render action of the frame being drawn (handed on
// to the items the model carries). The model owns it; all zero at first.
struct qvMD3AnimationState
{
    int m_nLoaded = 0; // 0 after the model's load; read by nothing
    qvMD3PartState m_Parts[3];
    qvMatrix4f m_mTagRotation = qvMatrix4f(kZero);
    qvRenderAction* m_pRenderAction = nullptr;

    // The state a mesh of the part draws with; a part past the head's reads
    // the head's.
    qvMD3PartState& part(unsigned p) { return m_Parts[p < 3 ? p : 2]; }
    const qvMD3PartState& part(unsigned p) const { return m_Parts[p < 3 ? p : 2]; }

private:
    static constexpr float kZero[16] = {};
};

// One attachment frame of an MD3 mesh in one key frame: where a carried mesh
// sits and how it is turned (the rows of the axis are the file's three axis
// vectors).
struct qvMD3Tag
{
    std::string m_strName;
    qvVec3f m_vOrigin;
    qvMatrix3f m_mAxis;
};

// One triangle of an MD3 surface: three vertex indices, each checked on
// reading against the surface's vertices.
struct qvMD3Triangle
{
    int32_t m_nVertex[3];
};

// One surface of an MD3 mesh: triangles over vertices of its own in every
// key frame, drawn with the texture its name has in the model's skin. The
// texture is the mesh's own; the arrays are read-only and shared with the
// other meshes of the same file (and with copies of the surface).
struct qvMD3Surface
{
    int m_nFrameCount = 0;
    int m_nTriangleCount = 0;
    int m_nVertexCount = 0;
    unsigned m_nTexture = 0; // OpenGL texture name, 0 until a skin is applied
    qvSharedArray<qvMD3Triangle> m_Triangles;
    qvSharedArray<qvVec2f> m_TexCoords;  // one per vertex
    qvSharedArray<qvVec3f> m_Vertices;   // frame count x vertex count, frame by frame
    std::string m_strName;

    // The vertices of frame f; null for a frame outside the surface.
    const qvVec3f* getFrame(int f) const;
};

// One MD3 file ("IDP3"): its surfaces with their per-frame vertices, and its
// tags, the named attachment frames of every key frame. A mesh carries other
// meshes at its tags: drawing it draws its surfaces, then each linked mesh at
// the interpolated position and rotation of its tag. A three-part model is a
// lower mesh carrying the upper at "tag_torso", which carries the head at
// "tag_head" and at "tag_weapon" a placeholder that draws another item. The
// mesh owns its list of surfaces (with their textures) and its links, not
// the meshes linked at its tags; copies carry no links and no textures.
//
// The decoded arrays (tags, and each surface's triangles, texture
// coordinates and vertices) are read-only and shared: meshes that load the
// same file, unchanged on disk, hold one copy of them (and meshes that
// transform them alike hold one copy of the result), as do a mesh and its
// copies. They go with the last mesh that holds them. transform() makes
// new arrays, so no change to one mesh shows in another.
//
// Reading never trusts the file: every count and offset is checked against
// the file in 64-bit arithmetic before anything is read, and a file that
// fails leaves the mesh empty and usable. Failures are std::runtime_error
// exceptions whose text the model loader shows the host.
class qvMD3GeoMesh
{
public:
    explicit qvMD3GeoMesh(unsigned part = QV_MD3_HEAD);
    virtual ~qvMD3GeoMesh();
    qvMD3GeoMesh(const qvMD3GeoMesh& other);
    qvMD3GeoMesh& operator=(const qvMD3GeoMesh& other);

    unsigned getPart() const { return m_nPart; }
    void setPart(unsigned part) { m_nPart = part; }

    // Reads the whole file and parses it.
    void load(const char* file);
    // Checks and decodes an MD3 file held in memory.
    void parse(const void* buffer, unsigned size);

    // Draws the surfaces with the state of this mesh's part, then every
    // linked mesh at its tag: translated to the origin and turned by the
    // rotation blended between the current and the next frame's record
    // (normalised, so that nothing carried shrinks). A linked mesh whose tag
    // has no record for those frames is drawn where this mesh stands.
    virtual void render(qvMD3AnimationState& block);
    // Draws every surface at the part's interpolated pose; a frame past a
    // surface's own frames is taken as its nearest frame, and the ratio is
    // held to 0..1.
    void drawFrame(const qvMD3PartState& state) const;

    // Where a mesh carried at tag i stands between the frames current and
    // next, ratio of the way (0..1): at the tag's interpolated origin, turned
    // by the rotation blended between the two records, normalised so that
    // nothing carried shrinks. False when the tag has no record for either
    // frame: the carried mesh then stands where this one does.
    bool getTagPlacement(int tag, int current, int next, float ratio, qvVec3f& origin, qvMatrix4f& rotation) const;

    // The mesh is drawn at the first tag of a frame with that exact name;
    // nothing for a name no tag has, or for a mesh that carries this one
    // (the drawing would never end). Not owned.
    void linkTag(const char* tagName, qvMD3GeoMesh* mesh);
    void unlinkTag(const char* tagName);
    // The mesh drawn at tag i of a frame; null when none or no such tag.
    qvMD3GeoMesh* getLink(int tag) const;

    // Every surface takes the texture its name has in the skin (0 for none).
    void setSkin(const qvMeshSkin& skin);

    // A new box (owned by the caller) over the vertices of frames first to
    // end - 1 of every surface that has those frames; empty when none has.
    qvBoundingBox* getBoundingBox(unsigned first, unsigned end) const;
    // Every vertex of every frame as a point, every tag origin as a vector
    // (without the translation) through m.
    void transform(const qvMatrix4f& m);

    static unsigned getHeaderSize();
    // True for a non-null buffer of at least a header's bytes that begins "IDP3".
    static bool checkHeader(const void* buffer, unsigned byteCount);

    // Writes a .skin template: one line "<surface name>,skinFile???" per
    // surface. Throws std::runtime_error when the file cannot be written.
    void dumpSurfaceNames(const char* file) const;

    int getNumberOfFrames() const { return m_nFrameCount; }
    int getNumberOfTags() const { return m_nTagCount; }
    int getNumberOfTagRecords() const { return m_nTagRecordCount; }
    int getNumberOfSurfaces() const { return m_nSurfaceCount; }
    const std::vector<qvMD3Surface>& getSurfaces() const { return m_Surfaces; }
    const qvSharedArray<qvMD3Tag>& getTags() const { return m_Tags; }
    // Tag i of frame f; null for a negative frame or tag, or one past the
    // records.
    const qvMD3Tag* getTag(int frame, int tag) const;
    // The index of the first tag of a frame with that exact name; -1 for none.
    int findTag(const char* tagName) const;

    // Frees the tags and surfaces, sets every count to 0 and unlinks all.
    void clear();

private:
    // Holds the decoded content (null for none): its arrays, a surface list
    // of its own without textures and no links.
    void hold(qvMD3MeshData* data);

    qvSharedArray<qvMD3Tag> m_Tags;
    std::vector<qvMD3Surface> m_Surfaces;
    std::vector<qvMD3GeoMesh*> m_Links;
    int m_nTagCount;
    int m_nTagRecordCount;
    int m_nSurfaceCount;
    int m_nFrameCount;
    unsigned m_nPart;
    // The content the arrays come from: listed for further loads of the
    // file (or transforms alike) while some mesh holds it.
    qvRCPtr<qvMD3MeshData> m_pShare;
};

#endif
