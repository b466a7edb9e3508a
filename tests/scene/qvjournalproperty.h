#ifndef QVJOURNALPROPERTY_H
#define QVJOURNALPROPERTY_H

#include "scene/qvrenderproperty.h"

#include <string>
#include <vector>

// A render property of the tests' own and of any object type: it logs each
// apply and restore into a shared journal and tells when it dies.
class qvJournalProperty : public qvRenderProperty
{
public:
    qvJournalProperty(qvObjectType type, const std::string& label, std::vector<std::string>* journal = nullptr,
        bool* destroyed = nullptr)
        : m_strLabel(label), m_pJournal(journal), m_pDestroyed(destroyed)
    {
        setObjectType(type);
    }

    void apply(qvRenderAction*) override { log("apply " + m_strLabel); }
    void restore(qvRenderAction*) override { log("restore " + m_strLabel); }

protected:
    ~qvJournalProperty() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

private:
    void log(const std::string& entry)
    {
        if (m_pJournal)
            m_pJournal->push_back(entry);
    }

    std::string m_strLabel;
    std::vector<std::string>* m_pJournal;
    bool* m_pDestroyed;
};

#endif
