/* A stand-in for a game build, as far as the import check looks at one: a tiny Windows program
 * without a C runtime. It prints "fake game started", then, built with CALL_MISSING, calls
 * FindNextFileNameW, a function Debian's Wine 8 does not have (the loader binds it to a stub
 * that stops the program); otherwise it exits with status 0. Sleep comes through an API set,
 * as a real game's imports of the C runtime and the core functions do. */
typedef void* HANDLE;
typedef int BOOL;
typedef unsigned long DWORD;
typedef __WCHAR_TYPE__ wchar_t;

__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* data, DWORD size,
                                               DWORD* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
#ifdef CALL_MISSING
__declspec(dllimport) BOOL __stdcall FindNextFileNameW(HANDLE find, DWORD* length, wchar_t* name);
#endif

static void say(const char* text, DWORD size) {
    DWORD written = 0;
    WriteFile(GetStdHandle((DWORD)-11), text, size, &written, 0);
}

void start(void) {
    static const char started[] = "fake game started\r\n";
    say(started, sizeof started - 1);
    Sleep(0);
#ifdef CALL_MISSING
    DWORD length = 0;
    wchar_t name[260];
    FindNextFileNameW(0, &length, name);
    static const char after[] = "fake game went past the missing function\r\n";
    say(after, sizeof after - 1);
#endif
    ExitProcess(0);
}
