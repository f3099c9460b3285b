// The question when the bench is closed while boards are in progress: let them finish, give
// them up (their records say "not finished"), or stay.
#pragma once

#include "winframe/dialog.h"

class CCloseDlg : public CDialogEx {
public:
    enum class Choice { LetFinish, GiveUp, Stay };

    CCloseDlg(CWnd* parent, int boardsInProgress);
    Choice Ask();

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    const int boards_;
};
