/*
 * Checks qvTextureImage, which loads an image file into an OpenGL texture through DevIL, and the
 * qvTextureStorage singleton that lists images by look-up name. createImage has two forms. One
 * takes a texture type and keeps the image's size. The other takes filter, wrap and environment
 * settings, replaces invalid ones with defaults and rounds the size up to powers of two. On
 * success it makes the texture and lists the image; on failure it leaves texture 0, no listing,
 * the names it was given and a cause, and some failures also post a host message.
 */
#include "render/qvtextureimage.h"

#include "render/qvtexturestorage.h"
#include "support/qvtempdir.h"
#include "support/qvtestimage.h"
#include "support/qvtestsupport.h"

#include "qvrcptr.h"

#include <GL/gl.h>
#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilut.h>

#include <fstream>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

class qvTextureImageTest : public qvSceneGraphTest
{
protected:
    void SetUp() override
    {
        qvSceneGraphTest::SetUp();
        // Red and green over blue and white: the bottom row first.
        ASSERT_TRUE(qvWriteImage(image, 2, 2, 3, {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
        std::ofstream(garbage) << "not an image";
        glActiveTexture(GL_TEXTURE0);
    }

    // The RGB texels of the bound texture's first level, the bottom row first.
    static Bytes texels()
    {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        Bytes bytes(size_t(width) * height * 3);
        // Each row is two RGB texels, six bytes. Under the default pack alignment of 4, each row
        // would pad to eight bytes, writing 16 bytes into the 12-byte buffer; alignment 1 packs
        // them tightly.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    static GLint texParameter(unsigned texture, GLenum name)
    {
        // Binding is a side effect, so the texture stays bound for a texels() call that follows.
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    qvTempDir dir{"qvtex"};
    const std::string image = dir.file("image.png");
    const std::string garbage = dir.file("garbage.png");
    // A reference to the process-wide storage, which every test compares its images' listings
    // against.
    qvTextureStorage& storage = qvTextureStorage::instance();
};
}

TEST(qvTextureImageHelpersTest, NextPowerOfTwo)
{
    // The smallest power of two not below the input: 0 gives 1 and 257 gives 512. Inputs above
    // 0x80000000 give 0x80000000 rather than wrapping to zero.
    const unsigned kCases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {256, 256}, {257, 512}, {0x80000000u, 0x80000000u},
                                  {0x80000001u, 0x80000000u}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]);
    }
}

TEST(qvTextureImageHelpersTest, ValidTextureParametersAreExactlyTheTwelve)
{
    // Exactly these pass: four environment modes, six filters and two wrap modes. Other wrap and
    // environment modes, a texture target, zero and one further value are refused.
    const unsigned kValid[] = {GL_BLEND, GL_REPLACE, GL_MODULATE, GL_DECAL, GL_NEAREST, GL_LINEAR,
                               GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR,
                               GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP, GL_REPEAT};
    for (unsigned v : kValid)
        EXPECT_TRUE(isValidTextureParameter(v)) << std::hex << v;
    const unsigned kInvalid[] = {0, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_ADD, GL_TEXTURE_2D, 0x2704};
    for (unsigned v : kInvalid)
        EXPECT_FALSE(isValidTextureParameter(v)) << std::hex << v;
}

TEST_F(qvTextureImageTest, ANewImageHoldsNothing)
{
    qvRCPtr<qvTextureImage> texture(new qvTextureImage);
    unsigned mag = 0, min = 0;
    texture->getFilterMode(mag, min);
    EXPECT_EQ(texture->getTexture(), 0u);
    EXPECT_EQ(texture->getTextureType(), QV_TEXTURE_NONE);
    // Before any image is loaded, the size reads 2 by 2 and the settings are linear filtering,
    // repeat and modulate.
    EXPECT_EQ(texture->getWidth(), 2u);
    EXPECT_EQ(texture->getHeight(), 2u);
    EXPECT_EQ(mag, unsigned(GL_LINEAR));
    EXPECT_EQ(min, unsigned(GL_LINEAR));
    EXPECT_EQ(texture->getWrapMode(), unsigned(GL_REPEAT));
    EXPECT_EQ(texture->getTexEnvironmentMode(), unsigned(GL_MODULATE));
    EXPECT_TRUE(texture->getTextureFileName().empty());
    EXPECT_TRUE(texture->getTextureLookUpName().empty());
}

TEST_F(qvTextureImageTest, ByTypeTheImageBecomesAnUprightTexture)
{
    const struct
    {
        TextureType type;
        unsigned minFilter;
    } kCases[] = {{QV_TEXTURE_MIPMAPPED, GL_LINEAR_MIPMAP_LINEAR}, {QV_TEXTURE_2D, GL_LINEAR}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        ASSERT_TRUE(texture->createImage(image, "image", c.type));
        ASSERT_NE(texture->getTexture(), 0u);
        EXPECT_EQ(storage.find("image"), texture.get());
        EXPECT_EQ(texture->getTextureType(), c.type);
        EXPECT_EQ(texture->getTextureFileName(), image);
        unsigned mag = 0, min = 0;
        texture->getFilterMode(mag, min);
        EXPECT_EQ(mag, unsigned(GL_LINEAR));
        EXPECT_EQ(min, c.minFilter);
        glBindTexture(GL_TEXTURE_2D, texture->getTexture());
        // The texels come back in the order they were written, bottom row first, so loading does
        // not flip the image.
        EXPECT_EQ(texels(), Bytes({0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
        EXPECT_EQ(texParameter(texture->getTexture(), GL_TEXTURE_MIN_FILTER), GLint(c.minFilter));
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvTextureImageTest, TheSettingsGoToTheTexture)
{
    const struct
    {
        const char* what;
        unsigned mag, min, wrap, env;
        unsigned wantMag, wantMin, wantWrap, wantEnv;
        TextureType type;
    } kCases[] = {
        {"as given", GL_NEAREST, GL_NEAREST, GL_CLAMP, GL_REPLACE, GL_NEAREST, GL_NEAREST, GL_CLAMP, GL_REPLACE,
         QV_TEXTURE_2D},
        {"mipmaps", GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_REPEAT, GL_DECAL, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR,
         GL_REPEAT, GL_DECAL, QV_TEXTURE_MIPMAPPED},
        {"invalid values take their defaults", GL_NEAREST, 0x1234, GL_CLAMP_TO_EDGE, GL_ADD, GL_NEAREST, GL_LINEAR,
         GL_REPEAT, GL_MODULATE, QV_TEXTURE_2D},
    };
    // The third case traces the defaults: the valid GL_NEAREST magnification is kept, while the
    // invalid minification, wrap and environment values fall back to GL_LINEAR, GL_REPEAT and
    // GL_MODULATE. The type follows the minification filter and is mipmapped only when that filter
    // uses mipmaps.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        ASSERT_TRUE(texture->createImage(image, c.what, c.mag, c.min, c.wrap, c.env));
        unsigned mag = 0, min = 0;
        texture->getFilterMode(mag, min);
        EXPECT_EQ(mag, c.wantMag);
        EXPECT_EQ(min, c.wantMin);
        EXPECT_EQ(texture->getWrapMode(), c.wantWrap);
        EXPECT_EQ(texture->getTexEnvironmentMode(), c.wantEnv);
        EXPECT_EQ(texture->getTextureType(), c.type);
        GLint env = 0;
        // The environment mode belongs to the texture unit, not the texture, so it is read from
        // GL_TEXTURE_ENV after createImage.
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(env, GLint(c.wantEnv));
        EXPECT_EQ(texParameter(texture->getTexture(), GL_TEXTURE_MAG_FILTER), GLint(c.wantMag));
        EXPECT_EQ(texParameter(texture->getTexture(), GL_TEXTURE_MIN_FILTER), GLint(c.wantMin));
        EXPECT_EQ(texParameter(texture->getTexture(), GL_TEXTURE_WRAP_S), GLint(c.wantWrap));
        EXPECT_EQ(texParameter(texture->getTexture(), GL_TEXTURE_WRAP_T), GLint(c.wantWrap));
        EXPECT_EQ(texels(), Bytes({0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
    }
    // Puts the unit's environment mode back to its default, so later tests do not inherit
    // GL_DECAL.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    EXPECT_TRUE(messages().empty());
}

TEST_F(qvTextureImageTest, SizesRoundUpToPowersOfTwo)
{
    // In the settings form, 300 by 100 rounds up to 512 by 128, so the driver must allow textures
    // at least 512 wide.
    ASSERT_TRUE(qvWriteImage(dir.file("wide.png"), 300, 100, 3, Bytes(300 * 100 * 3, 128)));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GE(largest, 512);
    qvRCPtr<qvTextureImage> texture(new qvTextureImage);
    ASSERT_TRUE(texture->createImage(dir.file("wide.png"), "wide", GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_MODULATE));
    EXPECT_EQ(texture->getWidth(), 512u);
    EXPECT_EQ(texture->getHeight(), 128u);

    // The first form keeps the image's own size.
    qvRCPtr<qvTextureImage> plain(new qvTextureImage);
    ASSERT_TRUE(plain->createImage(dir.file("wide.png"), "plain", QV_TEXTURE_2D));
    EXPECT_EQ(plain->getWidth(), 300u);
    EXPECT_EQ(plain->getHeight(), 100u);
}

TEST_F(qvTextureImageTest, FailuresAreReportedToTheHostWithTheFileAndTheCause)
{
    const struct
    {
        const char* what;
        bool plain; // the first form, with type
        std::string file;
        TextureType type;
        unsigned minFilter;
        const char* message; // null: none; the file and the cause follow
        const char* cause;
    } kCases[] = {
        {"no image, first form", true, garbage, QV_TEXTURE_2D, 0, "Could not load file: ",
         "not decoded: its bytes are no PNG image"},
        {"no image, second form", false, garbage, QV_TEXTURE_NONE, GL_LINEAR, "Could not load file: ",
         "not decoded: its bytes are no PNG image"},
        {"type 0 makes no texture", true, image, QV_TEXTURE_NONE, 0, "Could not bind texture: ",
         "texture type 0 makes none"},
        {"a minification that is no filter", false, image, QV_TEXTURE_NONE, GL_REPEAT, nullptr,
         "its minification filter is no filter"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // Clears the messages of earlier cases so that each case counts only its own.
        m_messages.clear();
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        // GL_REPEAT passes isValidTextureParameter but is no minification filter, so the fourth
        // case fails without a message. In every case the file exists, so isFileFound stays true.
        const bool ok = c.plain ? texture->createImage(c.file, c.what, c.type)
                                : texture->createImage(c.file, c.what, GL_LINEAR, c.minFilter, GL_REPEAT, GL_MODULATE);
        EXPECT_FALSE(ok);
        EXPECT_EQ(texture->getTexture(), 0u);
        EXPECT_EQ(storage.find(c.what), nullptr);
        EXPECT_EQ(texture->getTextureLookUpName(), c.what);
        EXPECT_EQ(texture->getTextureFileName(), c.file);
        EXPECT_TRUE(texture->isFileFound());
        EXPECT_EQ(texture->getFailure(), c.cause);
        if (!c.message)
        {
            EXPECT_TRUE(messages().empty());
            continue;
        }
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].title, "qvTextureImage");
        // In the first case the text is the load prefix, then the garbage file's path, then the
        // cause in parentheses.
        EXPECT_EQ(messages()[0].text, c.message + c.file + " (" + c.cause + ")");
        EXPECT_EQ(messages()[0].kind, 14);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qvTextureImageTest, AFileNotFoundKeepsWhatItWasGiven)
{
    for (bool plain : {true, false})
    {
        SCOPED_TRACE(plain);
        qvRCPtr<qvTextureImage> texture(new qvTextureImage);
        // Neither form finds this relative path, so both fail without making a texture or posting
        // a host message.
        const bool ok = plain ? texture->createImage("textures/lost.png", "lost", QV_TEXTURE_2D)
                              : texture->createImage("textures/lost.png", "lost", GL_NEAREST, GL_NEAREST, GL_CLAMP,
                                                     GL_DECAL);
        EXPECT_FALSE(ok);
        EXPECT_EQ(texture->getTexture(), 0u);
        // What a save writes: the name as it was read, with its settings.
        EXPECT_EQ(texture->getTextureFileName(), "textures/lost.png");
        EXPECT_EQ(texture->getTextureLookUpName(), "lost");
        // Why, for whoever named it to tell.
        EXPECT_FALSE(texture->isFileFound());
        // The cause is the system's text for the missing file, after the words not found.
        EXPECT_EQ(texture->getFailure(), "not found: No such file or directory");
        if (!plain)
        {
            unsigned mag = 0, min = 0;
            texture->getFilterMode(mag, min);
            EXPECT_EQ(mag, unsigned(GL_NEAREST));
            EXPECT_EQ(texture->getWrapMode(), unsigned(GL_CLAMP));
            EXPECT_EQ(texture->getTexEnvironmentMode(), unsigned(GL_DECAL));
        }
        EXPECT_EQ(storage.find("lost"), nullptr);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(qvTextureImageTest, ALookUpNameStaysWithTheImageThatHasIt)
{
    const unsigned before = storage.getNumberOfImages();
    // Plain pointers with explicit ref and unref decide exactly when each image is destroyed.
    qvTextureImage* first = new qvTextureImage;
    first->ref();
    ASSERT_TRUE(first->createImage(image, "shared", QV_TEXTURE_2D));
    const unsigned firstTexture = first->getTexture();

    // A second image under the same name works but is not listed; its end
    // leaves the first one listed.
    qvTextureImage* second = new qvTextureImage;
    second->ref();
    ASSERT_TRUE(second->createImage(image, "shared", QV_TEXTURE_2D));
    // The second image gets its own texture, but the storage's count rises by one only.
    EXPECT_NE(second->getTexture(), firstTexture);
    EXPECT_EQ(storage.find("shared"), first);
    EXPECT_EQ(storage.getNumberOfImages(), before + 1);
    second->unref();
    EXPECT_EQ(storage.find("shared"), first);

    // Releasing the last reference to the listed image removes its entry and deletes its texture.
    first->unref();
    EXPECT_EQ(storage.find("shared"), nullptr);
    EXPECT_EQ(storage.getNumberOfImages(), before);
    EXPECT_FALSE(glIsTexture(firstTexture));
}

TEST_F(qvTextureImageTest, CreatingAgainLetsGoOfTheFirstTexture)
{
    qvRCPtr<qvTextureImage> texture(new qvTextureImage);
    ASSERT_TRUE(texture->createImage(image, "old", QV_TEXTURE_2D));
    const unsigned oldTexture = texture->getTexture();
    EXPECT_TRUE(glIsTexture(oldTexture));

    // A successful second create deletes the earlier texture and moves the listing from the old
    // name to the new one.
    ASSERT_TRUE(texture->createImage(image, "new", GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_MODULATE));
    EXPECT_FALSE(glIsTexture(oldTexture));
    EXPECT_EQ(storage.find("old"), nullptr);
    EXPECT_EQ(storage.find("new"), texture.get());

    // A failed second load leaves neither texture nor listing.
    const unsigned newTexture = texture->getTexture();
    EXPECT_FALSE(texture->createImage(garbage, "new", QV_TEXTURE_2D));
    EXPECT_FALSE(glIsTexture(newTexture));
    EXPECT_EQ(texture->getTexture(), 0u);
    EXPECT_EQ(storage.find("new"), nullptr);
}

TEST_F(qvTextureImageTest, TheStorageListsWithoutReplacing)
{
    qvRCPtr<qvTextureImage> a(new qvTextureImage);
    qvRCPtr<qvTextureImage> b(new qvTextureImage);
    // add refuses a name already listed and a null image, keeping the first entry. Removing a name
    // that is no longer listed does nothing.
    EXPECT_TRUE(storage.add("entry", a.get()));
    EXPECT_FALSE(storage.add("entry", b.get()));
    EXPECT_FALSE(storage.add("null", nullptr));
    EXPECT_EQ(storage.find("entry"), a.get());
    EXPECT_EQ(storage.find("null"), nullptr);
    storage.remove("entry");
    storage.remove("entry");
    EXPECT_EQ(storage.find("entry"), nullptr);
    // Both accessors reach the same singleton that the fixture holds.
    EXPECT_EQ(&qvSgSingletons::getTextureStorage(), &storage);
    EXPECT_EQ(qvTextureStorage::existing(), &storage);
}

TEST_F(qvTextureImageTest, StartUpPreparesTheImageLibraryForOpenGL)
{
    EXPECT_EQ(qvTextureStorage::existing(), &storage);
    // After start-up, DevIL's palette conversion and its OpenGL conversion are on, and ILUT
    // reports a maximum texture width of at least 512.
    EXPECT_TRUE(ilIsEnabled(IL_CONV_PAL));
    EXPECT_TRUE(ilutIsEnabled(ILUT_OPENGL_CONV));
    // The renderer started with the test's context current.
    EXPECT_TRUE(storage.bindRenderer());
    EXPECT_GE(ilutGetInteger(ILUT_MAXTEX_WIDTH), 512);
}
