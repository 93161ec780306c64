/* A PKCS#11 library for tests: SoftHSM2 underneath, with the PIN lock-out
 * of a hardware token on top. SoftHSM2 counts wrong PINs but never locks;
 * real tokens lock after a few, and then refuse every login
 * (CKR_PIN_LOCKED) and report CKF_USER_PIN_LOCKED. Here the third wrong PIN
 * in a row locks the token for as long as the library stays loaded.
 * TEST_TOKEN_TARGET names the library underneath (default SoftHSM2's).
 * TEST_TOKEN_SLOTS shapes the slot list as tokens that show only what they
 * hold: "initialised" leaves out SoftHSM2's free slot, "none" shows no slot
 * (a token whose driver loads but that is not plugged in).
 * TEST_TOKEN_REFUSE_LABEL names a label whose objects the token refuses to
 * make (CKR_DEVICE_MEMORY, as a full token answers), so that a write of
 * several objects can be made to fail part way. */
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <p11-kit/pkcs11.h>

#define LOCK_AFTER 3

static void* g_target;
static CK_FUNCTION_LIST* g_inner;
static CK_FUNCTION_LIST g_outer;
static int g_wrong_in_a_row;

static CK_RV Login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR* pin, CK_ULONG length) {
  CK_RV rv;
  if (user == CKU_USER && g_wrong_in_a_row >= LOCK_AFTER) return CKR_PIN_LOCKED;
  rv = g_inner->C_Login(session, user, pin, length);
  if (user == CKU_USER) {
    if (rv == CKR_PIN_INCORRECT) ++g_wrong_in_a_row;
    else if (rv == CKR_OK) g_wrong_in_a_row = 0;
  }
  return rv;
}

static CK_RV GetSlotList(CK_BBOOL present, CK_SLOT_ID* list, CK_ULONG* count) {
  const char* shape = getenv("TEST_TOKEN_SLOTS");
  CK_SLOT_ID all[64];
  CK_ULONG n = 64, kept = 0, i;
  CK_RV rv;
  if (!shape || !*shape) return g_inner->C_GetSlotList(present, list, count);
  if (!count) return CKR_ARGUMENTS_BAD;
  if (strcmp(shape, "none") != 0) {
    rv = g_inner->C_GetSlotList(present, all, &n);
    if (rv != CKR_OK) return rv;
    for (i = 0; i < n; ++i) {
      CK_TOKEN_INFO info;
      if (g_inner->C_GetTokenInfo(all[i], &info) == CKR_OK && (info.flags & CKF_TOKEN_INITIALIZED)) all[kept++] = all[i];
    }
  }
  if (list) {
    if (*count < kept) {
      *count = kept;
      return CKR_BUFFER_TOO_SMALL;
    }
    memcpy(list, all, kept * sizeof *list);
  }
  *count = kept;
  return CKR_OK;
}

static CK_RV GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
  CK_RV rv = g_inner->C_GetTokenInfo(slot, info);
  if (rv == CKR_OK && g_wrong_in_a_row >= LOCK_AFTER) info->flags |= CKF_USER_PIN_LOCKED;
  return rv;
}

static CK_RV CreateObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR attributes, CK_ULONG count,
                          CK_OBJECT_HANDLE_PTR object) {
  const char* refused = getenv("TEST_TOKEN_REFUSE_LABEL");
  CK_ULONG i;
  if (refused && *refused && attributes) {
    for (i = 0; i < count; ++i) {
      if (attributes[i].type == CKA_LABEL && attributes[i].pValue && attributes[i].ulValueLen == strlen(refused) &&
          memcmp(attributes[i].pValue, refused, attributes[i].ulValueLen) == 0)
        return CKR_DEVICE_MEMORY;
    }
  }
  return g_inner->C_CreateObject(session, attributes, count, object);
}

__attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list) {
  if (!list) return CKR_ARGUMENTS_BAD;
  if (!g_inner) {
    const char* target = getenv("TEST_TOKEN_TARGET");
    CK_C_GetFunctionList get;
    if (!target || !*target) target = "/usr/lib/softhsm/libsofthsm2.so";
    g_target = dlopen(target, RTLD_NOW | RTLD_LOCAL);
    if (!g_target) return CKR_GENERAL_ERROR;
    get = (CK_C_GetFunctionList)dlsym(g_target, "C_GetFunctionList");
    if (!get || get(&g_inner) != CKR_OK) return CKR_GENERAL_ERROR;
    memcpy(&g_outer, g_inner, sizeof g_outer);
    g_outer.C_Login = Login;
    g_outer.C_GetTokenInfo = GetTokenInfo;
    g_outer.C_GetSlotList = GetSlotList;
    g_outer.C_CreateObject = CreateObject;
    g_outer.C_GetFunctionList = C_GetFunctionList;
  }
  *list = &g_outer;
  return CKR_OK;
}

__attribute__((destructor)) static void Unload(void) {
  if (g_target) dlclose(g_target);
}
