#include "bench/bench_dlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dbt.h>
#include <shellapi.h>

#include <chrono>

#include "bench/bench_keys.h"
#include "bench/close_dlg.h"
#include "bench/log_dlg.h"
#include "bench/resource.h"
#include "bench/row_view.h"
#include "bench/session_end.h"
#include "bench/settings_dlg.h"
#include "flash/repair_image.h"
#include "records/host_name.h"
#include "report/output_check.h"
#include "report/records_csv.h"
#include "records/user_records_file.h"
#include "repairveld_version.h"
#include "watch/bench_history.h"
#include "winframe/wide_text.h"
#include "winframe/winapp.h"

namespace {

constexpr char kProgramName[] = "RepairVELDBench";
// The station's threads post this, coalesced, when a slot changed.
constexpr UINT kSlotsChanged = WM_APP + 1;
// The starter's thread posts this once the station has started, or its plan failed.
constexpr UINT kStationStarted = WM_APP + 2;
// How long the window waits for runs given up at the session's end: under the five seconds
// Windows waits for a program before it ends it.
constexpr DWORD kSessionEndWaitMs = 4000;
// A report's thread posts this once its file is written, or could not be.
constexpr UINT kReportDone = WM_APP + 3;
constexpr UINT_PTR kRefreshTimer = 1;
// Ten times a second while a bar or a clock of a run moves; twice a second otherwise, for
// the time since the start: every other change comes with the station's notice.
constexpr UINT kMovingRefreshMs = 100;
constexpr UINT kIdleRefreshMs = 500;
constexpr auto kStationTick = std::chrono::milliseconds(100);
constexpr auto kRowsAddedAtOnceFor = std::chrono::milliseconds(150);
// A tooltip wider than this wraps.
constexpr int kTipWidthDialogUnits = 300;

// The window's layout in dialog units.
constexpr int kMargin = 7;
constexpr int kWidth = 590;
constexpr int kTotalsY = 7;
constexpr int kNoticeY = 19;
constexpr int kHeadingsY = 31;
constexpr int kRowsY = 42;
constexpr int kButtonHeight = 14;

const COLORREF kAskingColour = RGB(255, 221, 87);
// Amber, darker than the prompt's yellow; the row's words say why in any case.
const COLORREF kDoubtfulColour = RGB(255, 176, 56);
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

class CBenchDlg::ModalScope {
public:
    explicit ModalScope(CBenchDlg& window) : window_(window) { ++window_.modalDepth_; }
    ~ModalScope() { --window_.modalDepth_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    CBenchDlg& window_;
};

CBenchDlg::CBenchDlg(BenchOptions options, BenchSettings kept, std::string folder)
    : CDialogEx(IDD_BENCH),
      options_(std::move(options)),
      settings_(std::move(kept)),
      folder_(std::move(folder)) {}

CBenchDlg::~CBenchDlg() {
    EndStation();
}

int CBenchDlg::ExitCode() const {
    return tally_.ExitCode(StationTotals(), !recordError_.empty());
}

std::string CBenchDlg::RecordsFile() const {
    if (!options_.recordsFile.empty()) {
        return AnsiFromUtf8(options_.recordsFile);
    }
    return settings_.recordsFile.empty() ? UserRecordsFile() : settings_.recordsFile;
}

// New settings may name another records file while the boards of the old ones still run and
// write theirs: until the next station starts, the report, the folder and the refusal to
// write over records are about the file being written.
std::string CBenchDlg::RecordsInUse() const {
    return (station_ || starter_) && !stationRecords_.empty() ? stationRecords_ : RecordsFile();
}

std::string CBenchDlg::ImagePath() const {
    if (!options_.imagePath.empty()) {
        return AnsiFromUtf8(options_.imagePath);
    }
    return settings_.imagePath.empty() ? folder_ + kImageFileName : settings_.imagePath;
}

// The boards of /boards count over the window's whole life: a station started after a
// settings change takes what the earlier ones left.
StationRequest CBenchDlg::Request() const {
    StationRequest request;
    if (options_.slotsGiven) {
        request = options_.request;
    } else {
        request.ports = settings_.ports;
        request.allAdapters = settings_.allAdapters;
        request.match = settings_.match;
    }
    request.boards = tally_.BoardsLeft(options_.request.boards);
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
    doubtfulBrush_ = CreateSolidBrush(kDoubtfulColour);
    passedBrush_ = CreateSolidBrush(kPassedColour);
    failedBrush_ = CreateSolidBrush(kFailedColour);
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    RECT tipWidth = {0, 0, kTipWidthDialogUnits, 0};
    MapDialogRect(m_hWnd, &tipWidth);
    ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, tipWidth.right);
    placement_ = std::make_unique<DialogPlacement>(m_hWnd);

