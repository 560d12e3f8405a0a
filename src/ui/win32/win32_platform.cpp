#include "ui/win32/win32_platform.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>

#include "pe/text_codec.h"
#include "res/resources.h"
#include "ui/win32/dialog_template_builder.h"
#include "ui/win32/drop_handle.h"

namespace morvane::ui::win32 {

namespace {

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* window = reinterpret_cast<Win32DialogWindow*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return window->Initialise(hwnd);
  }
  auto* window = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  return window ? window->Handle(message, wParam, lParam) : FALSE;
}

// Raises the message box that is being activated above the windows that stay on top.
LRESULT CALLBACK RaiseActivatedBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE)
    SetWindowPos(reinterpret_cast<HWND>(wParam), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string ExecutableTitle() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return pe::Utf16ToUtf8(std::filesystem::path(path).stem().wstring());
}

}  // namespace

Win32Platform::Win32Platform(std::string applicationTitle)
    : title_(std::move(applicationTitle)), instance_(GetModuleHandleW(nullptr)) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  if (title_.empty()) title_ = ExecutableTitle();
}

Win32Platform::~Win32Platform() {
  while (!windows_.kept().empty()) Destroy(windows_.kept().back()->dialog());
}

HWND Win32Platform::Innermost() const {
  // The innermost open window owns the new one: it stays above it, and is disabled while a
  // modal window is open over it.
  const Win32DialogWindow* innermost = windows_.Innermost();
  return innermost ? innermost->hwnd() : nullptr;
}

bool Win32Platform::AnyTopmost() const {
  return std::any_of(windows_.open().begin(), windows_.open().end(),
                     [](const Win32DialogWindow* window) { return window->topmost(); });
}

bool Win32Platform::OpenAndInitialise(Win32DialogWindow& window) {
  return windows_.OpenAndInitialise(window);
}

void Win32Platform::PostDropFiles(Dialog& dialog, std::vector<std::filesystem::path> files) {
  const Win32DialogWindow* window = WindowOf(dialog);
  if (!window) return;
  // A real WM_DROPFILES, delivered once the window's message loop runs, as a file manager's drop is.
  if (HDROP drop = MakeDropHandle(files)) {
    if (!PostMessageW(window->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) GlobalFree(drop);
  }
}

int Win32Platform::RunModal(Dialog& dialog) {
  const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.templateId());
  if (!dialogTemplate) return -1;
  const std::vector<std::uint32_t> bytes = BuildDialogTemplate(*dialogTemplate);
  Win32DialogWindow window(*this, dialog, *dialogTemplate, true);
  const INT_PTR result = DialogBoxIndirectParamW(instance_, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                 Innermost(), DialogProc, reinterpret_cast<LPARAM>(&window));
  windows_.Close(window);
  // As when a modal dialog ends, the window below it becomes the active one again.
  if (HWND below = Innermost(); below && IsWindowVisible(below)) SetActiveWindow(below);
  return static_cast<int>(result);
}

void Win32Platform::EndModal(Dialog& dialog, int result) {
  if (Win32DialogWindow* window = WindowOf(dialog)) window->End(result);
}

Win32DialogWindow* Win32Platform::WindowOf(const Dialog& dialog) const {
  return windows_.Find(dialog);
}

Win32DialogWindow& Win32Platform::Show(Dialog& dialog) {
  const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.templateId());
  if (!dialogTemplate) throw std::logic_error("no dialog template " + std::to_string(dialog.templateId()));
  const std::vector<std::uint32_t> bytes = BuildDialogTemplate(*dialogTemplate);
  auto window = std::make_unique<Win32DialogWindow>(*this, dialog, *dialogTemplate, false);
  HWND hwnd = CreateDialogIndirectParamW(instance_, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                         Innermost(), DialogProc, reinterpret_cast<LPARAM>(window.get()));
  if (!hwnd)
    throw std::runtime_error("the dialog manager did not create dialog " +
                             std::to_string(dialog.templateId()));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return windows_.Keep(std::move(window));
}

