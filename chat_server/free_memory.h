#pragma once

// Hands memory that the program has freed back to the system. The C library keeps freed heap
// pages for later use, so without this a server that held thousands of clients keeps their
// memory after they leave. Does nothing where the C library offers no way to do it.
void returnFreeMemoryToSystem();
