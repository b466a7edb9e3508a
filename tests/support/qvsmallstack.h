#ifndef QVSMALLSTACK_H
#define QVSMALLSTACK_H

#include <pthread.h>

// Runs work on a thread with a stack of 256 KiB and waits for it; false
// when no such thread could be started. Work that recursed with the depth
// of a scene or an entity tree overflows that stack.
template <class Work>
bool runOnSmallStack(Work work)
{
    struct Call
    {
        static void* run(void* pWork)
        {
            (*static_cast<Work*>(pWork))();
            return nullptr;
        }
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &Call::run, &work) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

#endif
