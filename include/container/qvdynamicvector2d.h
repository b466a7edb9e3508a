#ifndef QVDYNAMICVECTOR2D_H
#define QVDYNAMICVECTOR2D_H

#include "container/qvdynamicvector.h"

// A vector of rows, each a qvDynamicVector of T (an animator's state rows, a
// vertex container's index arrays, one row per face set). All rows are
// always in use, so the number of rows is the outer capacity. The object
// owns its rows.
template <class T>
class qvDynamicVector2D
{
public:
    typedef qvDynamicVector<T, qvBaseTypeHandlingPolicy> Row;

    qvDynamicVector2D() {}

    void clear() { m_Vectors.clear(); }

    // Sets the number of rows; kept rows keep their contents, new ones are empty.
    void resize(unsigned nRows) { m_Vectors.resize(nRows, true); }

    unsigned getNumberOfVectors() const { return m_Vectors.getVectorSize(); }

    Row& operator[](unsigned nRow) { return m_Vectors[nRow]; }
    const Row& operator[](unsigned nRow) const { return m_Vectors[nRow]; }

    // nRows rows of nSize elements, each value.
    void init(unsigned nRows, unsigned nSize, const T& value)
    {
        resize(nRows);
        for (unsigned i = 0; i < nRows; ++i)
            m_Vectors[i].init(nSize, value);
    }

    // Sizes row nIndex (adding rows up to it) to nSize elements, all in use.
    Row& initVector(unsigned nIndex, unsigned nSize)
    {
        if (getNumberOfVectors() < nIndex + 1)
            resize(nIndex + 1);
        Row& row = m_Vectors[nIndex];
        row.resize(nSize, true);
        return row;
    }

    // Row and position of value; the last row that holds it wins. Both are
    // -1 when no row holds it.
    void find(const T& value, int& nRow, int& nPos) const
    {
        nRow = -1;
        nPos = -1;
        for (unsigned i = 0; i < m_Vectors.getNumberOfElements(); ++i)
        {
            int nFound = m_Vectors[i].find(value);
            if (nFound >= 0)
            {
                nRow = static_cast<int>(i);
                nPos = nFound;
            }
        }
    }

private:
    qvDynamicVector<Row, qvClassTypeHandlingPolicy> m_Vectors;
};

#endif
