/* A JACK library whose client open never returns, as libjack's does behind the lock of its shared database that a
   client killed while it started left held. Found first on LD_LIBRARY_PATH, it stands in for libjack.so.0. */

#include <unistd.h>

void* jack_client_open(const char* name, int options, int* status, ...)
{
    (void)name;
    (void)options;
    (void)status;
    for (;;)
        pause();
}