    if (options_.slotsGiven || settings_.known) {
        StartStation();
    } else {
        notStarted_ = L"Стенд не настроен: нажмите «Настройка…» и выберите порты.";
        ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS, BN_CLICKED), 0);
    }
    Layout();
    Refresh();
    ShowWindow(SW_SHOW);
    return TRUE;
}

// The watch of the slots takes the bench's earlier records, which may be large: they are read
// on the starter's thread, and the watch stands before the window's front end from the
// station's first run on. A history that cannot be read leaves the watch to the session's
// runs; the records file's trouble shows when a record is written.
void CBenchDlg::StartStation() {
    if (tally_.BoardsLeft(options_.request.boards) < 0) {
        return;  // the boards of /boards have all run
    }
    const HWND window = m_hWnd;
    const std::string records = RecordsFile();
    stationRecords_ = records;
    front_ = std::make_unique<BenchFront>(
        records, [window] { ::PostMessageW(window, kSlotsChanged, 0, 0); });
    StationRunSetup setup;
    setup.exeFolder = folder_;
    setup.imagePath = ImagePath();
    setup.answerAtOnce = options_.answerAtOnce;
    setup.program = kProgramName;
    setup.toolVersion = REPAIRVELD_VERSION_TEXT;
    setup.hostName = HostName();
    BenchFront& front = *front_;
    const bool hold = Hold();
    starter_ = std::make_unique<StationStarter>(
        Request(),
        [this](StationSlot& slot, PortHandle port, const std::string& name) {
            return runs_->Run(slot, port, name);
        },
        [this](int slot, SlotEvent event) { watched_->SlotChanged(slot, event); },
        [window] { ::PostMessageW(window, kStationStarted, 0, 0); },
        [this, &front, records, hold, setup] {
            std::string error;
            watched_ = std::make_unique<WatchedFront>(
                front, ReadBenchHistory(records, setup.hostName, error), hold);
            runs_ = std::make_unique<StationRuns>(setup, *watched_);
        },
        [this](Station& station) { watched_->Watch(station); });
    notStarted_ = L"Стенд запускается…";
}

