#ifndef CORVANEPCCOMPIO_H
#define CORVANEPCCOMPIO_H
/*
 * libcorvanepccompio (corvanepccompio.dll on Windows): one bulk channel per
 * process to a printer on USB, loaded by name at run time. Five entry
 * points, callable in any order and from any thread; none lets an exception
 * out. The boolean results are 1 (done) and 0 (refused or failed).
 *
 * OpenBulk        claims the channel and opens the port ("USB001", a device
 *                 path, or HOST:PORT of the simulator build); 0 when the
 *                 port is null, cannot be opened, or a channel is open.
 * WriteBulk       writes all *count bytes, waiting at most 15 s in all while
 *                 the printer is not ready; *count receives the number
 *                 written, and the result is 1 when that is all of them.
 * BytesAvailable  the bytes that can be read now without waiting, at most
 *                 one bulk packet (2048 bytes); 0 when none or closed.
 * ReadBulk        copies up to *count of them; *count receives the number
 *                 copied.
 * CloseBulk       closes the channel and drops what is buffered; harmless
 *                 when closed.
 */
#include <stdint.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define CORVANEPCCOMPIO_EXPORT __attribute__((visibility("default")))
#else
/* The DLL's exports are listed in its module definition file. */
#define CORVANEPCCOMPIO_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

CORVANEPCCOMPIO_EXPORT int OpenBulk(const char* port);
CORVANEPCCOMPIO_EXPORT int WriteBulk(const unsigned char* data, uint32_t* count);
CORVANEPCCOMPIO_EXPORT uint32_t BytesAvailable(void);
CORVANEPCCOMPIO_EXPORT int ReadBulk(unsigned char* buffer, uint32_t* count);
CORVANEPCCOMPIO_EXPORT int CloseBulk(void);

#ifdef __cplusplus
}
#endif

#endif /* CORVANEPCCOMPIO_H */
