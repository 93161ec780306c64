/* The validation client of libTrustline.so: ask a validation server whether
 * a certificate is valid, or register one with it.
 *
 * A handle from CVA_Initialize holds host, port and service id; each request
 * opens its own connection. Every function returns 0 on success, 2000 for a
 * null handle or argument (or a message buffer that is too small), and
 * otherwise the code of the failed step or the server's result code. After a
 * failure CVA_GetGeneralErrorMsg and CVA_GetDetailErrorMsg give the texts
 * (code page 949, not terminated). Nothing is handed out that the caller
 * must free. A handle is used by one thread at a time.
 *
 * `CVA_Initialize`, `CVA_Verify`, `CVA_RegisterCert` and the rest ask a
 * validation server over TCP. Each request (name lookup, both connect
 * attempts, sending and receiving) ends within `TRUSTLINE_CVA_IO_TIMEOUT`
 * seconds (default 30), however slowly a server trickles its bytes. A
 * server answer that cannot be parsed is left in
 * `./wrongRoamingMessage.txt` (mode 0600) in the caller's working folder.
 * The tests run a scripted loopback server,
 * `build/<preset>/bin/cva_test_peer`.
 */
#ifndef TRUSTLINE_CVACLIENT_H
#define TRUSTLINE_CVACLIENT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CVA_HANDLE;

int CVA_Initialize(CVA_HANDLE* handle, const char* host, int port, const char* serviceId);
int CVA_Release(CVA_HANDLE handle);
int CVA_Verify(CVA_HANDLE handle, const char* data, const unsigned char* certificate, int certificateLength);
int CVA_RegisterCert(CVA_HANDLE handle, const unsigned char* certificate, int certificateLength);
/* *length: in, the buffer's size; out, the message length. */
int CVA_GetGeneralErrorMsg(CVA_HANDLE handle, char* buffer, int* length);
int CVA_GetDetailErrorMsg(CVA_HANDLE handle, char* buffer, int* length);
int CVA_FreeItem(void** item);

#ifdef __cplusplus
}
#endif

#endif
