/*
 * Stores a view port rectangle, unset at -1 until first set, and loads it into OpenGL along with
 * an identity projection matrix.
 */
#include "render/qvviewport.h"

#include <GL/gl.h>

#include <algorithm>

qvViewPort::qvViewPort() : m_nX(-1), m_nY(-1), m_nWidth(-1), m_nHeight(-1)
{
}

qvViewPort::~qvViewPort() = default;

void qvViewPort::setViewPort(int x, int y, int width, int height)
{
    m_nX = std::max(x, 0);
    m_nY = std::max(y, 0);
    // Sides of at least 1 keep getAspectRatio from dividing by zero; e.g. a width of 0 becomes 1.
    m_nWidth = std::max(width, 1);
    m_nHeight = std::max(height, 1);
}

void qvViewPort::getViewPort(int& x, int& y, int& width, int& height) const
{
    x = m_nX;
    y = m_nY;
    width = m_nWidth;
    height = m_nHeight;
}

double qvViewPort::getAspectRatio() const
{
    // Unset sides give -1 / -1 = 1.
    return double(m_nWidth) / double(m_nHeight);
}

void qvViewPort::renderViewPort() const
{
    glViewport(m_nX, m_nY, m_nWidth, m_nHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}
