#ifndef RAREDAVURIR01_SDI_H
#define RAREDAVURIR01_SDI_H
/*
 * libraredavurir01: finds devices on the local IPv4 networks by their
 * hardware (MAC) address and reports their current IPv4 and IPv6 addresses.
 *
 * A search is one cycle: SDI_startup, SDI_discoverMAC, the queries, then
 * SDI_shutdown. Every call returns SDI_OK (0) on success and one of the
 * error numbers below otherwise. The calls are safe to make from several
 * threads; they share one search state per process.
 *
 * The text queries use a two-step protocol: called with a null buffer and
 * length 0 they store the needed length (text length + 1) in *needed and
 * return SDI_OK; called again with a buffer of at least that length they
 * write the zero-terminated text.
 *
 * Environment: SDI_DISCOVERY_TIMEOUT_MS bounds the time SDI_discoverMAC
 * waits for answers (0 to 60000, default 3000).
 */
#include <stdint.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define SDI_EXPORT __attribute__((visibility("default")))
#else
/* The DLL's exports are listed in its module definition file. */
#define SDI_EXPORT
#endif

/* Error numbers. */
#define SDI_OK 0
/* A query or SDI_discoverMAC before SDI_startup or after SDI_shutdown. */
#define SDI_ERROR_NOT_STARTED 1
/* SDI_startup while a search is started already. */
#define SDI_ERROR_ALREADY_STARTED 2
/* A required pointer argument is null. */
#define SDI_ERROR_NULL_POINTER 3
/* A reserved argument is not 0. */
#define SDI_ERROR_INVALID_ARGUMENT 4
/* The hardware address text is not 12 hex digits, bare or separated by
   ':' or '-'. */
#define SDI_ERROR_BAD_HARDWARE_ADDRESS 5
/* The device index is negative or not below the number of devices found. */
#define SDI_ERROR_BAD_INDEX 6
/* The buffer is shorter than the needed length (stored in *needed). */
#define SDI_ERROR_BUFFER_TOO_SMALL 7
/* The kernel's neighbour tables could not be read. */
#define SDI_ERROR_NEIGHBOUR_TABLE 8
/* Memory ran out. */
#define SDI_ERROR_OUT_OF_MEMORY 9
/* An unexpected internal failure. */
#define SDI_ERROR_INTERNAL 10

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares a search. flags is reserved (callers pass 1). */
SDI_EXPORT int SDI_startup(int flags);

/* Searches the local networks for devices with the hardware address mac:
   12 hex digits in any case, bare ("0012ab34cd56") or with ':' or '-'
   between every pair. a, b and c are reserved and must be 0. Replaces the
   devices found by an earlier call. */
SDI_EXPORT int SDI_discoverMAC(const char* mac, int a, int b, int c);

/* Stores the number of devices found in *count. */
SDI_EXPORT int SDI_getNumDiscoveredDevices(uint32_t* count);

/* The dotted IPv4 address of device index ("0.0.0.0" when it has none),
   with the two-step protocol. */
SDI_EXPORT int SDI_getIPAddress(int index, char* buffer, uint32_t length, uint32_t* needed);

/* The IPv6 addresses of device index separated by single blanks (empty text
   when it has none), with the two-step protocol; *count receives their
   number. Global addresses come first; a link-local one carries its zone
   ("fe80::1%eth0"). */
SDI_EXPORT int SDI_getIPv6Addresses(int index, char* buffer, uint32_t length, uint32_t* count,
                                    uint32_t* needed);

/* Ends the search and forgets the devices found. flags is reserved (callers
   pass 1). */
SDI_EXPORT int SDI_shutdown(int flags);

#ifdef __cplusplus
}
#endif

#endif /* RAREDAVURIR01_SDI_H */
