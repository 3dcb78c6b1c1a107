// Entry point on Windows: without arguments the tool's window and its message loop; with
// arguments the console front end, which shows no window and writes to the parent's console.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "helpers/Platform.h"
#include "tool/console/Console.h"
#include "tool/window/Form1Window.h"

namespace {

// Writes UTF-8 text to a standard handle: as UTF-16 to a console, as the bytes to a file or pipe.
void WriteOut(HANDLE h, const std::string& text) {
    if (text.empty() || !h || h == INVALID_HANDLE_VALUE) return;
    DWORD mode, done;
    if (GetConsoleMode(h, &mode)) {
        UnicodeString w = Utf8ToStr(text);
        WriteConsoleW(h, win::W(w), static_cast<DWORD>(w.size()), &done, nullptr);
    } else {
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
}

// A GUI program gets no console of its own: use a file or pipe the parent redirected the
// output to, else the console of the parent (a command prompt or a .bat) when there is one.
HANDLE OutputHandle(DWORD which, bool& triedAttach, HANDLE& console) {
    HANDLE h = GetStdHandle(which);
    if (h && h != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(h);
        if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) return h;
    }
    if (!triedAttach) {
        triedAttach = true;
        if (AttachConsole(ATTACH_PARENT_PROCESS))
            console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
    }
    return console;
}

int RunConsoleFront(int argc, wchar_t** argv) {
    std::vector<UnicodeString> args;
    for (int i = 1; i < argc; ++i) args.push_back(win::U(argv[i]));
    std::string out, err;
    int status = RunConsole(args, Platform::ProgramPath(), SystemLanguage(), out, err);

    bool triedAttach = false;
    HANDLE console = INVALID_HANDLE_VALUE;
    if (!out.empty()) WriteOut(OutputHandle(STD_OUTPUT_HANDLE, triedAttach, console), out);
    if (!err.empty()) WriteOut(OutputHandle(STD_ERROR_HANDLE, triedAttach, console), err);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    return status;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc > 1) {
        int status = RunConsoleFront(argc, argv);
        LocalFree(argv);
        return status;
    }
    if (argv) LocalFree(argv);

    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    // The window's caption is the application's title, and as a top-level window without owner
    // it has its own button on the task bar.
    static Form1Window Form1(Platform::ProgramPath());
    if (!Form1.Create()) return 1;
    Form1.Show(showCommand);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (Form1.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
