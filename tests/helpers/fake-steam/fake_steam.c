/* A stand-in for Windows Steam and its installer, as far as Vantry relies on them, built as a
 * tiny Windows program without a C runtime so that it runs in the real engine.
 * - With "/S" (the installer's silent mode) it installs itself as
 *   C:\Program Files (x86)\Steam\steam.exe and exits.
 * - Otherwise it plays the client: prints one line and keeps running until it is ended.
 *   A file "fake-steam-mode.txt" next to it makes the client behave like Steam in trouble; its
 *   first line is one of these words:
 *     healthy            a short update in logs\bootstrap_log.txt, then the browser helper,
 *                        which stays
 *     slow-update        the same, but the update writes a progress line every 2 s for 24 s
 *     helper-crash-loop  the update, then a browser helper that exits after 2 s, started
 *                        again and again
 *     no-helper          the update completes, no browser helper ever starts
 *     client-exits       the client exits 2 s after its start, as a client that fails in its
 *                        own start-up does
 *     update-stops       a few progress lines, then nothing and no helper
 *   An optional second line "cured-by REMEDY" names what makes it behave as "healthy": a word
 *   beginning with "-" is a switch on the client's command line; "htmlcache" is Steam's browser
 *   cache folder (%LOCALAPPDATA%\Steam\htmlcache) being one the client made: the client makes
 *   it when it is missing, as Steam's browser does, and marks it; any other cache (one from
 *   before, say) holds the fault until it is cleared.
 *   With "-applaunch" it also starts the game: the program whose path, relative to its folder
 *   ("steamapps\common\<installFolder>\<executable>"), a file "fake-steam-game.txt" next to it
 *   holds, in the game's folder.
 *   The browser helper is a copy of this program, bin\cef\cef.win7x64\steamwebhelper.exe, run
 *   with "--fake-steam-helper" (stays) or "--fake-steam-helper-crash" (exits after 2 s).
 *   Every client start writes "fake-steam-environment.txt" next to it: "launch" when it was
 *   asked to launch a game (-applaunch) or "library", then the name of each optimization
 *   variable it got, one a line: what the game it starts would get. */
typedef void* HANDLE;
typedef int BOOL;
typedef unsigned long DWORD;
typedef unsigned short WORD;
typedef __WCHAR_TYPE__ wchar_t;

typedef struct {
    WORD year, month, dayOfWeek, day, hour, minute, second, milliseconds;
} SYSTEMTIME;

typedef struct {
    DWORD size;
    wchar_t *reserved, *desktop, *title;
    DWORD x, y, width, height, columns, rows, fill, flags;
    WORD showWindow, reserved2;
    void* reserved3;
    HANDLE input, output, error;
} STARTUPINFOW;

typedef struct {
    HANDLE process, thread;
    DWORD processId, threadId;
} PROCESS_INFORMATION;

__declspec(dllimport) wchar_t* __stdcall GetCommandLineW(void);
__declspec(dllimport) DWORD __stdcall GetModuleFileNameW(void* module, wchar_t* name, DWORD size);
__declspec(dllimport) BOOL __stdcall CreateDirectoryW(const wchar_t* path, void* security);
__declspec(dllimport) BOOL
    __stdcall CopyFileW(const wchar_t* from, const wchar_t* to, BOOL failIfExists);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* data, DWORD size,
                                               DWORD* written, void* overlapped);
__declspec(dllimport) BOOL
    __stdcall ReadFile(HANDLE file, void* data, DWORD size, DWORD* read, void* overlapped);
__declspec(dllimport) HANDLE
    __stdcall CreateFileW(const wchar_t* path, DWORD access, DWORD share, void* security,
                          DWORD disposition, DWORD flags, HANDLE model);
__declspec(dllimport) BOOL __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) DWORD __stdcall GetFileAttributesW(const wchar_t* path);
__declspec(dllimport) DWORD
    __stdcall GetEnvironmentVariableW(const wchar_t* name, wchar_t* value, DWORD size);
__declspec(dllimport) void __stdcall GetLocalTime(SYSTEMTIME* time);
__declspec(dllimport) BOOL
    __stdcall CreateProcessW(const wchar_t* application, wchar_t* line, void* processSecurity,
                             void* threadSecurity, BOOL inherit, DWORD flags, void* environment,
                             const wchar_t* folder, STARTUPINFOW* startup,
                             PROCESS_INFORMATION* information);
__declspec(dllimport) DWORD __stdcall WaitForSingleObject(HANDLE handle, DWORD milliseconds);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
__declspec(dllimport) void __stdcall ExitProcess(unsigned status);

