#ifndef QVBENCHSIDES_H
#define QVBENCHSIDES_H

#include <benchmark/benchmark.h>

// What the benchmarks that time the library beside a bare library share.

// Times make() once per iteration; destroys what it made with drop() outside
// the timing, so that no side pays for a teardown that another skips. Stops
// with the error text when make() fails.
template <class Make, class Drop>
void timeSide(benchmark::State& state, Make make, Drop drop, const char* failure)
{
    for (auto _ : state)
    {
        const bool made = make();
        state.PauseTiming();
        if (!made)
        {
            state.SkipWithError(failure);
            break;
        }
        drop();
        state.ResumeTiming();
    }
}

#endif
