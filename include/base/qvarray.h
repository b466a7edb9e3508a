#ifndef QVARRAY_H
#define QVARRAY_H

#include "base/qvassert.h"
#include "container/qvbasetypehandlingpolicy.h"
#include "container/qvcontainerdetail.h"
#include "math/qvvec2f.h"
#include "math/qvvec3f.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// Packed array of N-float tuples that is handed to OpenGL as a client array
// in one piece (vertices, normals, colours, texture coordinates). Positions
// count tuples, components count floats within a tuple. The array owns its
// float storage (made with new[]); copies own copies of the floats.
template <unsigned N, class T = float, class Policy = qvBaseTypeHandlingPolicy>
class qvArray
{
public:
    qvArray() : m_pValues(nullptr), m_nMaxNumberOfValues(0), m_nLastElement(-1) {}

    qvArray(const qvArray& other) : m_pValues(nullptr), m_nMaxNumberOfValues(0), m_nLastElement(-1)
    {
        copyFrom(other);
    }

    qvArray& operator=(const qvArray& other)
    {
        if (this == &other)
            return *this;
        clear();
        copyFrom(other);
        return *this;
    }

    virtual ~qvArray() { clear(); }

    void clear() { qvContainerDetail::releaseStorage(m_pValues, m_nMaxNumberOfValues, m_nLastElement); }

    // Discards the contents and makes room for nCount tuples (values
    // undefined); with bFull all of them count as in use.
    void init(unsigned nCount, bool bFull = false)
    {
        clear();
        m_pValues = nCount ? new T[static_cast<std::size_t>(N) * nCount] : nullptr;
        m_nMaxNumberOfValues = nCount;
        m_nLastElement = bFull ? static_cast<int>(nCount) - 1 : -1;
    }

    // Takes over pValues (made with new[]) of nLength floats: nLength / N
    // tuples, all in use. The array already held is kept as it is.
    void attach(T* pValues, unsigned nLength)
    {
        if (pValues != nullptr && pValues == m_pValues)
            return;
        clear();
        m_pValues = pValues;
        m_nMaxNumberOfValues = pValues ? nLength / N : 0;
        m_nLastElement = static_cast<int>(m_nMaxNumberOfValues) - 1;
    }

    // Sets the capacity to nCount tuples, keeping those that fit.
    void resize(unsigned nCount)
    {
        if (nCount == m_nMaxNumberOfValues)
            return;
        T* pValues = nCount ? new T[static_cast<std::size_t>(N) * nCount] : nullptr;
        unsigned nKept = nCount < m_nMaxNumberOfValues ? nCount : m_nMaxNumberOfValues;
        Policy::copy(m_pValues, pValues, N * nKept);
        delete[] m_pValues;
        m_pValues = pValues;
        m_nMaxNumberOfValues = nCount;
        // Tuples that no longer fit are no longer in use.
        if (m_nLastElement >= static_cast<int>(nCount))
            m_nLastElement = static_cast<int>(nCount) - 1;
    }

    // Appends the N floats at pValues; a full array grows by one tuple.
    void pushBack(const T* pValues)
    {
        if (static_cast<unsigned>(m_nLastElement + 1) >= m_nMaxNumberOfValues)
            resize(m_nMaxNumberOfValues + 1);
        ++m_nLastElement;
        std::memcpy(m_pValues + N * static_cast<unsigned>(m_nLastElement), pValues, sizeof(T) * N);
    }

    // Appends a tuple given as N separate values.
    template <class... Values, typename = std::enable_if_t<sizeof...(Values) == N && (std::is_arithmetic_v<Values> && ...)>>
    void pushBack(Values... values)
    {
        const T tuple[N] = {static_cast<T>(values)...};
        pushBack(tuple);
    }

    // Inserts the N floats at pValues as tuple nPos; a position past the
    // last tuple appends.
    void insert(const T* pValues, unsigned nPos)
    {
        if (nPos > static_cast<unsigned>(m_nLastElement) || isEmpty())
        {
            pushBack(pValues);
            return;
        }
        if (static_cast<unsigned>(m_nLastElement) + N >= m_nMaxNumberOfValues)
            resize(m_nMaxNumberOfValues + 1);
        T* pAt = m_pValues + N * nPos;
        std::memmove(pAt + N, pAt, sizeof(T) * N * (static_cast<unsigned>(m_nLastElement) - nPos + 1));
        std::memcpy(pAt, pValues, sizeof(T) * N);
        ++m_nLastElement;
    }

    // Appends / inserts a vector type laid out as N packed floats (qvVec2f,
    // qvVec3f), like the N floats above.
    template <class V, typename = std::enable_if_t<std::is_class_v<V>>>
    void pushBack(const V& vector)
    {
        T values[N];
        tupleOf(vector, values);
        pushBack(values);
    }

    template <class V, typename = std::enable_if_t<std::is_class_v<V>>>
    void insert(const V& vector, unsigned nPos)
    {
        T values[N];
        tupleOf(vector, values);
        insert(values, nPos);
    }

