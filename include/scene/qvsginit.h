#ifndef QVSGINIT_H
#define QVSGINIT_H

class qvSGInterface;

// Starts the library: installs the host interface (a qvNullSGInterface when
// null is given; the library owns whichever it installs), creates the
// singletons, registers the file readers and writers, fills the light-number
// pool and starts the thread pool. Call it with the host's OpenGL context
// current: the image library binds to it.
void initSceneGraph(qvSGInterface* pInterface);

// Shuts the library down: frees the cameras' font, empties the scene list
// without deleting the roots, deletes the installed interface and stops the
// thread pool. The singletons live until the library is unloaded.
void finishSceneGraph();

#endif
