#ifndef QVENTITYNET_H
#define QVENTITYNET_H

#include <string>
#include <typeinfo>

class qvEntityNode;
class qvRenderAction;

// The entities of one scene (players, enemies, weapons, ammunition) with
// their automatic controllers and the names of the files they were read from.
// Every scene root creates and owns one. Entities come later: for now the
// network is always empty, so its frame steps do nothing and its queries find
// nothing.
class qvEntityNet
{
public:
    qvEntityNet();
    virtual ~qvEntityNet();

    qvEntityNet(const qvEntityNet&) = delete;
    qvEntityNet& operator=(const qvEntityNet&) = delete;

    void doRender(qvRenderAction* action);
    void processAI(float dt);
    void animate(float dt);

    void removeAllEntities();
    // True when the network holds no entity.
    bool empty() const;

    // An entity whose dynamic type is exactly type, or null.
    qvEntityNode* getFirstEntityByType(const std::type_info& type) const;

    const std::string& getNetFileName() const { return m_strNetFileName; }
    void setNetFileName(const std::string& name) { m_strNetFileName = name; }
    const std::string& getShapeFileName() const { return m_strShapeFileName; }
    void setShapeFileName(const std::string& name) { m_strShapeFileName = name; }

private:
    std::string m_strNetFileName;
    std::string m_strShapeFileName;
};

#endif
