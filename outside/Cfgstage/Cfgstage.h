/* The configuration initialiser (libCfgstage.so): where the crypto core's
 * configuration file lives, made with an empty settings section when it is
 * missing (mode 0600, its owner's alone), so that QXInit always finds one.
 *
 * InitConfig(name): with name null or "", the file is $VXTCORE_CONFIG when
 * that is set, else "C:\Program Files\NVL\VXTCore.conf"; any other name is
 * the file's path. All of them are paths of the machine that the platform's
 * path layer maps. Returns the file's path in the machine's own form
 * ("C:\...", what QXInit takes), NUL-terminated, in a buffer of the library
 * that stays valid until the calling thread's next call; "" when the file
 * neither exists nor can be made. */
#ifndef CFGSTAGE_H
#define CFGSTAGE_H

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BUNDLE_EXPORT
#define BUNDLE_EXPORT
#endif

BUNDLE_EXPORT const char* InitConfig(const char* name);

#ifdef __cplusplus
}
#endif

#endif /* CFGSTAGE_H */