#define GENERIC_READ 0x80000000ul
#define GENERIC_WRITE 0x40000000ul
#define FILE_APPEND_DATA 0x4ul
#define SHARE_ALL 0x7ul
#define OPEN_EXISTING 3ul
#define OPEN_ALWAYS 4ul
#define CREATE_ALWAYS 2ul
#define INVALID_HANDLE ((HANDLE)(long long)-1)
#define NO_FILE 0xFFFFFFFFul
#define FOREVER 0xFFFFFFFFul

enum Mode { plain, healthy, slowUpdate, helperCrashLoop, noHelper, clientExits, updateStops };

static const char* const modeNames[] = {
    "", "healthy", "slow-update", "helper-crash-loop", "no-helper", "client-exits", "update-stops"};

/* Long paths are out of reach: Steam's folder lies a few levels below a data root. */
static wchar_t folder[1024]; /* this program's folder, with its trailing backslash */
static wchar_t self[1024];
static wchar_t path[1024];
static wchar_t helperLine[1200];
static char modeText[512];
static char line[128];

static unsigned length(const wchar_t* text) {
    unsigned n = 0;
    while (text[n])
        ++n;
    return n;
}

/* Sets `path` to `first` followed by `second`. */
static const wchar_t* join(const wchar_t* first, const wchar_t* second) {
    unsigned n = 0;
    for (; *first && n < 1023; ++first)
        path[n++] = *first;
    for (; *second && n < 1023; ++second)
        path[n++] = *second;
    path[n] = 0;
    return path;
}

static int same(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

static int switchGiven(const wchar_t* commandLine, const char* name) {
    for (; *commandLine; ++commandLine) {
        if (commandLine[0] != ' ') continue;
        unsigned i = 0;
        while (name[i] && commandLine[1 + i] == (wchar_t)name[i])
            ++i;
        if (!name[i] && (commandLine[1 + i] == 0 || commandLine[1 + i] == ' ')) return 1;
    }
    return 0;
}

static void write(HANDLE file, const char* text) {
    DWORD n = 0, written = 0;
    while (text[n])
        ++n;
    WriteFile(file, text, n, &written, 0);
}

static void print(const char* text) {
    write(GetStdHandle((DWORD)-11), text);
}

/* Appends `number` to `text` at `at`, with "," between groups of three digits as Steam does in
 * English; at least `width` digits. Returns the new end. */
static unsigned appendNumber(char* text, unsigned at, unsigned long number, unsigned width,
                             int grouped) {
    char digits[24];
    unsigned n = 0;
    do {
        digits[n++] = (char)('0' + number % 10);
        number /= 10;
    } while (number || n < width);
    while (n) {
        text[at++] = digits[--n];
        if (grouped && n && n % 3 == 0) text[at++] = ',';
    }
    return at;
}

static unsigned appendText(char* text, unsigned at, const char* more) {
    while (*more)
        text[at++] = *more++;
    return at;
}

/* Appends one line to Steam's update log, "[2025-03-11 14:44:21] " before it. */
static void logLine(const char* message, unsigned long received, unsigned long total) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    unsigned n = appendText(line, 0, "[");
    n = appendNumber(line, n, now.year, 4, 0);
    line[n++] = '-';
    n = appendNumber(line, n, now.month, 2, 0);
    line[n++] = '-';
    n = appendNumber(line, n, now.day, 2, 0);
    line[n++] = ' ';
    n = appendNumber(line, n, now.hour, 2, 0);
    line[n++] = ':';
    n = appendNumber(line, n, now.minute, 2, 0);
    line[n++] = ':';
    n = appendNumber(line, n, now.second, 2, 0);
    n = appendText(line, n, "] ");
    n = appendText(line, n, message);
    if (total) {
        n = appendText(line, n, " (");
        n = appendNumber(line, n, received, 1, 1);
        n = appendText(line, n, " of ");
        n = appendNumber(line, n, total, 1, 1);
        n = appendText(line, n, " KB)...");
    }
    n = appendText(line, n, "\r\n");
    line[n] = 0;

    CreateDirectoryW(join(folder, L"logs"), 0);
    const HANDLE log = CreateFileW(join(folder, L"logs\\bootstrap_log.txt"), FILE_APPEND_DATA,
                                   SHARE_ALL, 0, OPEN_ALWAYS, 0, 0);
    if (log == INVALID_HANDLE) return;
    write(log, line);
    CloseHandle(log);
}

/* Writes `steps` progress lines, `interval` ms apart; the last one reaches the total when
 * `complete`, followed by Steam's closing lines. */
