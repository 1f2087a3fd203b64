// What a report keeps of the user's folders: each input against the text that leaves the Mac.
#include "Core/HomeRedaction.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

// A mismatch does not stop the loop, so one run shows every input that fails for this home.
void expectAll(const std::filesystem::path& home, std::initializer_list<Case> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(hollisk::redactHome(c.input, home), c.expected) << "input: " << c.input;
}

} // namespace

// The home is replaced only where a path both starts and ends there. A slash, a quote or a closing
// bracket may follow it, but a letter, a hyphen or an underscore makes it another folder. A dot
// depends on what comes next: "/home/u." at the end of a sentence becomes "~.", while
// "/home/u.bak/x" stays. Of the doubled slash in "//home/u" only the second belongs to the match,
// which leaves "/~".
TEST(HomeRedaction, ThePosixHomeOnlyAsAWholePath) {
    expectAll("/home/u",
              {
                  {"/home/u", "~"},
                  {"/home/u/Games/aoe4", "~/Games/aoe4"},
                  {"Data location: /home/u/.local/share/Hollisk",
                   "Data location: ~/.local/share/Hollisk"},
                  {"HOME=/home/u PATH=/usr/bin:/home/u/bin", "HOME=~ PATH=/usr/bin:~/bin"},
                  {"'/home/u' \"/home/u\" (/home/u)", "'~' \"~\" (~)"},
                  {"Logs: /home/u.", "Logs: ~."},
                  {"file:///home/u/a //home/u", "file://~/a /~"},
                  {"/home/u /home/u", "~ ~"},
                  // Other folders that merely share its beginning or end.
                  {"/home/uX", "/home/uX"},
                  {"/home/u.bak/x /home/u-old /home/u_2 /home/ué",
                   "/home/u.bak/x /home/u-old /home/u_2 /home/ué"},
                  {"/x/home/u/file", "/x/home/u/file"},
                  {"./home/u relative/home/u", "./home/u relative/home/u"},
                  {"/HOME/U/file", "/HOME/U/file"}, // a POSIX path is not Wine's: case counts
                  {"", ""},
              });
}

TEST(HomeRedaction, WinesSpellingsOfTheHome) {
    expectAll("/home/u",
              {
                  {R"(Z:\home\u\Documents)", R"(Z:~\Documents)"},
                  {"Z:/home/u/Documents", "Z:~/Documents"},
                  {R"(z:\HOME\U)", "z:~"},
                  {R"(Z:/home\u/x)", "Z:~/x"},
                  {R"("Z:\\home\\u\\Games")", R"("Z:~\\Games")"},
                  {R"(path=Z:\home\u;Z:\home\u\bin)", R"(path=Z:~;Z:~\bin)"},
                  {R"(Z:\home\uX Z:\home\u.bak)", R"(Z:\home\uX Z:\home\u.bak)"},
                  {R"(XZ:\home\u Z:\x\home\u)", R"(XZ:\home\u Z:\x\home\u)"},
                  {R"(Y:\home\u)", R"(Y:\home\u)"},
                  // Windows' long-path and NT spellings, and Wine's for a path on no drive.
                  {R"(\\?\Z:\home\u\x.dll)", R"(\\?\Z:~\x.dll)"},
                  {R"(\??\Z:\home\u)", R"(\??\Z:~)"},
                  {R"("\\??\\Z:\\home\\u")", R"("\\??\\Z:~")"},
                  {"//?/Z:/home/u/x", "//?/Z:~/x"},
                  {R"(\\?\unix\home\u\x)", R"(\\?\unix~\x)"},
                  {R"(\\?\C:\users\alice\x)", R"(\\?\C:\users\<user>\x)"},
                  {R"(x?\Z:\home\u \unix\home\u \\?\unix\home\uX)",
                   R"(x?\Z:\home\u \unix\home\u \\?\unix\home\uX)"},
              });
}

