#include "bench/bench_dlg.h"

#include <commdlg.h>
#include <dbt.h>
#include <shellapi.h>

#include <chrono>

#include "bench/close_dlg.h"
#include "bench/log_dlg.h"
#include "bench/resource.h"
#include "bench/row_view.h"
#include "bench/settings_dlg.h"
#include "flash/repair_image.h"
#include "records/host_name.h"
#include "report/records_csv.h"
#include "records/user_records_file.h"
#include "repairveld_version.h"
#include "winframe/wide_text.h"
#include "winframe/winapp.h"

namespace {

constexpr char kProgramName[] = "RepairVELDBench";
// The station's threads post this, coalesced, when a slot changed.
constexpr UINT kSlotsChanged = WM_APP + 1;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 100;
constexpr auto kStationTick = std::chrono::milliseconds(100);

// The window's layout in dialog units.
constexpr int kMargin = 7;
constexpr int kWidth = 590;
constexpr int kTotalsY = 7;
constexpr int kNoticeY = 19;
constexpr int kHeadingsY = 31;
constexpr int kRowsY = 42;
constexpr int kButtonHeight = 14;

const COLORREF kAskingColour = RGB(255, 221, 87);
const COLORREF kPassedColour = RGB(198, 239, 206);
const COLORREF kFailedColour = RGB(255, 199, 206);
const COLORREF kPassedText = RGB(0, 97, 0);
const COLORREF kFailedText = RGB(156, 0, 6);

std::string AnsiFromUtf8(const std::string& text) {
    return AnsiFromWide(WideFromUtf8(text));
}

bool RunInProgress(const SlotStatus& slot) {
    return slot.phase == SlotPhase::Running || slot.phase == SlotPhase::Asking;
}

// A one-sign setting of the user's locale (the list separator, the decimal mark); the given
// sign when the system gives none or one a narrow text cannot hold.
char LocaleSign(LCTYPE setting, char otherwise) {
    wchar_t sign[4] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, setting, sign, 4);
    return sign[0] > 0 && sign[0] < 0x80 ? static_cast<char>(sign[0]) : otherwise;
}

}  // namespace

CBenchDlg::CBenchDlg(BenchOptions options, BenchSettings kept, std::string folder)
    : CDialogEx(IDD_BENCH),
      options_(std::move(options)),
      settings_(std::move(kept)),
      folder_(std::move(folder)) {}

CBenchDlg::~CBenchDlg() {
    StopStation();
}

std::string CBenchDlg::RecordsFile() const {
    if (!options_.recordsFile.empty()) {
        return AnsiFromUtf8(options_.recordsFile);
    }
    return settings_.recordsFile.empty() ? UserRecordsFile() : settings_.recordsFile;
}

std::string CBenchDlg::ImagePath() const {
    if (!options_.imagePath.empty()) {
        return AnsiFromUtf8(options_.imagePath);
    }
    return settings_.imagePath.empty() ? folder_ + kImageFileName : settings_.imagePath;
}

StationRequest CBenchDlg::Request() const {
    if (options_.slotsGiven) {
        return options_.request;
    }
    StationRequest request;
    request.ports = settings_.ports;
    request.allAdapters = settings_.allAdapters;
    request.match = settings_.match;
    request.boards = options_.request.boards;
    return request;
}

