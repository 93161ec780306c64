// Every line the broker prints, in one table. Lines marked "always" are
// printed whatever `verbose` says; the others only under "-VERBOSE".
#pragma once

namespace leafviewsv::texts {

// Start and pipe.
inline constexpr char kCreatePipeBegin[] = "CreateNamedPipe(%s) - {\n";
// Closes the line kCreatePipeBegin opened, with the same pipe name in %s.
inline constexpr char kCreatePipeEnd[] = "CreateNamedPipe(%s) - }\n";
// The %s after the name takes the error text, not a number, unlike the GLE= lines below.
inline constexpr char kCreatePipeFailed[] = "CreateNamedPipe(%s) Failed: %s\n";   // always
inline constexpr char kMutexFailed[] = "CreateMutex(%s) Failed: %s\n";             // always
inline constexpr char kClientDisconnected[] = "InstanceThread: client disconnected.\n";
// GLE takes the error code as an int (%d); kWriteFailed below takes the same.
inline constexpr char kReadFailed[] = "InstanceThread ReadFile failed, GLE=%d.\n";
inline constexpr char kWriteFailed[] = "InstanceThread WriteFile failed, GLE=%d.\n";
// %u expects an unsigned value, the refused client's user id.
inline constexpr char kClientRefused[] = "InstanceThread: client of user %u refused.\n";
inline constexpr char kClientSilent[] = "InstanceThread: client sent nothing in time, dropped.\n";
inline constexpr char kBodyStalled[] = "InstanceThread: client's body stopped coming, cut.\n";
inline constexpr char kClientOutOfTime[] = "InstanceThread: client took too long over its request, cut.\n";
// A request is echoed after "<" and its reply after ">", each on a line of its own.
inline constexpr char kRequest[] = "<%s\n";
inline constexpr char kReply[] = ">%s\n";

// Bodies.
inline constexpr char kVerifyArgs[] = "- nServiceID=%ld nPDFLen=%ld\n";
// Every %ld here and below expects a long, so 32-bit arguments must be widened before they are
// passed.
inline constexpr char kShowInfoArgs[] = "- nVerifyStat=%ld nPDFLen=%ld\n";
inline constexpr char kBodyRead[] = ".";
inline constexpr char kTotalRead[] = "\n- nTotalRead=%ld\n";
// Gives both the announced length and the count of bytes that came, so a short body can be told
// from an overlong one.
inline constexpr char kBodyRefused[] = "- body refused: nPDFLen=%ld, %ld bytes read\n";
inline constexpr char kBodyNotDeciphered[] = "- body could not be deciphered\n";

// Time-stamp libraries.
inline constexpr char kFileNotFound[] = "File Not Found(\"%s\") (Error=%d)\n";           // always
inline constexpr char kLoadLibraryFailed[] = "LoadLibrary(\"%s\") Failed(Error=%d)\n";
inline constexpr char kGetProcAddressFailed[] = "GetProcAddress(\"%s\") Failed(Error=%d)\n";
inline constexpr char kLoadFailed[] = "LoadTimeStampLibs() Failed\n";

// Actions.
inline constexpr char kInstallBegin[] = "InstallTimeStampCert(%d) - {\n";
// The tab-indented lines fall between an action's "- {" line and kActionEnd.
inline constexpr char kIsInStore[] = "\t  IsRootCertificateInStore()->%d\n";
inline constexpr char kAddToStore[] = "\t  AddRootCertificateToStore()->%d\n";
inline constexpr char kVerifyBegin[] = "VerifySign(%d) - {\n";
inline constexpr char kOpenMemory[] = "\t  PDFDocOpenMemory()->%d\n";
inline constexpr char kVerifyTimeStamp[] = "\t  PDFVerifyTimeStampEx()->%d\n";
inline constexpr char kVerifyFileBegin[] = "VerifySignFile(%s) - {\n";
inline constexpr char kMemAllocError[] = "Mem Alloc Error\n";                            // always
inline constexpr char kFileReadError[] = "File Read Error\n";                            // always
inline constexpr char kShowInfoBegin[] = "ShowInfoMem(%d) - {\n";
// Closes each action's "- {" line with the action's result in %d.
inline constexpr char kActionEnd[] = "} ->%d\n";

}  // namespace leafviewsv::texts
