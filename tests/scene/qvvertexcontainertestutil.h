#ifndef QVVERTEXCONTAINERTESTUTIL_H
#define QVVERTEXCONTAINERTESTUTIL_H

#include "math/qvvec3f.h"
#include "scene/qvvertexcontainer.h"

#include <vector>

typedef std::vector<std::vector<unsigned>> qvIndexRows;

// Fills a container as a loader does: the vertices appended, then one row per
// face set sized with initVector and written slot by slot.
inline void qvFillContainer(qvVertexContainer* vc, const std::vector<qvVec3f>& vertices, const qvIndexRows& rows)
{
    vc->initVertexArray(unsigned(vertices.size()), false);
    for (const qvVec3f& v : vertices)
        vc->m_pVertexArray->pushBack(v);
    vc->initIndexArray(unsigned(rows.size()));
    for (unsigned r = 0; r < rows.size(); ++r)
    {
        qvDynamicVector<unsigned>& row = vc->m_IndexArrays.initVector(r, unsigned(rows[r].size()));
        for (unsigned i = 0; i < rows[r].size(); ++i)
            row[i] = rows[r][i];
    }
}

#endif
