// Holds a file open the way a virus scanner or an indexer does, for the tests of the retries:
//   t846hold PATH MS EVENT
// opens PATH for reading, sharing reading and writing but not deletion (so that neither a
// rename over it nor of it can succeed), sets the named event EVENT, keeps the file open MS
// milliseconds and ends. Exit status 0; 2 when the file could not be opened.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 1;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (held) {
        SetEvent(held);
        CloseHandle(held);
    }
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    CloseHandle(file);
    return 0;
}