BOOL CBenchDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_BENCH));
    SetIcon(icon_, TRUE);
    SetIcon(icon_, FALSE);
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), sizeof(font), &font);
    font.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectW(&font);
    SendDlgItemMessageW(m_hWnd, IDC_TOTALS, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
    askingBrush_ = CreateSolidBrush(kAskingColour);
    passedBrush_ = CreateSolidBrush(kPassedColour);
    failedBrush_ = CreateSolidBrush(kFailedColour);

    if (options_.slotsGiven || settings_.known) {
        StartStation();
    } else {
        notStarted_ = L"Стенд не настроен: нажмите «Настройка…» и выберите порты.";
        ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS, BN_CLICKED), 0);
    }
    Layout();
    Refresh();
    SetTimer(m_hWnd, kRefreshTimer, kRefreshMs, nullptr);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CBenchDlg::StartStation() {
    StationPlan plan;
    std::string error;
    if (!MakeStationPlan(Request(), plan, error)) {
        notStarted_ = L"Стенд не запущен: " + WideFromUtf8(error);
        AfxMessageBox(notStarted_.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    notStarted_.clear();
    const HWND window = m_hWnd;
    front_ = std::make_unique<BenchFront>(
        RecordsFile(), [window] { ::PostMessageW(window, kSlotsChanged, 0, 0); });
    StationRunSetup setup;
    setup.exeFolder = folder_;
    setup.imagePath = ImagePath();
    setup.answerAtOnce = options_.answerAtOnce;
    setup.program = kProgramName;
    setup.toolVersion = REPAIRVELD_VERSION_TEXT;
    setup.hostName = HostName();
    runs_ = std::make_unique<StationRuns>(setup, *front_);
    StationRuns& runs = *runs_;
    BenchFront& front = *front_;
    station_ = std::make_unique<Station>(
        plan,
        [&runs](StationSlot& slot, PortHandle port, const std::string& name) {
            return runs.Run(slot, port, name);
        },
        [&front](int slot, SlotEvent event) { front.SlotChanged(slot, event); });
    station_->Start();
    Station& station = *station_;
    ticker_ = std::make_unique<PeriodicTicker>(kStationTick, [&station] { station.Tick(); });
    SetDlgItemTextW(m_hWnd, IDC_RECORDS_PATH, WideFromAnsi(RecordsFile()).c_str());
}

void CBenchDlg::StopStation() {
    ticker_.reset();
    station_.reset();  // stops arming and waits for the slots
    runs_.reset();
    front_.reset();
    rows_.clear();
    statuses_.clear();
}

void CBenchDlg::AddRows(size_t count) {
    const HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    while (rows_.size() < count) {
        const int slot = static_cast<int>(rows_.size()) + 1;
        const HWND after = rows_.empty() ? GetDlgItem(IDC_NO_SLOTS) : rows_.back()->Last();
        rows_.push_back(std::make_unique<SlotRow>(
            m_hWnd, slot, after, kRowsY + kRowHeight * (slot - 1), font, boldFont_));
    }
}

void CBenchDlg::Place(int id, int x, int y, int width, int height) {
    RECT rect = {x, y, x + width, y + height};
    MapDialogRect(m_hWnd, &rect);
    SetWindowPos(GetDlgItem(id), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rows below the headings, then the records line and the buttons; the window takes the
// height they need.
void CBenchDlg::Layout() {
    const int inner = kWidth - 2 * kMargin;
    Place(IDC_TOTALS, kMargin, kTotalsY, inner, 10);
    Place(IDC_NOTICE, kMargin, kNoticeY, inner, 9);
    const int headings[] = {IDC_HEAD_KEY,   IDC_HEAD_PORT, IDC_HEAD_ADAPTER,
                            IDC_HEAD_STATE, IDC_HEAD_BAR,  IDC_HEAD_TIMING};
    for (int part = 0; part < 6; ++part) {
        const RowColumn column = ColumnOf(static_cast<RowPart>(part));
        Place(headings[part], column.x, kHeadingsY, column.width, 8);
    }
    Place(IDC_NO_SLOTS, kMargin, kRowsY + 3, inner, 9);
    ::ShowWindow(GetDlgItem(IDC_NO_SLOTS), rows_.empty() && station_ ? SW_SHOWNA : SW_HIDE);

    const int rows = rows_.empty() ? 1 : static_cast<int>(rows_.size());
    const int recordsY = kRowsY + kRowHeight * rows + 6;
    Place(IDC_RECORDS_LABEL, kMargin, recordsY + 2, 64, 8);
    Place(IDC_RECORDS_PATH, 73, recordsY, 360, 12);
    Place(IDC_OPEN_FOLDER, 437, recordsY - 1, 64, kButtonHeight);
    Place(IDC_SAVE_REPORT, 505, recordsY - 1, 78, kButtonHeight);
    const int buttonsY = recordsY + 20;
    Place(IDC_SETTINGS, kMargin, buttonsY, 64, kButtonHeight);
    Place(IDCANCEL, kWidth - kMargin - 64, buttonsY, 64, kButtonHeight);

    RECT client = {0, 0, kWidth, buttonsY + kButtonHeight + kMargin};
    MapDialogRect(m_hWnd, &client);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
    SetWindowPos(m_hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Copies of the slots' status, taken under the station's locks; every window call after.
void CBenchDlg::Refresh() {
    if (!station_) {
        ShowNotice();
        return;
    }
    statuses_ = station_->Statuses();
    const StationTotals totals = station_->Totals();
    if (statuses_.size() > rows_.size()) {
        AddRows(statuses_.size());
        Layout();
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    bool newlyAsking = false;
    for (size_t i = 0; i < statuses_.size(); ++i) {
        const RowView view = MakeRowView(statuses_[i], now);
        newlyAsking = newlyAsking || (view.asking && !rows_[i]->Asking());
        rows_[i]->Show(view);
    }
    if (newlyAsking) {
        MessageBeep(MB_ICONEXCLAMATION);
    }
    ShowTotals(totals);
    ShowNotice();
    if (closing_ == Closing::GiveUp) {
        station_->AbandonRuns();  // again at every refresh: a run that was just starting too
    }
    const bool boardsDone = options_.request.boards > 0 && !station_->Arming();
    if ((closing_ != Closing::No || boardsDone) && station_->Ended()) {
        Finish();
    }
}

void CBenchDlg::ShowTotals(const StationTotals& totals) {
    const bool stopping = closing_ != Closing::No || !station_->Arming();
    const std::wstring text = WideFromUtf8(TotalsText(totals, stopping));
    wchar_t shown[512] = {};
    GetDlgItemTextW(m_hWnd, IDC_TOTALS, shown, 512);
    if (text != shown) {
        SetDlgItemTextW(m_hWnd, IDC_TOTALS, text.c_str());
    }
}

void CBenchDlg::ShowNotice() {
    std::wstring text = notStarted_;
    if (front_ && !front_->RecordError().empty()) {
        text = L"Запись ремонта не сохранена: " + WideFromAnsi(front_->RecordError());
    } else if (station_ && !station_->Notice().empty()) {
        text = L"Адаптеров больше, чем слотов: лишние не используются.";
    }
    wchar_t shown[1024] = {};
    GetDlgItemTextW(m_hWnd, IDC_NOTICE, shown, 1024);
    if (text != shown) {
        SetDlgItemTextW(m_hWnd, IDC_NOTICE, text.c_str());
    }
}

void CBenchDlg::Finish() {
    const bool failed = station_->Totals().failed > 0 || !front_->RecordError().empty();
    exitCode_ = failed ? 1 : 0;
    KillTimer(m_hWnd, kRefreshTimer);
    StopStation();
    EndDialog(exitCode_);
}

int CBenchDlg::RunsInProgress() const {
    int count = 0;
    for (const SlotStatus& slot : statuses_) {
        count += RunInProgress(slot) ? 1 : 0;
    }
    return count;
}

void CBenchDlg::OnCancel() {
    if (!station_) {
        EndDialog(IDCANCEL);
        return;
    }
    Refresh();
    const int inProgress = RunsInProgress();
    if (inProgress == 0) {
        closing_ = Closing::LetFinish;
        station_->StopArming();
        return;
    }
    CCloseDlg question(this, inProgress);
    switch (question.Ask()) {
        case CCloseDlg::Choice::LetFinish:
            closing_ = Closing::LetFinish;
            station_->StopArming();
            break;
        case CCloseDlg::Choice::GiveUp:
            closing_ = Closing::GiveUp;
            station_->AbandonRuns();
            break;
        case CCloseDlg::Choice::Stay:
            break;
    }
}

// A slot's key answers its prompt wherever the focus is; Enter answers the one row that
// asks. Keys are taken by their place on the keyboard, whatever the keyboard's language.
bool CBenchDlg::AnswerByKey(WPARAM key) {
    if (!station_ || (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) {
        return false;
    }
    char slotKey = '\0';
    if (key >= '1' && key <= '9') {
        slotKey = static_cast<char>(key);
    } else if (key >= VK_NUMPAD1 && key <= VK_NUMPAD9) {
        slotKey = static_cast<char>('1' + (key - VK_NUMPAD1));
    } else if (key >= 'A' && key <= 'G') {
        slotKey = static_cast<char>('a' + (key - 'A'));
    } else if (key == VK_RETURN) {
        return station_->PressKey('\n');
    }
    if (slotKey == '\0' || SlotOfKey(slotKey) > static_cast<int>(rows_.size())) {
        return false;
    }
    station_->PressKey(slotKey);
    Refresh();
    return true;  // a slot's key never does anything else here
}

bool CBenchDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN &&
        (message->hwnd == m_hWnd || IsChild(m_hWnd, message->hwnd)) &&
        AnswerByKey(message->wParam)) {
        return true;
    }
    return CDialogEx::PreTranslateMessage(message);
}

bool CBenchDlg::OnCommand(int id, int code) {
    int slot = 0;
    RowPart part = RowPart::Key;
    if (RowOfControl(id, slot, part)) {
        if (part == RowPart::Answer && code == BN_CLICKED && station_) {
            station_->PressKey(SlotKey(slot));
            Refresh();
            return true;
        }
        if ((part == RowPart::Log && code == BN_CLICKED) || code == STN_DBLCLK) {
            OpenLog(slot);
            return true;
        }
        return false;
    }
    if (code != BN_CLICKED) {
        return false;
    }
    switch (id) {
        case IDC_SETTINGS:
            OpenSettings();
            return true;
        case IDC_OPEN_FOLDER:
            OpenRecordsFolder();
            return true;
        case IDC_SAVE_REPORT:
            SaveReport();
            return true;
        default:
            return false;
    }
}

bool CBenchDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                Refresh();
                return true;
            }
            break;
        case kSlotsChanged:
            if (front_) {
                front_->NoticeTaken();
            }
            Refresh();
            return true;
        case WM_DEVICECHANGE:
            if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && station_) {
                station_->PortsChanged();
            }
            result = TRUE;
            return true;
        case WM_CTLCOLORSTATIC:
            result = OnStaticColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
            if (result != 0) {
                return true;
            }
            break;
        case WM_COMMAND:
            if (OnCommand(LOWORD(wParam), HIWORD(wParam))) {
                return true;
            }
            break;
        case WM_DESTROY:
            KillTimer(m_hWnd, kRefreshTimer);
            StopStation();
            DeleteObject(boldFont_);
            DeleteObject(askingBrush_);
            DeleteObject(passedBrush_);
            DeleteObject(failedBrush_);
            break;
        default:
            break;
    }
    return CDialogEx::OnMessage(message, wParam, lParam, result);
}

// A row's state stands out by its colour as well as its words; a record that could not be
// written shows in red.
INT_PTR CBenchDlg::OnStaticColour(HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    if (id == IDC_NOTICE && front_ && !front_->RecordError().empty()) {
        SetTextColor(dc, kFailedText);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    int slot = 0;
    RowPart part = RowPart::Key;
    if (!RowOfControl(id, slot, part) || part != RowPart::State ||
        slot > static_cast<int>(rows_.size())) {
        return 0;
    }
    switch (rows_[static_cast<size_t>(slot - 1)]->Tone()) {
        case RowTone::Asking:
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, kAskingColour);
            return reinterpret_cast<INT_PTR>(askingBrush_);
        case RowTone::Passed:
            SetTextColor(dc, kPassedText);
            SetBkColor(dc, kPassedColour);
            return reinterpret_cast<INT_PTR>(passedBrush_);
        case RowTone::Failed:
            SetTextColor(dc, kFailedText);
            SetBkColor(dc, kFailedColour);
            return reinterpret_cast<INT_PTR>(failedBrush_);
        case RowTone::Quiet:
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        case RowTone::Plain:
        case RowTone::Working:
            break;
    }
    return 0;
}

void CBenchDlg::OpenLog(int slot) {
    if (!front_ || slot > static_cast<int>(statuses_.size())) {
        return;
    }
    const SlotStatus& status = statuses_[static_cast<size_t>(slot - 1)];
    const std::wstring title = L"Журнал: слот " + WideFromUtf8(std::string(1, SlotKey(slot))) +
                               L", " + WideFromUtf8(PortLabel(status.portName));
    CLogDlg log(this, *front_, slot, title);
    log.DoModal();
}

void CBenchDlg::OpenSettings() {
    if (RunsInProgress() > 0) {
        AfxMessageBox(L"Настройку можно менять, когда ни одна плата не прошивается.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    BenchSettings shown = settings_;
    shown.recordsFile = RecordsFile();
    shown.imagePath = ImagePath();
    if (!shown.known && options_.slotsGiven) {
        shown.ports = options_.request.ports;
        shown.allAdapters = options_.request.allAdapters;
        shown.match = options_.request.match;
    }
    CSettingsDlg dialog(this, shown, UserRecordsFile(), folder_ + kImageFileName);
    if (!dialog.Choose()) {
        return;
    }
    settings_ = dialog.Settings();
    SaveBenchSettings(settings_);
    options_.slotsGiven = false;
    options_.recordsFile.clear();
    options_.imagePath.clear();
    StopStation();
    StartStation();
    Layout();
    Refresh();
}

// The records file selected in its folder; the folder alone while the file does not exist.
void CBenchDlg::OpenRecordsFolder() {
    const std::wstring file = WideFromAnsi(RecordsFile());
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::wstring select = L"/select,\"" + file + L"\"";
        ShellExecuteW(m_hWnd, nullptr, L"explorer.exe", select.c_str(), nullptr, SW_SHOWNORMAL);
        return;
    }
    const std::wstring folder = file.substr(0, file.find_last_of(L"\\/") + 1);
    ShellExecuteW(m_hWnd, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The records file as a table for a spreadsheet, one row per run, separated by the user's list
// separator and with the user's decimal mark, each as the system gives it, so that the
// spreadsheet on this machine splits and reads it as it is. The records file itself is never
// written over (WriteRecordsCsv refuses it).
void CBenchDlg::SaveReport() {
    wchar_t path[MAX_PATH] = L"repairs.csv";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrFilter = L"Таблица CSV (*.csv)\0*.csv\0Все файлы\0*.*\0";
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) {
        return;
    }
    const char separator = LocaleSign(LOCALE_SLIST, kDefaultCsvSeparator);
    const char decimalMark = LocaleSign(LOCALE_SDECIMAL, DecimalMarkFor(separator));
    std::string error;
    if (!WriteRecordsCsv({RecordsFile()}, AnsiFromWide(path), separator, decimalMark, error)) {
        AfxMessageBox((L"Отчёт не сохранён: " + WideFromAnsi(error)).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}
