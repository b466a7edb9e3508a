#ifndef QVPARAMETRICFACTORY_H
#define QVPARAMETRICFACTORY_H

#include <map>

// A factory of products made by identifier from one creation parameter: a
// map from identifier to creator, filled by Register and read by
// CreateObject. The error policy (a template of the identifier and the
// product, as Loki's factory error policies are) decides what an unknown
// identifier does through its OnUnknownType. The caller owns what is made.
template <class AbstractProduct, class Parameter, class IdentifierType, class ProductCreator,
          template <class, class> class FactoryErrorPolicy>
class qvParametricFactory : public FactoryErrorPolicy<IdentifierType, AbstractProduct>
{
public:
    virtual ~qvParametricFactory() = default;

    // False when the identifier is registered already: its first creator stays.
    bool Register(const IdentifierType& id, ProductCreator creator)
    {
        return m_Creators.insert(typename CreatorMap::value_type(id, creator)).second;
    }

    // False when the identifier was not registered.
    bool Unregister(const IdentifierType& id) { return m_Creators.erase(id) != 0; }

    bool IsRegistered(const IdentifierType& id) const { return m_Creators.find(id) != m_Creators.end(); }

    AbstractProduct* CreateObject(const IdentifierType& id, const Parameter& parameter)
    {
        const typename CreatorMap::const_iterator found = m_Creators.find(id);
        if (found == m_Creators.end())
            return this->OnUnknownType(id);
        return (found->second)(parameter);
    }

private:
    typedef std::map<IdentifierType, ProductCreator> CreatorMap;
    CreatorMap m_Creators;
};

#endif
