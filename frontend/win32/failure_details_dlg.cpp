#include "failure_details_dlg.h"

#include "resource.h"

namespace {

struct Texts {
  const std::wstring* summary;
  std::wstring details;  // with the edit control's line ends
  std::wstring title;    // the template's own when empty
};

std::wstring with_crlf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 16);
  for (wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

}  // namespace

INT_PTR CFailureDetailsDlg::DoModal(HWND owner, const std::wstring& summary,
                                    const std::wstring& details, bool only_damage) {
  Texts texts{&summary, with_crlf(details), {}};
  if (only_damage) {
    // Read in place (a length of 0): the string table's strings have no ending null.
    const wchar_t* title = nullptr;
    const int length =
        LoadStringW(m_instance, IDS_DETAILS_ONLY_DAMAGE, reinterpret_cast<wchar_t*>(&title), 0);
    if (length > 0 && title != nullptr) texts.title.assign(title, static_cast<size_t>(length));
  }
  return DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_FAILURE_DETAILS), owner, DialogProc,
                         reinterpret_cast<LPARAM>(&texts));
}

INT_PTR CALLBACK CFailureDetailsDlg::DialogProc(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* texts = reinterpret_cast<const Texts*>(lparam);
      if (!texts->title.empty()) SetWindowTextW(window, texts->title.c_str());
      SetDlgItemTextW(window, IDC_FAILURE_SUMMARY, texts->summary->c_str());
      SetDlgItemTextW(window, IDC_FAILURE_LIST, texts->details.c_str());
      // Close has the focus, as the default button; the list is a tab away, where the keyboard
      // can walk through it and copy from it.
      SetFocus(GetDlgItem(window, IDCANCEL));
      return FALSE;
    }
    case WM_COMMAND:
      // Close, Enter, Esc and the close box.
      if (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDOK) {
        ::EndDialog(window, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
