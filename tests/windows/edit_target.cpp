// A plain Win32 application to type into: a window with one multi-line edit control, which
// takes the focus whenever the window is activated. After every change it writes the whole text
// (UTF-8, line breaks as the control keeps them: CR LF) to OUTPUT, replacing the file at once,
// so that a reader sees either the old text or the new.
//
//   edit_target.exe TITLE OUTPUT X Y
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

HWND gEdit = nullptr;
std::wstring gOutput;

void writeText() {
    const int length = GetWindowTextLengthW(gEdit);
    std::wstring text(std::size_t(length) + 1, L'\0');
    GetWindowTextW(gEdit, text.data(), length + 1);
    text.resize(std::size_t(length));
    std::string utf8;
    if (length > 0) {
        const int n =
            WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
        utf8.resize(std::size_t(n));
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), n, nullptr, nullptr);
    }
    const std::wstring temporary = gOutput + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(temporary.c_str(), gOutput.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            gEdit = CreateWindowExW(
                WS_EX_CLIENTEDGE, L"EDIT", L"",
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                0, 0, 0, 0, window, nullptr, nullptr, nullptr);
            if (!gEdit) return -1;
            // A face with Chinese glyphs where there is one, for readable screenshots.
            SendMessageW(gEdit, WM_SETFONT,
                         WPARAM(CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                            DEFAULT_CHARSET, 0, 0, 0, 0, L"AR PL UMing TW")),
                         FALSE);
            return 0;
        case WM_SIZE:
            MoveWindow(gEdit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            SetFocus(gEdit);
            return 0;
        case WM_COMMAND:
            if (HWND(lParam) == gEdit && HIWORD(wParam) == EN_CHANGE) writeText();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 5) return 2;
    gOutput = argv[2];
    const int x = int(std::wcstol(argv[3], nullptr, 10));
    const int y = int(std::wcstol(argv[4], nullptr, 10));

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"QelvanEditTarget";
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW, x, y,
                                  320, 160, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    writeText();  // an empty file says the window is up

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
