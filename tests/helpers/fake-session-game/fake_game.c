/* A stand-in for the game, as far as Vantry follows it, built like the stand-in Steam (a tiny
 * Windows program without a C runtime) and started by it on "-applaunch". It rewrites its log,
 * %USERPROFILE%\Documents\My Games\Age of Empires IV\warnings.log, at its start, as the game
 * does, with a first line that holds its start time, then behaves as a file
 * "fake-game-mode.txt" next to it says, in words separated by spaces:
 *   clean          three loading steps a second apart, the quit line, exits 0
 *   crash K        K loading steps a second apart, then exits 3 without the quit line
 *   hang MS        one loading step, silent for MS milliseconds, exits 1 without the quit line
 *   modal          the graphics driver check's step, then silent until it is ended, as a game
 *                  waiting behind a dialog
 *   desync         two steps, a "SyncError_<time>.txt" beside the log, the quit line, exits 0
 *   slow MS N      N steps MS milliseconds apart, the quit line, exits 0
 * Without the file it behaves as "clean". */
typedef void* HANDLE;
typedef int BOOL;
typedef unsigned long DWORD;
typedef unsigned short WORD;
typedef __WCHAR_TYPE__ wchar_t;

typedef struct {
    WORD year, month, dayOfWeek, day, hour, minute, second, milliseconds;
} SYSTEMTIME;

__declspec(dllimport) DWORD __stdcall GetModuleFileNameW(void* module, wchar_t* name, DWORD size);
__declspec(dllimport) BOOL __stdcall CreateDirectoryW(const wchar_t* path, void* security);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* data, DWORD size,
                                               DWORD* written, void* overlapped);
__declspec(dllimport) BOOL
    __stdcall ReadFile(HANDLE file, void* data, DWORD size, DWORD* read, void* overlapped);
__declspec(dllimport) HANDLE
    __stdcall CreateFileW(const wchar_t* path, DWORD access, DWORD share, void* security,
                          DWORD disposition, DWORD flags, HANDLE model);
__declspec(dllimport) BOOL __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) DWORD
    __stdcall GetEnvironmentVariableW(const wchar_t* name, wchar_t* value, DWORD size);
__declspec(dllimport) void __stdcall GetLocalTime(SYSTEMTIME* time);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
__declspec(dllimport) void __stdcall ExitProcess(unsigned status);

#define GENERIC_READ 0x80000000ul
#define GENERIC_WRITE 0x40000000ul
#define FILE_APPEND_DATA 0x4ul
#define SHARE_ALL 0x7ul
#define CREATE_ALWAYS 2ul
#define OPEN_EXISTING 3ul
#define OPEN_ALWAYS 4ul
#define INVALID_HANDLE ((HANDLE)(long long)-1)

static wchar_t folder[1024]; /* the log's folder, with its trailing backslash */
static wchar_t path[1100];
static char modeText[256];
static char line[256];

static const wchar_t* join(const wchar_t* first, const wchar_t* second) {
    unsigned n = 0;
    for (; *first && n < 1099; ++first)
        path[n++] = *first;
    for (; *second && n < 1099; ++second)
        path[n++] = *second;
    path[n] = 0;
    return path;
}

static unsigned appendText(char* text, unsigned at, const char* more) {
    while (*more && at < 250)
        text[at++] = *more++;
    return at;
}

static unsigned appendNumber(char* text, unsigned at, unsigned long number, unsigned width) {
    char digits[24];
    unsigned n = 0;
    do {
        digits[n++] = (char)('0' + number % 10);
        number /= 10;
    } while (number || n < width);
    while (n)
        text[at++] = digits[--n];
    return at;
}

/* "12:00:01.123 " for now. */
static unsigned stamp(char* text) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    unsigned n = appendNumber(text, 0, now.hour, 2);
    text[n++] = ':';
    n = appendNumber(text, n, now.minute, 2);
    text[n++] = ':';
    n = appendNumber(text, n, now.second, 2);
    text[n++] = '.';
    n = appendNumber(text, n, now.milliseconds, 3);
    text[n++] = ' ';
    return n;
}

static void logLine(const char* message, const char* step) {
    unsigned n = stamp(line);
    n = appendText(line, n, message);
    if (step) {
        n = appendText(line, n, step);
        n = appendText(line, n, "]");
    }
    n = appendText(line, n, "\r\n");
    const HANDLE log = CreateFileW(join(folder, L"warnings.log"), FILE_APPEND_DATA, SHARE_ALL, 0,
                                   OPEN_ALWAYS, 0, 0);
    if (log == INVALID_HANDLE) return;
    DWORD written = 0;
    WriteFile(log, line, n, &written, 0);
    CloseHandle(log);
}

static void step(const char* name) {
    logLine("Loading step: [", name);
}