void Win32Platform::Destroy(Dialog& dialog) {
  // Only a window opened with Show: a modal one ends through its loop.
  const auto& kept = windows_.kept();
  const auto it = std::find_if(kept.begin(), kept.end(),
                               [&](const auto& window) { return &window->dialog() == &dialog; });
  if (it == kept.end()) return;
  // The window object outlives its HWND: WM_DESTROY still reaches it through the dialog procedure.
  const std::unique_ptr<Win32DialogWindow> owned = windows_.Close(**it);
  DestroyWindow(owned->hwnd());
}

bool Win32Platform::TranslateDialogMessage(MSG& message) const {
  for (const auto& window : windows_.kept())
    if (IsDialogMessageW(window->hwnd(), &message)) return true;
  return false;
}

int Win32Platform::MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                                  unsigned flags) {
  const Win32DialogWindow* window = owner ? WindowOf(*owner) : nullptr;
  // A box without an owner must not go behind a window that stays on top. Not every system
  // honours MB_TOPMOST (Wine does not), so the box is also raised as it is activated.
  const bool raise = !window && AnyTopmost();
  HHOOK hook = raise ? SetWindowsHookExW(WH_CBT, RaiseActivatedBox, nullptr, GetCurrentThreadId()) : nullptr;
  // The box takes the keyboard even when the program is not in the foreground, as after a file
  // dropped from another program's window: Enter then dismisses it.
  const int pressed =
      MessageBoxW(window ? window->hwnd() : nullptr, pe::Utf8ToUtf16(text).c_str(),
                  pe::Utf8ToUtf16(caption).c_str(), flags | MB_SETFOREGROUND | (raise ? MB_TOPMOST : 0u));
  if (hook) UnhookWindowsHookEx(hook);
  return pressed;
}

int Win32Platform::TrackPopupMenu(const std::vector<int>& menuIds, Point screen, const Dialog& owner) {
  const Win32DialogWindow* window = WindowOf(owner);
  if (!window) return 0;
  HMENU popup = CreatePopupMenu();
  if (!popup) return 0;
  for (const int menuId : menuIds)
    if (const res::MenuTemplate* menuTemplate = res::FindMenu(menuId))
      for (const auto& item : menuTemplate->items)
        AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item.command),
                    pe::Utf8ToUtf16(item.text).c_str());
  if (GetMenuItemCount(popup) <= 0) {
    DestroyMenu(popup);
    return 0;
  }
  // The chosen command comes back here rather than as a WM_COMMAND; the dialog dispatches it.
  const BOOL command = ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                        screen.x, screen.y, 0, window->hwnd(), nullptr);
  DestroyMenu(popup);
  return static_cast<int>(command);
}

std::optional<std::filesystem::path> Win32Platform::ChooseFileToOpen(const Dialog& owner) {
  const Win32DialogWindow* window = WindowOf(owner);
  // Room for a long path (\\?\ and 32767 characters).
  std::wstring file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = window ? window->hwnd() : nullptr;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;  // cancelled, or the dialog failed
  file.resize(std::wcslen(file.c_str()));
  if (file.empty()) return std::nullopt;
  return std::filesystem::path(file);
}

void Win32Platform::SetClipboardText(const std::string& text) {
  const std::wstring wide = pe::Utf8ToUtf16(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return;
  if (void* locked = GlobalLock(memory)) {
    std::memcpy(locked, wide.c_str(), bytes);
    GlobalUnlock(memory);
  }
  HWND owner = windows_.Innermost() ? windows_.Innermost()->hwnd() : nullptr;
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // Once set, the clipboard owns the memory.
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  CloseClipboard();
}

void Win32Platform::OutputDebugStringUtf8(std::string_view text) {
  OutputDebugStringW(pe::Utf8ToUtf16(text).c_str());
}

}  // namespace morvane::ui::win32
