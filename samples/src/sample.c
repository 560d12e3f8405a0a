/* The sample image that Morvane ships: a small 32-bit DLL whose directories all hold something
 * to look at. Exports (named, with gaps in the ordinals and one without a name), imports from
 * three DLLs, base relocations from the absolute addresses below, two TLS callbacks, and the
 * resources of sample.rc. The functions do little; the image is what matters. */

#include <windows.h>

/* Absolute addresses in initialised data: each needs a base relocation. */
static const char *const greetings[] = {"Hello", "你好", "Hallo", "こんにちは"};
static volatile LONG tlsEvents;

static void NTAPI SampleTlsFirst(PVOID module, DWORD reason, PVOID reserved) {
  (void)module;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) InterlockedIncrement(&tlsEvents);
}

static void NTAPI SampleTlsSecond(PVOID module, DWORD reason, PVOID reserved) {
  (void)module;
  (void)reserved;
  if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&tlsEvents);
}

/* The run-time's TLS support collects the callbacks between .CRT$XLA and .CRT$XLZ into the
 * array that the TLS directory's AddressOfCallBacks points to. */
extern const IMAGE_TLS_DIRECTORY _tls_used;
const void *const sampleTlsDirectory = &_tls_used;
__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK sampleTlsFirst = SampleTlsFirst;
__attribute__((section(".CRT$XLC"), used)) const PIMAGE_TLS_CALLBACK sampleTlsSecond = SampleTlsSecond;

int __stdcall SampleAdd(int a, int b) { return a + b; }

int __stdcall SampleMultiply(int a, int b) { return a * b; }

/* A table of code addresses: relocated as well. */
static int(__stdcall *const operations[])(int, int) = {SampleAdd, SampleMultiply};

DWORD __stdcall SampleVersion(void) { return 0x00010000; }

const char *__stdcall SampleGreeting(unsigned language) {
  return greetings[language % (sizeof greetings / sizeof greetings[0])];
}

DWORD __stdcall SampleChecksum(const char *text) {
  DWORD sum = 0;
  int length = lstrlenA(text);
  for (int i = 0; i < length; ++i) sum = sum * 31 + (unsigned char)text[i];
  return sum ^ GetTickCount();
}

int __stdcall SampleShow(HWND owner) {
  char text[64];
  lstrcpynA(text, greetings[0], sizeof text);
  CharUpperA(text);
  return MessageBoxA(owner, text, "Morvane sample", MB_OK);
}

int __stdcall SampleApply(unsigned operation, int a, int b) {
  return operations[operation % (sizeof operations / sizeof operations[0])](a, b);
}

LONG __stdcall SampleTlsEvents(void) { return tlsEvents; }

/* Exported by ordinal only. */
void __stdcall SampleHidden(void) { OutputDebugStringA("sample: hidden export called"); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
