#ifndef QVTEXTURERENDERPROPERTY_H
#define QVTEXTURERENDERPROPERTY_H

#include "container/qvfixedvector.h"
#include "render/qvtextureimage.h"
#include "scene/qvrenderproperty.h"

#include "qvrcptr.h"

#include <string>

// The render property that puts texture images on the texture units of the
// OpenGL implementation, one image per unit. Applied, it binds the image of
// every unit in use and becomes the render action's current texture
// property, which tells the vertex arrays and the primitives on which units
// to feed texture coordinates; it also carries the repeat factors the
// primitives multiply into their texture coordinates.
// The unit table has one entry per texture unit of the context that was
// current at construction (none without a context); every unit call checks
// its index against that count and refuses an index outside it. The property
// holds one reference on each image in its table.
class qvTextureRenderProperty : public qvRenderProperty
{
public:
    // One texture unit: its OpenGL unit (GL_TEXTURE0 + index) and its image.
    struct TextureUnit
    {
        unsigned glUnit;
        qvRCPtr<qvTextureImage> image;
    };

    qvTextureRenderProperty();

    static qvObjectType getClassType() { return QV_TEXTURE_RENDER_PROPERTY; }

    // Puts image (null for none) on unit, making the unit active; an image
    // is also bound to its unit at once. False for a refused unit.
    bool setTextureImage(qvTextureImage* image, unsigned unit);
    // Puts the image listed under lookUpName on unit, or a new image made
    // from file (mipmapped for type 1, else one level) whether or not it
    // loads, and binds it. False for a refused unit.
    bool setTexture(const std::string& file, const std::string& lookUpName, TextureType type, unsigned unit);
    // Takes unit out of the active list and releases its image.
    void removeTexture(unsigned unit);
    // The unit's image; null for none and for an index outside the table.
    qvTextureImage* getTextureImage(unsigned unit) const;

    void getTexRepeatFactor(float& s, float& t) const
    {
        s = m_RepeatFactor[0];
        t = m_RepeatFactor[1];
    }
    void setTexRepeatFactor(const float& s, const float& t)
    {
        m_RepeatFactor[0] = s;
        m_RepeatFactor[1] = t;
    }

    // The unit indices in use, in the order apply binds them and the savers
    // write them.
    const qvFixedVector<unsigned>& getActiveTextureUnits() const { return m_ActiveUnits; }
    // getNumberOfTextureUnits entries; null without units.
    const TextureUnit* getTextureUnitTable() const { return m_pUnits; }
    // The number of texture units the context had at construction.
    unsigned getNumberOfTextureUnits() const { return m_nUnits; }
    // The number of texture units a property made now has: the current
    // context's, none without a context. Readers refuse the units beyond
    // it before they make anything for them.
    static unsigned getContextTextureUnits();

    // Binds every active unit's texture (and its environment mode), with
    // 2-D texturing on; leaves the last unit bound active.
    void apply(qvRenderAction* action) override;
    // Switches 2-D texturing off on the active units that hold an image.
    void restore(qvRenderAction* action) override;

protected:
    // First makes every render action's states forget the property.
    ~qvTextureRenderProperty() override;

private:
    // True for an index inside the table; reports a caller's error.
    bool acceptsUnit(unsigned unit) const;
    // Enters unit into the active list: at the position of its index when
    // the list is that long, else at the end.
    void activate(unsigned unit);
    // Selects the unit, switches 2-D texturing on and binds its image's texture.
    void bind(const TextureUnit& entry) const;

    TextureUnit* m_pUnits;
    unsigned m_nUnits;
    qvFixedVector<unsigned> m_ActiveUnits;
    float m_RepeatFactor[2];
};

#endif
