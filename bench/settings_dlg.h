// The bench's settings: the slots (the ports present, each with what the system knows of its
// adapter, ticked by the operator; or every USB adapter, optionally of one VID:PID), the
// records file and the image.
#pragma once

#include <string>
#include <vector>

#include "bench/bench_settings.h"
#include "winframe/controls.h"
#include "winframe/dialog.h"

class CSettingsDlg : public CDialogEx {
public:
    // records and image: what the fields show when the settings name none.
    CSettingsDlg(CWnd* parent, BenchSettings settings, std::string defaultRecords,
                 std::string defaultImage);

    // True when the operator pressed «Начать»; the settings then hold the choice.
    bool Choose() { return DoModal() == IDOK; }
    const BenchSettings& Settings() const { return settings_; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void OnOK() override;

private:
    void FillPorts();
    void AddPort(const std::string& kept, const std::string& port, const std::string& adapter,
                 bool checked);
    void EnableChoices();
    void Browse(int field, bool forRecords);
    std::wstring FieldText(int field) const;
    bool Refuse(const wchar_t* why);

    BenchSettings settings_;
    const std::string defaultRecords_;
    const std::string defaultImage_;
    std::vector<std::string> kept_;  // the kept form of each port in the list, in its order
    CListCtrl ports_;
    CButton chosenPorts_;
    CButton allAdapters_;
    CButton matchOnly_;
};
