#ifndef QVMATRIXINVERSION_H
#define QVMATRIXINVERSION_H

#include <cmath>

// Gauss-Jordan inversion with scaled partial pivoting, shared by the 3x3 and
// 4x4 matrices. It works on the storage array (a(i, j) at i * N + j), which
// also inverts a column-major matrix correctly. It works on a copy and writes
// the result back only on success, so a singular matrix is left as it was.
template <int N>
bool qvInvertMatrix(float* pMatrix)
{
    float a[N * N];
    for (int i = 0; i < N * N; ++i)
        a[i] = pMatrix[i];
    int pivotRow[N];

    for (int k = 0; k < N; ++k)
    {
        int pivot = k;
        float best = 0.0f;
        for (int i = k; i < N; ++i)
        {
            float sum = 0.0f;
            for (int j = k; j < N; ++j)
                sum += std::fabs(a[i * N + j]);
            // A row of zeros has no usable ratio (0 / 0); it never pivots.
            const float ratio = sum > 0.0f ? std::fabs(a[i * N + k]) / sum : 0.0f;
            if (ratio > best)
            {
                best = ratio;
                pivot = i;
            }
        }
        if (!(best > 1.1920929e-7f))
            return false;

        pivotRow[k] = pivot;
        if (pivot != k)
        {
            for (int j = 0; j < N; ++j)
            {
                const float t = a[k * N + j];
                a[k * N + j] = a[pivot * N + j];
                a[pivot * N + j] = t;
            }
        }

        const float p = a[k * N + k];
        for (int j = 0; j < N; ++j)
        {
            if (j == k)
                continue;
            a[k * N + j] = -a[k * N + j] / p;
            for (int i = 0; i < N; ++i)
            {
                if (i != k)
                    a[i * N + j] = a[i * N + k] * a[k * N + j] + a[i * N + j];
            }
        }
        for (int i = 0; i < N; ++i)
            a[i * N + k] = a[i * N + k] / p;
        a[k * N + k] = 1.0f / p;
    }

    for (int k = N - 2; k >= 0; --k)
    {
        const int c = pivotRow[k];
        if (c == k)
            continue;
        for (int i = 0; i < N; ++i)
        {
            const float t = a[i * N + k];
            a[i * N + k] = a[i * N + c];
            a[i * N + c] = t;
        }
    }

    for (int i = 0; i < N * N; ++i)
        pMatrix[i] = a[i];
    return true;
}

#endif