static void update(unsigned steps, DWORD interval, int complete) {
    const unsigned long total = 494168;
    for (unsigned step = 1; step <= steps; ++step) {
        const unsigned long received =
            complete && step == steps ? total : total / 10 * step / (steps + 1) * 10 + 16;
        logLine("Downloading update", received, total);
        Sleep(interval);
    }
    if (!complete) return;
    logLine("Download complete.", 0, 0);
    logLine("Update complete, launching Steam...", 0, 0);
}

/* Starts the browser helper and returns its process, or 0. */
static HANDLE startHelper(int crashing) {
    static const wchar_t* const levels[] = {L"bin", L"bin\\cef", L"bin\\cef\\cef.win7x64"};
    for (unsigned i = 0; i < 3; ++i)
        CreateDirectoryW(join(folder, levels[i]), 0);
    join(folder, L"bin\\cef\\cef.win7x64\\steamwebhelper.exe");
    CopyFileW(self, path, 0);

    const wchar_t* parts[] = {L"\"", path, L"\" ",
                              crashing ? L"--fake-steam-helper-crash" : L"--fake-steam-helper"};
    unsigned n = 0;
    for (unsigned i = 0; i < 4; ++i)
        for (const wchar_t* c = parts[i]; *c && n < 1199; ++c)
            helperLine[n++] = *c;
    helperLine[n] = 0;

    STARTUPINFOW startup;
    PROCESS_INFORMATION started;
    char* bytes = (char*)&startup;
    for (unsigned i = 0; i < sizeof startup; ++i)
        bytes[i] = 0;
    startup.size = sizeof startup;
    if (!CreateProcessW(path, helperLine, 0, 0, 0, 0, 0, folder, &startup, &started)) return 0;
    CloseHandle(started.thread);
    return started.process;
}

/* Reads the mode file: the mode, and in `remedy` what cures it (empty when nothing does). */
static enum Mode readMode(const char** remedy) {
    *remedy = "";
    const HANDLE file = CreateFileW(join(folder, L"fake-steam-mode.txt"), GENERIC_READ, SHARE_ALL,
                                    0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE) return plain;
    DWORD size = 0;
    ReadFile(file, modeText, sizeof modeText - 1, &size, 0);
    CloseHandle(file);
    modeText[size] = 0;

    /* Words end at any control character or space. */
    char* words[3] = {0, 0, 0};
    unsigned count = 0;
    for (char* c = modeText; *c && count < 3; ++c) {
        if ((unsigned char)*c <= ' ') continue;
        words[count++] = c;
        while ((unsigned char)*c > ' ')
            ++c;
        if (!*c) break;
        *c = 0;
    }
    if (count == 3 && same(words[1], "cured-by")) *remedy = words[2];
    for (unsigned mode = healthy; mode <= updateStops; ++mode)
        if (same(words[0], modeNames[mode])) return (enum Mode)mode;
    return plain;
}

/* What the game started by this client would get of Vantry's optimizations. */
static void recordEnvironment(const wchar_t* commandLine) {
    static const wchar_t* const names[] = {L"HARBEN_SOFTFAULT_GAME", L"HARBEN_CODE_CACHE_GAME",
                                           L"HARBEN_SIDECAR_PATH"};
    static const char* const lines[] = {"HARBEN_SOFTFAULT_GAME\r\n", "HARBEN_CODE_CACHE_GAME\r\n",
                                        "HARBEN_SIDECAR_PATH\r\n"};
    const HANDLE file = CreateFileW(join(folder, L"fake-steam-environment.txt"), GENERIC_WRITE,
                                    SHARE_ALL, 0, CREATE_ALWAYS, 0, 0);
    if (file == INVALID_HANDLE) return;
    write(file, switchGiven(commandLine, "-applaunch") ? "launch\r\n" : "library\r\n");
    static wchar_t value[1024];
    for (unsigned i = 0; i < 3; ++i)
        if (GetEnvironmentVariableW(names[i], value, 1024)) write(file, lines[i]);
    CloseHandle(file);
}

