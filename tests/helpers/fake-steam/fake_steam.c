/* A stand-in for Windows Steam and its installer, as far as Vantry relies on them, built as a
 * tiny Windows program without a C runtime so that it runs in the real engine.
 * - With "/S" (the installer's silent mode) it installs itself as
 *   C:\Program Files (x86)\Steam\steam.exe and exits.
 * - Otherwise it plays the client: prints one line and keeps running until it is ended. */
typedef void* HANDLE;
typedef int BOOL;
typedef unsigned long DWORD;
typedef __WCHAR_TYPE__ wchar_t;

__declspec(dllimport) wchar_t* __stdcall GetCommandLineW(void);
__declspec(dllimport) DWORD __stdcall GetModuleFileNameW(void* module, wchar_t* name, DWORD size);
__declspec(dllimport) BOOL __stdcall CreateDirectoryW(const wchar_t* path, void* security);
__declspec(dllimport) BOOL __stdcall CopyFileW(const wchar_t* from, const wchar_t* to, BOOL failIfExists);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* data, DWORD size,
                                               DWORD* written, void* overlapped);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
__declspec(dllimport) void __stdcall ExitProcess(unsigned status);

static int silentInstall(const wchar_t* line) {
    for (; *line; ++line)
        if (line[0] == ' ' && line[1] == '/' && line[2] == 'S' && (line[3] == 0 || line[3] == ' '))
            return 1;
    return 0;
}

static void print(const char* text) {
    DWORD length = 0, written = 0;
    while (text[length]) ++length;
    WriteFile(GetStdHandle((DWORD)-11), text, length, &written, 0);
}

void start(void) {
    if (silentInstall(GetCommandLineW())) {
        wchar_t self[1024];
        if (!GetModuleFileNameW(0, self, 1024)) ExitProcess(2);
        CreateDirectoryW(L"C:\\Program Files (x86)", 0);
        CreateDirectoryW(L"C:\\Program Files (x86)\\Steam", 0);
        ExitProcess(CopyFileW(self, L"C:\\Program Files (x86)\\Steam\\steam.exe", 0) ? 0 : 3);
    }
    print("fake steam client running\r\n");
    for (;;) Sleep(1000);
}