    // Component nComponent of tuple nPos; 0 when it lies outside the storage.
    T get(unsigned nPos, unsigned nComponent) const
    {
        check(nPos, nComponent);
        if (!inStorage(nPos, nComponent))
            return T();
        return m_pValues[N * nPos + nComponent];
    }

    // Stores value as component nComponent of tuple nPos when that lies
    // inside the storage; the number of tuples in use is not changed.
    void set(unsigned nPos, unsigned nComponent, T value)
    {
        check(nPos, nComponent);
        if (inStorage(nPos, nComponent))
            m_pValues[N * nPos + nComponent] = value;
    }

    T* getArray() { return m_pValues; }
    const T* getArray() const { return m_pValues; }
    unsigned getNumberOfElements() const { return static_cast<unsigned>(m_nLastElement + 1); }
    bool isNull() const { return m_pValues == nullptr || m_nMaxNumberOfValues == 0; }
    bool isEmpty() const { return m_nLastElement == -1 || isNull(); }

protected:
    // The N floats of a vector type laid out as N consecutive floats
    // (qvVec2f, qvVec3f), read without needing the type's definition here.
    template <class V>
    static void tupleOf(const V& vector, T* pValues)
    {
        static_assert(sizeof(V) == sizeof(T) * N && std::is_standard_layout_v<V>,
                      "the vector type must be N packed components");
        std::memcpy(pValues, static_cast<const void*>(&vector), sizeof(T) * N);
    }

    T* m_pValues;
    unsigned m_nMaxNumberOfValues;
    int m_nLastElement;

private:
    void copyFrom(const qvArray& other)
    {
        qvContainerDetail::copyStorage<Policy>(other.m_pValues, other.m_nMaxNumberOfValues, other.m_nLastElement, N,
                                               m_pValues, m_nMaxNumberOfValues, m_nLastElement);
    }

    bool inStorage(unsigned nPos, unsigned nComponent) const
    {
        return m_pValues != nullptr
            && std::uint64_t(N) * nPos + nComponent < std::uint64_t(N) * m_nMaxNumberOfValues;
    }

    // The checks use the arithmetic of the unsigned tuple indices.
    void check(unsigned nPos, unsigned nComponent) const
    {
        const unsigned n = N;
        const unsigned nLast = static_cast<unsigned>(m_nLastElement);
        if (!(n * nPos + nComponent < n * nLast + n))
            ::qvAssert::fail("n*nPos+nComponent < n*m_nLastElement+n", __FILE__, __LINE__);
        if (!(n * nPos + n - 1 < n * m_nMaxNumberOfValues))
            ::qvAssert::fail("n*nPos+n-1 < n*m_nMaxNumberOfValues", __FILE__, __LINE__);
    }
};

// Texture coordinates: an array of (s, t) pairs, filled from qvVec2f values.
class qvArray2f : public qvArray<2, float, qvBaseTypeHandlingPolicy>
{
public:
    typedef qvArray<2, float, qvBaseTypeHandlingPolicy> Base;

    qvArray2f() {}
    ~qvArray2f() override {}

    using Base::insert;
    using Base::pushBack;

    void pushBack(const qvVec2f& v) { Base::pushBack(v.x, v.y); }
    void insert(const qvVec2f& v, unsigned nPos)
    {
        const float values[2] = {v.x, v.y};
        Base::insert(values, nPos);
    }
};

// Vertices, normals and colours: an array of float triples, filled and read
// as qvVec3f values.
class qvArray3f : public qvArray<3, float, qvBaseTypeHandlingPolicy>
{
public:
    typedef qvArray<3, float, qvBaseTypeHandlingPolicy> Base;

    qvArray3f() {}
    ~qvArray3f() override {}

    using Base::get;
    using Base::insert;
    using Base::pushBack;
    using Base::set;

    void pushBack(const qvVec3f& v) { Base::pushBack(v.x, v.y, v.z); }
    void insert(const qvVec3f& v, unsigned nPos)
    {
        const float values[3] = {v.x, v.y, v.z};
        Base::insert(values, nPos);
    }

    // The tuple at nPos; the zero vector at or past the capacity.
    qvVec3f get(unsigned nPos) const { return get<qvVec3f>(nPos); }

    template <class V>
    V get(unsigned nPos) const
    {
        if (nPos >= m_nMaxNumberOfValues || m_pValues == nullptr)
            return V(0.0f, 0.0f, 0.0f);
        const float* p = m_pValues + 3 * nPos;
        return V(p[0], p[1], p[2]);
    }

    // Stores the three components of v as tuple nPos (each with its checks).
    void set(const qvVec3f& v, unsigned nPos) { set<qvVec3f>(v, nPos); }

    // Stores the three components of vector as tuple nPos.
    template <class V = qvVec3f, typename = std::enable_if_t<std::is_class_v<V>>>
    void set(const V& vector, unsigned nPos)
    {
        float values[3];
        tupleOf(vector, values);
        for (unsigned i = 0; i < 3; ++i)
            Base::set(nPos, i, values[i]);
    }

    template <class V = qvVec3f, typename = std::enable_if_t<std::is_class_v<V>>>
    void set(unsigned nPos, const V& vector)
    {
        set(vector, nPos);
    }
};

#endif