/* Starts the game "fake-steam-game.txt" names, as Steam does on "-applaunch". */
static void launchGame(void) {
    static wchar_t game[1024], gameFolder[1024], gameLine[1100];
    const HANDLE file = CreateFileW(join(folder, L"fake-steam-game.txt"), GENERIC_READ, SHARE_ALL,
                                    0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE) return;
    DWORD size = 0;
    ReadFile(file, modeText, sizeof modeText - 1, &size, 0);
    CloseHandle(file);
    modeText[size] = 0;
    unsigned n = 0;
    for (const wchar_t* c = folder; *c && n < 1000; ++c)
        game[n++] = *c;
    for (const char* c = modeText; (unsigned char)*c >= ' ' && n < 1000; ++c)
        game[n++] = (wchar_t)*c;
    game[n] = 0;
    unsigned end = n;
    while (end && game[end - 1] != '\\')
        --end;
    for (unsigned i = 0; i < end; ++i)
        gameFolder[i] = game[i];
    gameFolder[end] = 0;
    unsigned k = 0;
    gameLine[k++] = '"';
    for (unsigned i = 0; i < n; ++i)
        gameLine[k++] = game[i];
    gameLine[k++] = '"';
    gameLine[k] = 0;

    STARTUPINFOW startup;
    PROCESS_INFORMATION started;
    char* bytes = (char*)&startup;
    for (unsigned i = 0; i < sizeof startup; ++i)
        bytes[i] = 0;
    startup.size = sizeof startup;
    if (!CreateProcessW(game, gameLine, 0, 0, 0, 0, 0, gameFolder, &startup, &started)) return;
    CloseHandle(started.thread);
    CloseHandle(started.process);
}

static void sleepForever(void) {
    for (;;)
        Sleep(1000);
}

void start(void) {
    const wchar_t* commandLine = GetCommandLineW();
    if (switchGiven(commandLine, "/S")) {
        if (!GetModuleFileNameW(0, self, 1024)) ExitProcess(2);
        CreateDirectoryW(L"C:\\Program Files (x86)", 0);
        CreateDirectoryW(L"C:\\Program Files (x86)\\Steam", 0);
        ExitProcess(CopyFileW(self, L"C:\\Program Files (x86)\\Steam\\steam.exe", 0) ? 0 : 3);
    }
    if (switchGiven(commandLine, "--fake-steam-helper")) sleepForever();
    if (switchGiven(commandLine, "--fake-steam-helper-crash")) {
        Sleep(2000);
        ExitProcess(1);
    }

    print("fake steam client running\r\n");
    const unsigned n = GetModuleFileNameW(0, self, 1024);
    if (!n || n >= 1024) sleepForever();
    unsigned end = length(self);
    while (end && self[end - 1] != '\\')
        --end;
    for (unsigned i = 0; i < end; ++i)
        folder[i] = self[i];
    folder[end] = 0;

    recordEnvironment(commandLine);
    if (switchGiven(commandLine, "-applaunch")) launchGame();
    const char* remedy;
    enum Mode mode = readMode(&remedy);
    if (mode == plain) sleepForever();

    /* Steam's browser cache: one this program made is sound, any other one holds the fault. */
    static wchar_t cache[1024];
    const unsigned base = GetEnvironmentVariableW(L"LOCALAPPDATA", cache, 900);
    int soundCache = 0;
    if (base && base < 900) {
        const wchar_t* rest = L"\\Steam\\htmlcache";
        unsigned i = base;
        for (; *rest; ++rest) {
            if (*rest == '\\') {
                cache[i] = 0;
                CreateDirectoryW(cache, 0);
            }
            cache[i++] = *rest;
        }
        cache[i] = 0;
        const BOOL made = CreateDirectoryW(cache, 0);
        for (const wchar_t* mark = L"\\made-by-fake-steam"; *mark; ++mark)
            cache[i++] = *mark;
        cache[i] = 0;
        if (made) CloseHandle(CreateFileW(cache, GENERIC_WRITE, SHARE_ALL, 0, OPEN_ALWAYS, 0, 0));
        soundCache = GetFileAttributesW(cache) != NO_FILE;
    }
    const int cured = remedy[0] == '-' ? switchGiven(commandLine, remedy)
                                       : same(remedy, "htmlcache") && soundCache;
    if (cured) mode = healthy;
    print("fake steam mode: ");
    print(modeNames[mode]);
    print(cured ? " (cured)\r\n" : "\r\n");

    switch (mode) {
    case clientExits:
        Sleep(2000);
        ExitProcess(0);
    case updateStops:
        update(3, 500, 0);
        sleepForever();
    case noHelper:
        update(3, 500, 1);
        sleepForever();
    case helperCrashLoop:
        update(3, 500, 1);
        for (;;) {
            const HANDLE helper = startHelper(1);
            if (!helper) ExitProcess(4);
            WaitForSingleObject(helper, FOREVER);
            CloseHandle(helper);
        }
    case slowUpdate:
        update(12, 2000, 1);
        break;
    default:
        update(3, 500, 1);
        break;
    }
    startHelper(0);
    sleepForever();
}
