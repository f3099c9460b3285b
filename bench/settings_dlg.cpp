/*
 * Lets the operator choose the bench's settings in a modal dialog. OnInitDialog fills the port
 * list from the ports present and the kept ones, and sets the fields from the settings given, or
 * from the defaults where the settings name no records file or image. A click on one of the three
 * choice buttons re-enables the controls that go with that choice, and each browse button opens a
 * file dialog into its field. OnOK builds a new BenchSettings from the controls and refuses with a
 * message box, keeping the dialog open, until it passes; only then are the settings replaced.
 * kept_ runs parallel to the list's rows, so a ticked row's index gives its kept form.
 */
#include "bench/settings_dlg.h"

#include <commdlg.h>

#include "bench/kept_port.h"
#include "bench/resource.h"
#include "bench/row_view.h"
#include "serial/port_identity.h"
#include "serial/port_selector.h"
#include "station/station.h"
#include "winframe/wide_text.h"
#include "winframe/winapp.h"

CSettingsDlg::CSettingsDlg(CWnd* parent, BenchSettings settings, std::string defaultRecords,
                           std::string defaultImage)
    : CDialogEx(IDD_SETTINGS, parent),
      settings_(std::move(settings)),
      defaultRecords_(std::move(defaultRecords)),
      defaultImage_(std::move(defaultImage)) {}

void CSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PORT_LIST, ports_);
    DDX_Control(pDX, IDC_CHOSEN_PORTS, chosenPorts_);
    DDX_Control(pDX, IDC_ALL_ADAPTERS, allAdapters_);
    DDX_Control(pDX, IDC_MATCH_ONLY, matchOnly_);
}

BOOL CSettingsDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    ports_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    RECT list;
    ports_.GetClientRect(&list);
    // A fifth of the list's width for the port, the rest for the adapter: a list 400 pixels wide
    // gives 80 and 320.
    const int portWidth = (list.right - list.left) / 5;
    ports_.InsertColumn(0, L"Порт", portWidth);
    ports_.InsertColumn(1, L"Адаптер", list.right - list.left - portWidth);
    FillPorts();
    (settings_.allAdapters ? allAdapters_ : chosenPorts_).SetCheck(BST_CHECKED);
    // The field shows the codes without "usb:": "usb:0403:6001" shows as "0403:6001"; a match
    // without the prefix shows as it is, and an empty one as empty.
    const std::string match =
        settings_.match.compare(0, 4, "usb:") == 0 ? settings_.match.substr(4) : settings_.match;
    // An empty match leaves «only these codes» unticked.
    matchOnly_.SetCheck(match.empty() ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemTextW(m_hWnd, IDC_MATCH, WideFromUtf8(match).c_str());
    // The paths are ANSI text, unlike the match, which is UTF-8; OnOK turns them back with
    // AnsiFromWide.
    SetDlgItemTextW(
        m_hWnd, IDC_RECORDS,
        WideFromAnsi(settings_.recordsFile.empty() ? defaultRecords_ : settings_.recordsFile)
            .c_str());
    SetDlgItemTextW(
        m_hWnd, IDC_IMAGE,
        WideFromAnsi(settings_.imagePath.empty() ? defaultImage_ : settings_.imagePath).c_str());
    CheckDlgButton(m_hWnd, IDC_HOLD, settings_.hold ? BST_CHECKED : BST_UNCHECKED);
    // After the ticks are set, so that what is enabled agrees with them from the start.
    EnableChoices();
    return TRUE;
}

// The ports present, those kept ticked; a kept port that is not plugged in stays in the list,
// ticked, so that it is neither lost nor forgotten silently. A port kept twice, in any
// spelling, is one row.
void CSettingsDlg::FillPorts() {
    // shown[i]: the kept port i already has a row, from a present port or from an earlier spelling
    // of the same port.
    std::vector<bool> shown(settings_.ports.size(), false);
    for (const PortIdentity& port : ListPresentPorts()) {
        bool checked = false;
        for (size_t i = 0; i < settings_.ports.size(); ++i) {
            // No break: every kept entry that matches this port is marked, so no other spelling of
            // it gets a row of its own below.
            if (KeptPortMatches(settings_.ports[i], port)) {
                shown[i] = true;
                checked = true;
            }
        }
        // The row keeps the present port's kept form, not the spelling the settings hold.
        AddPort(KeptPort(port), PortLabel(port.name), AdapterWords(port), checked);
    }
    for (size_t i = 0; i < settings_.ports.size(); ++i) {
        // Stops as soon as the entry is found shown; an entry equal to an earlier one adds no
        // second row.
        for (size_t earlier = 0; earlier < i && !shown[i]; ++earlier) {
            shown[i] = SameKeptPort(settings_.ports[earlier], settings_.ports[i]);
        }
        if (!shown[i]) {
            shown[i] = true;
            AddPort(settings_.ports[i], PortLabel(settings_.ports[i]), u8"не подключён", true);
        }
    }
}