static void quit(unsigned status) {
    logLine("Application shutdown complete", 0);
    logLine("Options saved", 0);
    ExitProcess(status);
}

static int same(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

static unsigned long number(const char* text, unsigned long otherwise) {
    if (!text || *text < '0' || *text > '9') return otherwise;
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + (unsigned long)(*text - '0');
    return value;
}

static void sleepForever(void) {
    for (;;)
        Sleep(1000);
}

static const char* const stepNames[] = {"Graphics driver check", "Shaders", "Main menu", "Match",
                                        "Step"};

void start(void) {
    /* The mode file, next to this program. */
    static wchar_t self[1024];
    const unsigned size = GetModuleFileNameW(0, self, 1024);
    if (!size || size >= 1024) ExitProcess(2);
    unsigned end = size;
    while (end && self[end - 1] != '\\')
        --end;
    self[end] = 0;
    const HANDLE modeFile = CreateFileW(join(self, L"fake-game-mode.txt"), GENERIC_READ, SHARE_ALL,
                                        0, OPEN_EXISTING, 0, 0);
    if (modeFile != INVALID_HANDLE) {
        DWORD read = 0;
        ReadFile(modeFile, modeText, sizeof modeText - 1, &read, 0);
        CloseHandle(modeFile);
        modeText[read] = 0;
    }
    const char* words[3] = {"clean", 0, 0};
    unsigned count = 0;
    for (char* c = modeText; *c && count < 3; ++c) {
        if ((unsigned char)*c <= ' ') continue;
        words[count++] = c;
        while ((unsigned char)*c > ' ')
            ++c;
        if (!*c) break;
        *c = 0;
    }

    /* The log's folder, made as the game makes it, and the log rewritten. */
    const unsigned base = GetEnvironmentVariableW(L"USERPROFILE", folder, 900);
    if (!base || base >= 900) ExitProcess(2);
    const wchar_t* const levels[] = {L"\\Documents", L"\\My Games", L"\\Age of Empires IV", L"\\"};
    unsigned n = base;
    for (unsigned i = 0; i < 4; ++i) {
        for (const wchar_t* c = levels[i]; *c; ++c)
            folder[n++] = *c;
        folder[n] = 0;
        if (i < 3) CreateDirectoryW(folder, 0);
    }
    const HANDLE log = CreateFileW(join(folder, L"warnings.log"), GENERIC_WRITE, SHARE_ALL, 0,
                                   CREATE_ALWAYS, 0, 0);
    if (log == INVALID_HANDLE) ExitProcess(2);
    CloseHandle(log);
    logLine("Log started", 0);

    if (same(words[0], "crash")) {
        const unsigned long steps = number(words[1], 2);
        for (unsigned long i = 0; i < steps; ++i) {
            step(stepNames[i < 4 ? i : 4]);
            Sleep(1000);
        }
        ExitProcess(3);
    }
    if (same(words[0], "hang")) {
        step("Shaders");
        Sleep((DWORD)number(words[1], 10000));
        ExitProcess(1);
    }
    if (same(words[0], "modal")) {
        step("Graphics driver check");
        sleepForever();
    }
    if (same(words[0], "desync")) {
        step("Main menu");
        Sleep(1000);
        step("Match");
        Sleep(1000);
        wchar_t name[64];
        SYSTEMTIME now;
        GetLocalTime(&now);
        const wchar_t* start = L"SyncError_";
        unsigned k = 0;
        for (; *start; ++start)
            name[k++] = *start;
        char digits[16];
        const unsigned at = appendNumber(
            digits, 0,
            (unsigned long)now.minute * 100000ul + now.second * 1000ul + now.milliseconds, 7);
        for (unsigned i = 0; i < at; ++i)
            name[k++] = (wchar_t)digits[i];
        for (const wchar_t* c = L".txt"; *c; ++c)
            name[k++] = *c;
        name[k] = 0;
        const HANDLE error =
            CreateFileW(join(folder, name), GENERIC_WRITE, SHARE_ALL, 0, CREATE_ALWAYS, 0, 0);
        if (error != INVALID_HANDLE) {
            DWORD written = 0;
            WriteFile(error, "checksum mismatch\r\n", 19, &written, 0);
            CloseHandle(error);
        }
        Sleep(1000);
        quit(0);
    }
    if (same(words[0], "slow")) {
        const DWORD interval = (DWORD)number(words[1], 30000);
        const unsigned long steps = number(words[2], 4);
        for (unsigned long i = 0; i < steps; ++i) {
            step(stepNames[i < 4 ? i : 4]);
            Sleep(interval);
        }
        quit(0);
    }
    for (unsigned i = 0; i < 3; ++i) {
        step(stepNames[i]);
        Sleep(1000);
    }
    quit(0);
}
