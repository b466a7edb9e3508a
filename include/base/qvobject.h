#ifndef QVOBJECT_H
#define QVOBJECT_H

#include "base/qvclassid.h"
#include "qvrcdata.h"

#include <string>

// Base of every scene-graph object: a reference count, an identity and a
// name. Objects die through unref(), never through delete.
class qvObject : public qvRCData, public qvClassID
{
public:
    qvObject();

    static qvObjectType getClassType() { return QV_OBJECT; }

    const std::string& getName() const { return m_strName; }
    void setName(const std::string& name) { m_strName = name; }

protected:
    ~qvObject() override;

private:
    std::string m_strName;
};

#endif