void CSettingsDlg::AddPort(const std::string& kept, const std::string& port,
                           const std::string& adapter, bool checked) {
    // Always appended at the end, so the row's index is its index in kept_.
    const int item = ports_.InsertItem(ports_.GetItemCount(), WideFromUtf8(port).c_str());
    ports_.SetItemText(item, 1, WideFromUtf8(adapter).c_str());
    ports_.SetCheck(item, checked);
    kept_.push_back(kept);
}

// The port list only when ports are chosen; «only these codes» only with every adapter; the codes'
// field only when that is ticked too.
void CSettingsDlg::EnableChoices() {
    const bool all = allAdapters_.GetCheck() == BST_CHECKED;
    ::EnableWindow(ports_.m_hWnd, !all);
    ::EnableWindow(matchOnly_.m_hWnd, all);
    ::EnableWindow(GetDlgItem(IDC_MATCH), all && matchOnly_.GetCheck() == BST_CHECKED);
}

bool CSettingsDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    // Only clicks are taken here; every other message, and any other button, goes to the base
    // dialog.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDC_CHOSEN_PORTS:
            case IDC_ALL_ADAPTERS:
            case IDC_MATCH_ONLY:
                EnableChoices();
                return true;
            case IDC_RECORDS_BROWSE:
                Browse(IDC_RECORDS, true);
                return true;
            case IDC_IMAGE_BROWSE:
                Browse(IDC_IMAGE, false);
                return true;
            default:
                break;
        }
    }
    return CDialogEx::OnMessage(message, wParam, lParam, result);
}

// One more than the length for the terminating null; then cut to what GetWindowTextW copied, so
// the string holds no null at its end.
std::wstring CSettingsDlg::FieldText(int field) const {
    const HWND control = GetDlgItem(field);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(control, &text[0], static_cast<int>(text.size()))));
    return text;
}

// path starts zeroed, so the copied text is null-terminated; a field too long for it starts the
// file dialog empty.
void CSettingsDlg::Browse(int field, bool forRecords) {
    wchar_t path[MAX_PATH] = {};
    const std::wstring shown = FieldText(field);
    if (shown.size() < MAX_PATH) {
        shown.copy(path, shown.size());
    }
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    // The records file is chosen with the save dialog, since it may not exist yet: only its folder
    // must; an image must exist.
    if (forRecords) {
        dialog.lpstrFilter = L"Записи ремонтов (*.jsonl)\0*.jsonl\0Все файлы\0*.*\0";
        dialog.lpstrDefExt = L"jsonl";
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    } else {
        dialog.lpstrFilter = L"Образ (*.bin)\0*.bin\0Все файлы\0*.*\0";
        dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    }
    // On cancel or failure the field keeps its text.
    if (forRecords ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)) {
        SetDlgItemTextW(m_hWnd, field, path);
    }
}

bool CSettingsDlg::Refuse(const wchar_t* why) {
    AfxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CSettingsDlg::OnOK() {
    // A fresh choice: settings_ is replaced only at the end, so a refusal leaves it as it was and
    // the dialog open.
    BenchSettings chosen;
    chosen.known = true;
    chosen.allAdapters = allAdapters_.GetCheck() == BST_CHECKED;
    if (chosen.allAdapters && matchOnly_.GetCheck() == BST_CHECKED) {
        // The prefix the field hides is put back; the result must be a USB selector without a
        // serial number, else the operator is told how to write the codes.
        chosen.match = "usb:" + Utf8FromWide(FieldText(IDC_MATCH));
        PortSelector selector;
        std::string error;
        if (!ParsePortSelector(chosen.match, selector, error) ||
            selector.kind != PortSelector::Kind::Usb || !selector.serialNumber.empty()) {
            Refuse(
                L"Коды адаптера пишутся так: VID:PID, шестнадцатеричными цифрами, "
                L"например 0403:6001.");
            return;
        }
    }
    if (!chosen.allAdapters) {
        // A ticked row gives its kept form through kept_, by the row's index.
        for (int item = 0; item < ports_.GetItemCount(); ++item) {
            if (ports_.GetCheck(item)) {
                chosen.ports.push_back(kept_[static_cast<size_t>(item)]);
            }
        }
        if (chosen.ports.empty()) {
            Refuse(L"Отметьте порты стенда или выберите все USB-адаптеры.");
            return;
        }
        if (chosen.ports.size() > static_cast<size_t>(kMaxSlots)) {
            Refuse(L"На стенде не больше 16 портов.");
            return;
        }
    }
    // Paths go back to ANSI, the form in which OnInitDialog showed them.
    chosen.recordsFile = AnsiFromWide(FieldText(IDC_RECORDS));
    chosen.imagePath = AnsiFromWide(FieldText(IDC_IMAGE));
    if (chosen.recordsFile.empty() || chosen.imagePath.empty()) {
        Refuse(L"Укажите файл записей ремонтов и образ.");
        return;
    }
    chosen.hold = IsDlgButtonChecked(m_hWnd, IDC_HOLD) == BST_CHECKED;
    settings_ = chosen;
    EndDialog(IDOK);
}
