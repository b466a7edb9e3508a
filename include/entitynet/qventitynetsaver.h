#ifndef QVENTITYNETSAVER_H
#define QVENTITYNETSAVER_H

#include <string>

class qvEntityNet;

// Writes an entity network into its two side files: the entity-network file
// (an XML document of the entity tree, each entity naming its draw item by
// assembly identifier) and the shape scene that holds the draw items, which
// it writes through the scene storage. Made for one use by its caller (a
// scene saver); not registered with the storage. It owns nothing: the scene
// it makes for the shape file is destroyed before save returns, however it
// returns.
class qvEntityNetSaver
{
public:
    qvEntityNetSaver();
    virtual ~qvEntityNetSaver();

    qvEntityNetSaver(const qvEntityNetSaver&) = delete;
    qvEntityNetSaver& operator=(const qvEntityNetSaver&) = delete;

    // Writes the shape file (named after the network file when the network
    // has no shape file yet) and the network file, and records both names in
    // the network. False, with a message to the host, for an empty network
    // or file name; false also when either file cannot be written.
    virtual bool save(qvEntityNet& net, const std::string& file);
};

#endif