void CBenchDlg::StationStarted() {
    if (!starter_) {
        return;
    }
    std::string error;
    station_ = starter_->Take(error);
    starter_.reset();
    if (!station_) {
        runs_.reset();
        watched_.reset();
        front_.reset();
        notStarted_ = L"Стенд не запущен: " + WideFromUtf8(error);
        ShowNotice();
        ModalScope modal(*this);
        AfxMessageBox(notStarted_.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    notStarted_.clear();
    tally_.StationStarted();
    if (closing_ != Closing::No || settingsPending_) {
        station_->StopArming();
    }
    Station& station = *station_;
    ticker_ = std::make_unique<PeriodicTicker>(kStationTick, [&station] { station.Tick(); });
    SetDlgItemTextW(m_hWnd, IDC_RECORDS_PATH, WideFromAnsi(RecordsFile()).c_str());
    Layout();
}

void CBenchDlg::EndStation() {
    starter_.reset();
    ticker_.reset();
    // Read again: the last run may have ended after the window last looked.
    if (station_) {
        tally_.StationEnded(station_->Totals(), false);
        lastOutcomes_.Keep(station_->Statuses());
    }
    if (front_ && !front_->RecordError().empty()) {
        recordError_ = front_->RecordError();
    }
    station_.reset();  // stops arming and waits for the slots
    runs_.reset();
    watched_.reset();
    front_.reset();
    rows_.clear();
    statuses_.clear();
}

// A row is nine windows: sixteen at once take a slow PC (or an emulated one) past the time
// in which the window must answer. The rest come at the next refreshes, a tenth of a second
// apart.
void CBenchDlg::AddRows(size_t count) {
    const HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    const auto until = std::chrono::steady_clock::now() + kRowsAddedAtOnceFor;
    while (rows_.size() < count && (rows_.empty() || std::chrono::steady_clock::now() < until)) {
        const int slot = static_cast<int>(rows_.size()) + 1;
        const HWND after = rows_.empty() ? GetDlgItem(IDC_NO_SLOTS) : rows_.back()->Last();
        rows_.push_back(std::make_unique<SlotRow>(
            m_hWnd, slot, after, kRowsY + kRowHeight * (slot - 1), font, boldFont_, tips_));
    }
}

void CBenchDlg::Place(int id, int x, int y, int width, int height) {
    RECT rect = {x, y, x + width, y + height};
    MapDialogRect(m_hWnd, &rect);
    SetWindowPos(GetDlgItem(id), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The rows below the headings, then the records line and the buttons; the window takes the
// height they need, and stays on its monitor's work area as it grows.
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
    Place(IDC_RECORDS_PATH, 73, recordsY, 306, 12);
    Place(IDC_OPEN_FOLDER, 383, recordsY - 1, 64, kButtonHeight);
    Place(IDC_REPORT_PAGE, 451, recordsY - 1, 50, kButtonHeight);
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
    KeepOnScreen();
}

void CBenchDlg::CentreOnWorkArea() {
    const RECT work = WorkAreaOf(m_hWnd);
    RECT window;
    GetWindowRect(m_hWnd, &window);
    const int left = (work.left + work.right - (window.right - window.left)) / 2;
    const int top = (work.top + work.bottom - (window.bottom - window.top)) / 2;
    SetWindowPos(m_hWnd, nullptr, left < work.left ? work.left : left,
                 top < work.top ? work.top : top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Rows added later (an adapter plugged in, new settings) grow the window downwards: it moves
// up as far as it takes to stay whole on its monitor's work area.
void CBenchDlg::KeepOnScreen() {
    if (IsIconic()) {
        return;
    }
    const RECT work = WorkAreaOf(m_hWnd);
    RECT window;
    GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int left = window.left;
    int top = window.top;
    if (top + height > work.bottom) {
        top = work.bottom - height;
    }
    if (left + width > work.right) {
        left = work.right - width;
    }
    top = top < work.top ? work.top : top;
    left = left < work.left ? work.left : left;
    if (left != window.left || top != window.top) {
        SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Copies of the slots' status, taken under the station's locks; every window call after.
void CBenchDlg::Refresh() {
    StationTotals totals;  // of the station running now; none: nothing yet
    if (station_) {
        totals = station_->Totals();
        ShowRows();
        ShowTotals(tally_.Totals(totals));
        if (closing_ == Closing::GiveUp) {
            station_->AbandonRuns();  // again at every refresh: a run that was just starting too
        }
    }
    ShowNotice();
    SetRefreshPace(RunsInProgress() > 0 || closing_ != Closing::No || settingsPending_ ||
                   starter_ != nullptr || rows_.size() < statuses_.size());
    EndOrRestartWhenDone(totals);
}

void CBenchDlg::ShowRows() {
    statuses_ = station_->Statuses();
    lastOutcomes_.FillIn(statuses_);
    const std::string recordError = front_->RecordError();
    if (!recordError.empty()) {
        recordError_ = recordError;
    }
    if (statuses_.size() > rows_.size()) {
        AddRows(statuses_.size());
        Layout();
        if (!hadRows_ && rows_.size() == statuses_.size()) {
            CentreOnWorkArea();  // as the window opened, now that it has its height
            hadRows_ = true;
        }
    }
    const SteadyTime now = std::chrono::steady_clock::now();
    bool newlyAsking = false;
    bool newlyDoubtful = false;
    // The sound goes with the slot turning suspect, not with its row: a row that asks for the
    // keys shows the prompt alone and turns amber again after it.
    suspectHeard_.resize(statuses_.size(), false);
    for (size_t i = 0; i < rows_.size(); ++i) {
        const RowView view = MakeRowView(statuses_[i], now);
        newlyAsking = newlyAsking || (view.asking && !rows_[i]->Asking());
        const bool suspect = statuses_[i].caution.suspect;
        newlyDoubtful = newlyDoubtful || (suspect && !suspectHeard_[i]);
        suspectHeard_[i] = suspect;
        rows_[i]->Show(view, now);
    }
    if (newlyAsking) {
        MessageBeep(MB_ICONEXCLAMATION);
    } else if (newlyDoubtful) {
        MessageBeep(MB_ICONHAND);
    }
}

// Once nothing runs (no station, or one whose slots' threads have all ended), no station is
// being started and no dialog of the window is open: the window closes when it was asked to
// or its boards are done, or starts the station of the settings chosen while boards ran.
void CBenchDlg::EndOrRestartWhenDone(const StationTotals& totals) {
    // A report being written ends first: its thread is never waited for on the window's.
    if (modalDepth_ > 0 || starter_ || report_ || (station_ && !station_->Ended())) {
        return;
    }
    const StationTotals life = tally_.Totals(totals);
    const int boards = options_.request.boards;
    const bool boardsDone = boards > 0 && life.repaired + life.failed >= boards;
    if (closing_ != Closing::No || boardsDone) {
        Finish();
        return;
    }
    if (settingsPending_) {
        settingsPending_ = false;
        EndStation();
        StartStation();
        Layout();
        Refresh();
    }
}

void CBenchDlg::ShowTotals(const StationTotals& totals) {
    const bool stopping = closing_ != Closing::No || !station_->Arming();
    const std::wstring text = WideFromUtf8(TotalsText(totals, stopping));
    if (text != shownTotals_) {
        SetDlgItemTextW(m_hWnd, IDC_TOTALS, text.c_str());
        shownTotals_ = text;
    }
}

void CBenchDlg::ShowNotice() {
    const std::string benchNotice = station_ ? watched_->BenchNotice() : std::string();
    std::wstring text = notStarted_;
    if (!recordError_.empty()) {
        text = L"Запись ремонта не сохранена: " + WideFromAnsi(recordError_);
    } else if (settingsPending_) {
        text = L"Новая настройка вступит в силу, когда закончатся начатые платы.";
    } else if (!benchNotice.empty()) {
        text = WideFromUtf8(benchNotice);
    } else if (report_) {
        text = L"Готовится отчёт…";
    } else if (station_ && !station_->Notice().empty()) {
        text = L"Адаптеров больше, чем слотов: лишние не используются.";
    }
    // Said once as the whole bench turns to fail alike, with one sound: not again when another
    // notice has stood in its place for a while.
    if (benchNotice != soundedNotice_) {
        if (!benchNotice.empty()) {
            MessageBeep(MB_ICONHAND);
        }
        soundedNotice_ = benchNotice;
    }
    if (text != shownNotice_) {
        SetDlgItemTextW(m_hWnd, IDC_NOTICE, text.c_str());
        shownNotice_ = text;
    }
}

void CBenchDlg::SetRefreshPace(bool fast) {
    const UINT period = fast ? kMovingRefreshMs : kIdleRefreshMs;
    if (m_hWnd != nullptr && period != refreshMs_) {
        SetTimer(m_hWnd, kRefreshTimer, period, nullptr);
        refreshMs_ = period;
    }
}

void CBenchDlg::Finish() {
    KillTimer(m_hWnd, kRefreshTimer);
    refreshMs_ = 0;
    EndStation();
    EndDialog(ExitCode());
}

int CBenchDlg::RunsInProgress() const {
    int count = 0;
    for (const SlotStatus& slot : statuses_) {
        count += RunInProgress(slot) ? 1 : 0;
    }
    return count;
}

// A logoff, a shutdown or a restart for an update while boards run would cut them off in the
// middle of their flash, without a record: the bench refuses it, takes no new board and closes
// once the boards in progress have ended, as «Дождаться и закрыть» does.
bool CBenchDlg::SessionMayEnd() {
    Refresh();
    if (RunsInProgress() == 0) {
        return true;
    }
    CloseAs(Closing::LetFinish);
    SayWhySessionWaits(m_hWnd, L"Идёт прошивка плат: стенд закроется, когда они закончатся.");
    Refresh();
    return false;
}

// The session ends anyway (the user chose to end the program): the runs are given up, so that
// each leaves its record as not finished, and the window waits for them a little, within the
// time Windows gives a program that has answered.
void CBenchDlg::SessionEnds() {
    CloseAs(Closing::GiveUp);
    const DWORD started = GetTickCount();
    while (station_ && !station_->Ended() && GetTickCount() - started < kSessionEndWaitMs) {
        Sleep(50);
    }
    if (station_ && station_->Ended()) {
        EndStation();
    }
}

bool CBenchDlg::AnyRowAsking() const {
    for (const auto& row : rows_) {
        if (row->Asking()) {
            return true;
        }
    }
    if (station_) {
        for (const SlotStatus& slot : station_->Statuses()) {
            if (slot.phase == SlotPhase::Asking) {
                return true;
            }
        }
    }
    return false;
}

// Closing is only ever raised: letting the boards finish never undoes giving them up. A
// station still being started arms no board: its starter stops it, before its slots start
// when it can.
void CBenchDlg::CloseAs(Closing closing) {
    if (closing <= closing_) {
        return;
    }
    closing_ = closing;
    if (station_ && closing == Closing::GiveUp) {
        station_->AbandonRuns();
    } else if (station_) {
        station_->StopArming();
    } else if (starter_) {
        starter_->StopArming();
    }
}

// Every step may end the station (the last run ended just now) or start the next: the
// station is looked at again after each.
void CBenchDlg::OnCancel() {
    if (!station_) {
        if (starter_ || report_) {
            CloseAs(Closing::LetFinish);
        } else {
            Finish();
        }
        return;
    }
    Refresh();
    if (!station_) {
        if (starter_ || report_) {
            CloseAs(Closing::LetFinish);
        }
        return;
    }
    if (closing_ == Closing::GiveUp) {
        return;
    }
    const int inProgress = RunsInProgress();
    if (inProgress == 0) {
        CloseAs(Closing::LetFinish);
        Refresh();
        return;
    }
    CCloseDlg::Choice choice = CCloseDlg::Choice::Stay;
    {
        ModalScope modal(*this);
        CCloseDlg question(this, inProgress);
        choice = question.Ask();
    }
    if (!station_) {
        return;
    }
    if (choice == CCloseDlg::Choice::LetFinish) {
        CloseAs(Closing::LetFinish);
    } else if (choice == CCloseDlg::Choice::GiveUp) {
        CloseAs(Closing::GiveUp);
    }
    Refresh();
}

bool CBenchDlg::AnswerByKey(WPARAM key) {
    const bool controlOrAlt =
        (GetKeyState(VK_CONTROL) & 0x8000) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const KeyChoice choice = ChooseKeyUse(static_cast<unsigned>(key), controlOrAlt, shift,
                                          static_cast<int>(rows_.size()), AnyRowAsking());
    switch (choice.use) {
        case KeyUse::PassOn:
            return false;
        case KeyUse::Swallow:
            return true;
        case KeyUse::AnswerSlot:
            if (station_) {
                station_->PressKey(SlotKey(choice.slot));
                Refresh();
            }
            return true;
        case KeyUse::AnswerTheAsking:
            if (station_) {
                station_->PressKey('\n');
                Refresh();
            }
            return true;
        case KeyUse::CheckedSlot:
            Checked(choice.slot);
            return true;
    }
    return false;
}

// Keys by their place on the keyboard (AnswerByKey); a typed letter never reaches the
// dialog's search for a mnemonic without Alt: in a Cyrillic layout the letters of «&Закрыть»
// and «Открыть &папку» lie on the keys an operator presses at a bench.
bool CBenchDlg::PreTranslateMessage(MSG* message) {
    const bool ours = message->hwnd == m_hWnd || IsChild(m_hWnd, message->hwnd);
    if (ours && message->message == WM_KEYDOWN && AnswerByKey(message->wParam)) {
        return true;
    }
    if (ours && message->message == WM_CHAR &&
        IsCharAlphaNumericW(static_cast<wchar_t>(message->wParam))) {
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
        if (part == RowPart::Checked && code == BN_CLICKED) {
            Checked(slot);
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
        case IDC_SAVE_REPORT: {
            {
                ModalScope modal(*this);
                SaveReport();
            }
            Refresh();
            return true;
        }
        case IDC_REPORT_PAGE:
            OpenReportPage();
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
        case kStationStarted:
            StationStarted();
            Refresh();
            return true;
        case kReportDone:
            ReportDone();
            return true;
        case WM_DEVICECHANGE:
            if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && station_) {
                station_->PortsChanged();
            }
            result = TRUE;
            return true;
        case WM_QUERYENDSESSION:
            result = SessionMayEnd() ? TRUE : FALSE;
            return true;
        case WM_ENDSESSION:
            if (wParam) {
                SessionEnds();
            }
            result = 0;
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
            EndStation();
            report_.reset();
            placement_.reset();
            DeleteObject(boldFont_);
            DeleteObject(askingBrush_);
            DeleteObject(doubtfulBrush_);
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
    if (id == IDC_NOTICE && !recordError_.empty()) {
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
        case RowTone::Doubtful:
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, kDoubtfulColour);
            return reinterpret_cast<INT_PTR>(doubtfulBrush_);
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

// «Проверено»: the slot's cable and adapter were checked; a row not in doubt has nothing to
// clear.
void CBenchDlg::Checked(int slot) {
    // By the slot's caution, not its row's view: a suspect slot asking for the keys is checked
    // as well.
    if (!station_ || slot < 1 || slot > static_cast<int>(statuses_.size()) ||
        !statuses_[static_cast<size_t>(slot - 1)].caution.suspect) {
        return;
    }
    watched_->Acknowledge(slot);
    Refresh();
}

bool CBenchDlg::Hold() const {
    return options_.hold || settings_.hold;
}

void CBenchDlg::OpenLog(int slot) {
    if (!front_ || slot > static_cast<int>(rows_.size())) {
        return;
    }
    const SlotStatus& status = statuses_[static_cast<size_t>(slot - 1)];
    const std::wstring title = L"Журнал: слот " + WideFromUtf8(std::string(1, SlotKey(slot))) +
                               L", " + WideFromUtf8(PortLabel(status.portName));
    const SlotRow& row = *rows_[static_cast<size_t>(slot - 1)];
    {
        ModalScope modal(*this);
        CLogDlg log(this, *front_, slot, title, [&row] { return row.Words(); });
        log.DoModal();
    }
    Refresh();
}

// Settings chosen while boards run wait for them: the station stops arming, and the next one
// starts once every run has ended (EndOrRestartWhenDone). The window never waits for a run.
void CBenchDlg::OpenSettings() {
    if (closing_ != Closing::No) {
        return;
    }
    BenchSettings shown = settings_;
    shown.recordsFile = RecordsFile();
    shown.imagePath = ImagePath();
    shown.hold = Hold();
    if (!shown.known && options_.slotsGiven) {
        shown.ports = options_.request.ports;
        shown.allAdapters = options_.request.allAdapters;
        shown.match = options_.request.match;
    }
    bool chosen = false;
    {
        ModalScope modal(*this);
        CSettingsDlg dialog(this, shown, UserRecordsFile(), folder_ + kImageFileName);
        chosen = dialog.Choose();
        if (chosen) {
            settings_ = dialog.Settings();
        }
    }
    if (chosen) {
        SaveBenchSettings(settings_);
        options_.slotsGiven = false;
        options_.recordsFile.clear();
        options_.imagePath.clear();
        options_.hold = false;
        if (station_ && watched_ && !settingsPending_ && SameBenchButHold(settings_, shown)) {
            watched_->SetHold(Hold());
        } else if (station_ || starter_) {
            settingsPending_ = true;
            if (station_) {
                station_->StopArming();
            } else {
                starter_->StopArming();
            }
        } else {
            StartStation();
        }
    }
    Refresh();
}

// The records file selected in its folder; the folder alone while the file does not exist.
void CBenchDlg::OpenRecordsFolder() {
    const std::wstring file = WideFromAnsi(RecordsInUse());
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::wstring select = L"/select,\"" + file + L"\"";
        ShellExecuteW(m_hWnd, nullptr, L"explorer.exe", select.c_str(), nullptr, SW_SHOWNORMAL);
        return;
    }
    const std::wstring folder = file.substr(0, file.find_last_of(L"\\/") + 1);
    ShellExecuteW(m_hWnd, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The records file as a table for a spreadsheet or as the report's page, as the filter chosen
// or the extension typed says. The table is one row per run, separated by the user's list
// separator and with the user's decimal mark, each as the system gives it, so that the
// spreadsheet on this machine splits and reads it as it is. The records file itself is never
// written over (the report refuses it). The name comes without an extension: the dialog adds
// the chosen filter's.
void CBenchDlg::SaveReport() {
    if (report_) {
        return;
    }
    wchar_t path[MAX_PATH] = L"repairs";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrFilter =
        L"Таблица CSV (*.csv)\0*.csv\0Страница отчёта (*.html)\0*.html\0Все файлы\0*.*\0";
    dialog.nFilterIndex = kCsvFilter;
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) {
        return;
    }
    ReportRequest request;
    request.output = AnsiFromWide(path);
    // The refusal in the bench's own words; the reasons of the system come in its language.
    std::string error;
    if (!OutputsApartFromInputs({RecordsInUse(), RecordsFile()}, {request.output}, error)) {
        AfxMessageBox((L"Отчёт не сохранён: «" + std::wstring(path) +
                       L"» — файл записей ремонтов стенда, поверх него отчёт не пишется.")
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    request.form = ChosenReportForm(request.output, static_cast<int>(dialog.nFilterIndex));
    request.separator = LocaleSign(LOCALE_SLIST, kDefaultCsvSeparator);
    request.decimalMark = LocaleSign(LOCALE_SDECIMAL, DecimalMarkFor(request.separator));
    StartReport(std::move(request));
}

// The page of the bench's records, in the user's temporary folder under a name of its own
// for this records file (ReportPagePath), opened in the default browser once written. Not
// beside the records: their folder may be shared by several benches or not writable, and the
// page is a view made again at each press; a copy to keep is saved with «Сохранить отчёт…».
void CBenchDlg::OpenReportPage() {
    if (report_) {
        return;
    }
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
        ModalScope modal(*this);
        AfxMessageBox(L"Отчёт не открыт: нет папки для временных файлов.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ReportRequest request;
    request.form = ReportForm::Page;
    request.output = ReportPagePath(AnsiFromWide(temp), RecordsInUse());
    request.open = true;
    StartReport(std::move(request));
}

void CBenchDlg::StartReport(ReportRequest request) {
    request.recordFiles = {RecordsInUse()};
    const HWND window = m_hWnd;
    report_ = std::make_unique<ReportJob>(std::move(request),
                                          [window] { ::PostMessageW(window, kReportDone, 0, 0); });
    ::EnableWindow(GetDlgItem(IDC_REPORT_PAGE), FALSE);
    ::EnableWindow(GetDlgItem(IDC_SAVE_REPORT), FALSE);
    ShowNotice();
}

// Errors in the operator's words; the page opens in the program the user chose for pages.
void CBenchDlg::ReportDone() {
    if (!report_) {
        return;
    }
    std::string error;
    const bool written = report_->Written(error);
    const ReportRequest request = report_->Request();
    report_.reset();
    ::EnableWindow(GetDlgItem(IDC_REPORT_PAGE), TRUE);
    ::EnableWindow(GetDlgItem(IDC_SAVE_REPORT), TRUE);
    ShowNotice();
    std::wstring trouble;
    if (!written) {
        trouble = L"Отчёт не сохранён: " + WideFromAnsi(error);
    } else if (request.open) {
        const std::wstring page = WideFromAnsi(request.output);
        const HINSTANCE opened =
            ShellExecuteW(m_hWnd, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<INT_PTR>(opened) <= 32) {
            trouble = L"Страница отчёта записана, но не открылась: " + page;
        }
    }
    if (!trouble.empty()) {
        ModalScope modal(*this);
        AfxMessageBox(trouble.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    Refresh();  // a Close that waited for the report ends the window now
}
