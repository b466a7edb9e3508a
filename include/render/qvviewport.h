#ifndef QVVIEWPORT_H
#define QVVIEWPORT_H

// The host's drawing rectangle in window pixels. The render action owns one;
// the camera takes its aspect ratio for the projection and its corner for
// the axis cross. The host applies the rectangle to OpenGL itself.
class qvViewPort
{
public:
    qvViewPort();
    virtual ~qvViewPort();

    // x and y are raised to at least 0, width and height to at least 1.
    void setViewPort(int x, int y, int width, int height);
    void getViewPort(int& x, int& y, int& width, int& height) const;
    // Width divided by height (1 for a view port never set).
    double getAspectRatio() const;
    // glViewport with the rectangle, then an identity projection matrix,
    // which stays the current matrix mode.
    void renderViewPort() const;

private:
    int m_nX;
    int m_nY;
    int m_nWidth;
    int m_nHeight;
};

#endif
