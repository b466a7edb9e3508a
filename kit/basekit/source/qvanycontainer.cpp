#include "qvanycontainer.h"

qvAnyContainer::AnyImpl::AnyImpl() : m_pValue(nullptr), m_pDeleter(nullptr)
{
}

qvAnyContainer::AnyImpl::~AnyImpl()
{
    // A null value was never owned; the deleter would only report it.
    if (m_pDeleter && m_pValue)
        m_pDeleter(m_pValue);
}

qvAnyContainer::qvAnyContainer(const qvAnyContainer& other) : m_pImpl(other.m_pImpl)
{
    if (m_pImpl)
        m_pImpl->ref();
}

qvAnyContainer& qvAnyContainer::operator=(const qvAnyContainer& other)
{
    // Reference the new value before letting go of the old one: both may be
    // the same holder.
    AnyImpl* pImpl = other.m_pImpl;
    if (pImpl)
        pImpl->ref();
    clear();
    m_pImpl = pImpl;
    return *this;
}

qvAnyContainer::~qvAnyContainer()
{
    clear();
}

void qvAnyContainer::clear()
{
    if (m_pImpl)
    {
        AnyImpl* pImpl = m_pImpl;
        m_pImpl = nullptr;
        pImpl->unref();
    }
}
