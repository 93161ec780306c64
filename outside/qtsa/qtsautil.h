/*
 * qtsautil.dll: the time-stamp root certificates, numbered as in the
 * [RootCertificates] settings (qtsa.h), in the user's root store.
 */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define QTSAU_ADDED 1
#define QTSAU_IN_STORE 2700
#define QTSAU_NOT_IN_STORE 2701
#define QTSAU_UNKNOWN_CERT 2702  /* no readable certificate has that number */
#define QTSAU_STORE_FAILED 2703  /* the store folder cannot be written */

/* QTSAU_IN_STORE or QTSAU_NOT_IN_STORE, or an error. */
BUNDLE_EXPORT int QTSAUIsRootCertificateInStore(int n);
/* QTSAU_ADDED (also when it was there already), or an error. */
BUNDLE_EXPORT int QTSAUAddRootCertificateToStore(int n);
/* 1 when removed, QTSAU_NOT_IN_STORE when it was not there, or an error. */
BUNDLE_EXPORT int QTSAUDeleteRootCertificateFromStore(int n);

#ifdef __cplusplus
}
#endif
