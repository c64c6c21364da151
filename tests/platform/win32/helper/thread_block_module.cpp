// Opened at run time as the GL driver is, so that each thread's block of this
// is dynamic TLS that ld.so allocates with malloc.
__thread char threadBlock[48];

extern "C" char* TouchThreadBlock()
{
    threadBlock[0] = 1;
    return threadBlock;
}