// Here the one folder name after users is replaced whether or not it matches the home's own name:
// alice, bob and steamuser all go although the home is /home/u. Public and default stay because
// they name nobody.
TEST(HomeRedaction, TheWindowsUserFolderWhateverItsName) {
    // Both rules can act on one path: /home/u/p/drive_c/users/u loses its home and its user name.
    // Separators are written back as found, whether as %5C, %2f or four backslashes. Without a
    // drive the evidence is weaker, so the name goes only between two backslashes:
    // users\alice\Documents is changed, while users\alice before a space and /home/users/alice/x
    // are not.
    expectAll(
        "/home/u",
        {
            {R"(C:\users\u\AppData\Local)", R"(C:\users\<user>\AppData\Local)"},
            {"C:/Users/alice/Documents", "C:/Users/<user>/Documents"},
            {R"(c:\USERS\steamuser)", R"(c:\USERS\<user>)"},
            {R"(C:\\users\\bob\\Saved Games)", R"(C:\\users\\<user>\\Saved Games)"},
            {"saved to C:\\users\\u.", "saved to C:\\users\\<user>."},
            {"/data/prefix/drive_c/users/u/Documents",
             "/data/prefix/drive_c/users/<user>/Documents"},
            {"/home/u/p/drive_c/users/u", "~/p/drive_c/users/<user>"},
            {R"(Z:\home\u\p\drive_c\users\u)", R"(Z:~\p\drive_c\users\<user>)"},
            // Folders that name nobody, and what is no user folder.
            {R"(C:\users\Public\Desktop)", R"(C:\users\Public\Desktop)"},
            {"C:/users/default", "C:/users/default"},
            {R"(C:\users\ C:\users)", R"(C:\users\ C:\users)"},
            {R"(D:\users\u XC:\users\u C:\usersX\u)", R"(D:\users\u XC:\users\u C:\usersX\u)"},
            {"/x/mydrive_c/users/u", "/x/mydrive_c/users/u"},
            // As URLs, percent-encoded, escaped in JSON, and without a drive.
            {"file:///C:/users/alice/Documents/x.txt", "file:///C:/users/<user>/Documents/x.txt"},
            {"file://c:/Users/alice", "file://c:/Users/<user>"},
            {"C:%5Cusers%5Calice%5CAppData", "C:%5Cusers%5C<user>%5CAppData"},
            {"file:///C:%2fusers%2falice%2fx", "file:///C:%2fusers%2f<user>%2fx"},
            {"drive_c%2Fusers%2Falice", "drive_c%2Fusers%2F<user>"},
            {R"({"path":"C:\\\\users\\\\alice\\\\Saved Games"})",
             R"({"path":"C:\\\\users\\\\<user>\\\\Saved Games"})"},
            {R"({"dir":"\\users\\alice\\AppData"})", R"({"dir":"\\users\\<user>\\AppData"})"},
            {R"(users\alice\Documents and \Users\bob\x)",
             R"(users\<user>\Documents and \Users\<user>\x)"},
            {R"(myusers\alice\x users\Public\x users\alice users\ /home/users/alice/x)",
             R"(myusers\alice\x users\Public\x users\alice users\ /home/users/alice/x)"},
            {"file:///Z:/home/u/x notfile:///C:/users/alice",
             "file:///Z:~/x notfile:///C:/users/alice"},
        });
}

// The trailing slash of the second home needs care: normalising "/home/./u/" removes the dot but
// keeps that slash, and a match that included it would give "~x" in place of "~/x".
TEST(HomeRedaction, AHomeWithNothingToHide) {
    // "/" or no home at all would turn every path into "~": only the user folders go.
    for (const char* home : {"/", ""}) {
        EXPECT_EQ(hollisk::redactHome("/home/u/x Z:\\home C:\\users\\u", home),
                  "/home/u/x Z:\\home C:\\users\\<user>")
            << home;
    }
    // A home written with a trailing slash or a dot inside is the same folder.
    EXPECT_EQ(hollisk::redactHome("/home/u/x", "/home/./u/"), "~/x");
}

// Redaction takes two steps: steamNamesIn collects the names from a log, then redactSteamAccount
// removes them from any text, along with account numbers that need no collecting.
TEST(HomeRedaction, TheSteamAccountAGameLogPrintsGoesEverywhere) {
    // A name may hold brackets itself, so it runs to the last bracket of its line, and the
    // carriage return after it is not part of it. The empty name and the line without a closing
    // bracket yield nothing.
    const std::string log = "12:00 Current Steam name is [Ada [EU]]\r\n"
                            "12:01 Current Steam name is [Ada]\n"
                            "12:02 Current Steam name is []\n"
                            "12:03 Current Steam name is [cut short\n";
    const auto names = hollisk::steamNamesIn(log);
    // The order is checked too. Were "Ada" replaced before "Ada [EU]", the longer name would come
    // out as "<steam name> [EU]" and keep its tail.
    EXPECT_EQ(names, (std::vector<std::string>{"Ada [EU]", "Ada"}));
    struct Case {
        const char* input;
        const char* expected;
    };
    // A name counts only as a whole word, so Adam and Nevada stay. An account number is exactly 17
    // digits: 16 or 18 in a row are left alone. A letter directly before the number does not
    // protect it, but the digits do keep the "Ada" in front of them from being a whole word.
    const Case cases[] = {
        {"Current Steam name is [Ada [EU]]", "Current Steam name is [<steam name>]"},
        {"Ada joined; Ada's match", "<steam name> joined; <steam name>'s match"},
        {"Adam and Nevada stay", "Adam and Nevada stay"},
        {"user 76561198000000001 id=76561198000000002,", "user <steamid> id=<steamid>,"},
        {"16 digits 7656119800000000 and 18 765611980000000012 stay",
         "16 digits 7656119800000000 and 18 765611980000000012 stay"},
        {"Ada76561198000000001", "Ada<steamid>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hollisk::redactSteamAccount(c.input, names), c.expected) << c.input;
}
